#include "platform/win32_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

#include "platform/win32_gdi.h"

namespace {

HWND window(int n) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(0x2000 + n)); }

// A packed 2 x 2 bottom-up 24-bit DIB.
std::vector<unsigned char> small_dib() {
    std::vector<unsigned char> b(40 + 2 * 8, 0);
    BITMAPINFOHEADER h{40, 2, 2, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    std::memcpy(b.data(), &h, 40);
    const unsigned char rows[16] = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
    std::memcpy(b.data() + 40, rows, 16);
    return b;
}

HGLOBAL block_of(const std::vector<unsigned char>& bytes) {
    HGLOBAL b = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    std::memcpy(GlobalLock(b), bytes.data(), bytes.size());
    GlobalUnlock(b);
    return b;
}

struct ClipboardTest : testing::Test {
    void TearDown() override { CloseClipboard(); }
};

}  // namespace

TEST_F(ClipboardTest, OneOpenerAtATimeAndCallsNeedItOpen) {
    HGLOBAL b = block_of(small_dib());
    EXPECT_EQ(SetClipboardData(CF_DIB, b), nullptr);
    EXPECT_FALSE(EmptyClipboard());
    EXPECT_EQ(GetClipboardData(CF_DIB), nullptr);
    ASSERT_TRUE(OpenClipboard(window(1)));
    EXPECT_TRUE(OpenClipboard(window(1)));
    EXPECT_FALSE(OpenClipboard(window(2)));
    EXPECT_TRUE(CloseClipboard());
    EXPECT_FALSE(CloseClipboard());
    GlobalFree(b);
}

TEST_F(ClipboardTest, DibRoundTripsAndTheOwnerIsKnown) {
    const std::vector<unsigned char> dib = small_dib();
    ASSERT_TRUE(OpenClipboard(window(1)));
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
    EXPECT_EQ(image.pixel(0, 0), qRgb(9, 8, 7));
    EXPECT_EQ(image.pixel(1, 1), qRgb(6, 5, 4));
}

TEST_F(ClipboardTest, AnotherProgramsImageArrivesAsA32BitDibAndHasNoOwner) {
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
