/*
 * Checks the Win32 clipboard calls against Qt's clipboard, in both directions. Data set through
 * SetClipboardData is read back by a second window and through QClipboard, and data set through
 * QClipboard is read with GetClipboardData. The calls need the order open, empty, set, close, and
 * a block that was set successfully belongs to the clipboard. Pictures cross as packed DIBs, text
 * as code page 932 on one side and Unicode on the other.
 */
#include "platform/win32_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <cstring>
#include <string>
#include <gtest/gtest.h>
#include <vector>

#include "platform/win32_gdi.h"

namespace {

// Makes distinct non-null handles without creating windows: window(1) is 0x2001.
HWND window(int n) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(0x2000 + n)); }

// A packed 2 x 2 bottom-up 24-bit DIB.
std::vector<unsigned char> small_dib() {
    // A row of two 3-byte pixels takes 6 bytes and is padded to a multiple of 4, so 8; the whole
    // block is 40 + 2 * 8 = 56 bytes.
    std::vector<unsigned char> b(40 + 2 * 8, 0);
    BITMAPINFOHEADER h{40, 2, 2, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    std::memcpy(b.data(), &h, 40);
    // The bottom row comes first, each pixel as blue, green, red, with two padding bytes ending
    // each row.
    const unsigned char rows[16] = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
    std::memcpy(b.data() + 40, rows, 16);
    return b;
}

// The caller owns the block until SetClipboardData accepts it.
HGLOBAL block_of(const std::vector<unsigned char>& bytes) {
    HGLOBAL b = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    std::memcpy(GlobalLock(b), bytes.data(), bytes.size());
    GlobalUnlock(b);
    return b;
}

struct ClipboardTest : testing::Test {
    // A failed ASSERT leaves a test early, perhaps with the clipboard open, which would make the
    // next test's OpenClipboard fail. Closing it when it is not open merely returns false.
    void TearDown() override { CloseClipboard(); }
};

}  // namespace

TEST_F(ClipboardTest, OneOpenerAtATimeAndCallsNeedItOpen) {
    HGLOBAL b = block_of(small_dib());
    // A refused block stays with the caller, hence the GlobalFree at the end of this test.
    EXPECT_EQ(SetClipboardData(CF_DIB, b), nullptr);
    EXPECT_FALSE(EmptyClipboard());
    EXPECT_EQ(GetClipboardData(CF_DIB), nullptr);
    ASSERT_TRUE(OpenClipboard(window(1)));
    // The same window may open twice, but opens are not counted: one close ends both and the
    // second close fails.
    EXPECT_TRUE(OpenClipboard(window(1)));
    EXPECT_FALSE(OpenClipboard(window(2)));
    EXPECT_TRUE(CloseClipboard());
    EXPECT_FALSE(CloseClipboard());
    GlobalFree(b);
}

TEST_F(ClipboardTest, DibRoundTripsAndTheOwnerIsKnown) {
    const std::vector<unsigned char> dib = small_dib();
    ASSERT_TRUE(OpenClipboard(window(1)));
    // Emptying makes the opening window the owner, and it remains so after the close.
    ASSERT_TRUE(EmptyClipboard());
    EXPECT_NE(SetClipboardData(CF_DIB, block_of(dib)), nullptr);
    ASSERT_TRUE(CloseClipboard());

    EXPECT_TRUE(IsClipboardFormatAvailable(CF_DIB));
    EXPECT_EQ(GetClipboardOwner(), window(1));
    ASSERT_TRUE(OpenClipboard(window(2)));
    HANDLE got = GetClipboardData(CF_DIB);
    ASSERT_NE(got, nullptr);
    ASSERT_EQ(GlobalSize(got), dib.size());
    EXPECT_EQ(std::memcmp(GlobalLock(got), dib.data(), dib.size()), 0);
    GlobalUnlock(got);
    CloseClipboard();

    // Other programs see the same picture as an image: top row (7, 8, 9) is red 9.
    const QImage image = QGuiApplication::clipboard()->image();
    ASSERT_EQ(image.size(), QSize(2, 2));
    // QImage counts rows from the top, so (0, 0) is the DIB's second row in memory and (1, 1) the
    // end of its first.
    EXPECT_EQ(image.pixel(0, 0), qRgb(9, 8, 7));
    EXPECT_EQ(image.pixel(1, 1), qRgb(6, 5, 4));
}

TEST_F(ClipboardTest, AnotherProgramsImageArrivesAsA32BitDibAndHasNoOwner) {
    // ARGB32 keeps colours unmultiplied by alpha, so the half-transparent pixels must arrive as
    // 30, 20, 10 and not darkened.
    QImage image(3, 2, QImage::Format_ARGB32);
    image.fill(qRgba(10, 20, 30, 128));
    image.setPixel(0, 0, qRgba(1, 2, 3, 255));
    QGuiApplication::clipboard()->setImage(image);
    EXPECT_EQ(GetClipboardOwner(), nullptr);
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_DIB));
    ASSERT_TRUE(OpenClipboard(window(1)));
    HANDLE got = GetClipboardData(CF_DIB);
    ASSERT_NE(got, nullptr);
    ASSERT_EQ(GlobalSize(got), 40u + 3 * 2 * 4);
    const auto* bytes = static_cast<const unsigned char*>(got);
    BITMAPINFOHEADER h;
    std::memcpy(&h, bytes, 40);
    EXPECT_EQ(h.biWidth, 3);
    EXPECT_EQ(h.biHeight, 2);
    EXPECT_EQ(h.biBitCount, 32);
    const unsigned char top_left[4] = {3, 2, 1, 255};      // last row in memory
    const unsigned char bottom_left[4] = {30, 20, 10, 128};  // first row in memory
    // Rows of 3 * 4 = 12 bytes need no padding, so the top row starts at 40 + 12.
    EXPECT_EQ(std::memcmp(bytes + 40 + 12, top_left, 4), 0);
    EXPECT_EQ(std::memcmp(bytes + 40, bottom_left, 4), 0);
}

TEST_F(ClipboardTest, EmptyingRemovesTheBitmap) {
    ASSERT_TRUE(OpenClipboard(window(1)));
    EmptyClipboard();
    SetClipboardData(CF_DIB, block_of(small_dib()));
    EmptyClipboard();
    CloseClipboard();
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_DIB));
    EXPECT_EQ(GetClipboardOwner(), window(1));
}

namespace {

// "通常 b.n2=1" in code page 932 and in UTF-8.
const char kCp932Text[] = "\x92\xca\x8f\xed b.n2=1";
const char kUtf8Text[] = "\xe9\x80\x9a\xe5\xb8\xb8 b.n2=1";

// The extra byte copies the terminating zero, which CF_TEXT data carries.
std::vector<unsigned char> text_bytes(const char* text) {
    return std::vector<unsigned char>(text, text + std::strlen(text) + 1);
}

// The block's size bounds the search for the zero, and a null block gives a string that shows up
// plainly in a failed comparison.
std::string text_of(HGLOBAL block) {
    return block ? std::string(static_cast<const char*>(block), strnlen(static_cast<const char*>(block), GlobalSize(block)))
                 : std::string("(none)");
}

}  // namespace

TEST_F(ClipboardTest, TextIsCodePage932InsideAndUtf8ForOtherPrograms) {
    ASSERT_TRUE(OpenClipboard(window(1)));
    ASSERT_TRUE(EmptyClipboard());
    EXPECT_NE(SetClipboardData(CF_TEXT, block_of(text_bytes(kCp932Text))), nullptr);
    EXPECT_EQ(text_of(GetClipboardData(CF_TEXT)), kCp932Text);
    EXPECT_EQ(GetClipboardData(CF_DIB), nullptr);
    ASSERT_TRUE(CloseClipboard());
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_DIB));
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), kUtf8Text);

    // Another program's text arrives converted, with its terminating zero.
    QGuiApplication::clipboard()->setText(QString::fromUtf8(kUtf8Text));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    ASSERT_TRUE(OpenClipboard(window(1)));
    HGLOBAL got = GetClipboardData(CF_TEXT);
    ASSERT_NE(got, nullptr);
    // The size shows that the text was converted and ended: 4 + 7 + 1 = 12 bytes here, against 14
    // in UTF-8.
    EXPECT_EQ(GlobalSize(got), sizeof kCp932Text);
    EXPECT_EQ(text_of(got), kCp932Text);
    ASSERT_TRUE(CloseClipboard());

    // A bitmap is no text, and emptying removes the text.
    ASSERT_TRUE(OpenClipboard(window(1)));
    ASSERT_TRUE(EmptyClipboard());
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_NE(SetClipboardData(CF_DIB, block_of(small_dib())), nullptr);
    EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);
    ASSERT_TRUE(CloseClipboard());
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
}
