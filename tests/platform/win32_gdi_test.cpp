/*
 * Exercises bitmap sections, blits, stretched copies, text output and system colours on memory
 * contexts. A Surface joins a context to a section, so a test draws through GDI calls on its
 * context and then reads the resulting bytes straight from the section's memory. Blit tests
 * compare exact bytes, while text tests fill the surface with 255 first and count a pixel as ink
 * when its green byte falls below 128.
 */
#include "platform/win32_gdi.h"
#include "platform/win32_dib_layout.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <vector>

namespace {

// A memory context holding a fresh DIB section; everything is released at the end.
struct Surface {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = nullptr;
    HGDIOBJ previous = nullptr;
    unsigned char* bits = nullptr;
    int width, height, bpp;
    long stride;

    Surface(int w, int h, int bits_per_pixel, bool top_down = false) : width(w), height(h), bpp(bits_per_pixel / 8) {
        BITMAPINFO info{};
        info.bmiHeader = BITMAPINFOHEADER{40, w, top_down ? -h : h, 1, static_cast<WORD>(bits_per_pixel), BI_RGB, 0, 0, 0, 0, 0};
        void* p = nullptr;
        bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &p, nullptr, 0);
        bits = static_cast<unsigned char*>(p);
        // Each row is padded to a multiple of four bytes: 5 pixels at 24 bits take 15 bytes, and
        // (15 + 3) / 4 * 4 gives 16.
        stride = (w * bpp + 3) / 4 * 4;
        // The displaced bitmap is kept because the destructor has to select it back before the
        // section can be deleted.
        previous = SelectObject(dc, bitmap);
    }
    ~Surface() {
        // Order matters here: a bitmap still selected into a context refuses deletion, so the old
        // one goes back first.
        SelectObject(dc, previous);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    // Pixel (x, y), y = 0 the top row of a bottom-up section.
    unsigned char* at(int x, int y) { return bits + (height - 1 - y) * stride + x * bpp; }
    // Sets the padding bytes as well as the pixels.
    void fill(unsigned char v) { std::memset(bits, v, static_cast<size_t>(stride) * height); }
    // Counts in the half-open box x0..x1-1, y0..y1-1. Testing green lets red text on white count
    // as dark, since red ink has green 0 and white has 255.
    int dark_pixels(int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += at(x, y)[1] < 128;
        return n;
    }
    // Flattens the picture row by row from the top, so two drawings can be compared as whole
    // vectors.
    std::vector<bool> ink() {
        std::vector<bool> out;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) out.push_back(at(x, y)[1] < 128);
        return out;
    }
};

}  // namespace

TEST(GdiSection, RefusesWhatItCannotHold) {
    BITMAPINFO info{};
    info.bmiHeader = BITMAPINFOHEADER{40, 4, 4, 1, 16, BI_RGB, 0, 0, 0, 0, 0};
    // Starts as a non-null value, so the null check below proves that a refused call clears the
    // pointer.
    void* bits = reinterpret_cast<void*>(1);
    EXPECT_EQ(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    EXPECT_EQ(bits, nullptr);
    // The depth goes back to an accepted value, leaving the width as the only reason for the next
    // refusals.
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biWidth = -1;
    EXPECT_EQ(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    // At three bytes a pixel, one row would need 3221225472 bytes, more than a signed 32-bit size
    // can hold.
    info.bmiHeader.biWidth = 1 << 30;
    EXPECT_EQ(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
}

TEST(GdiSection, ABitmapIsSelectedIntoOneContextAndCannotBeDeletedThere) {
    DeleteDC(CreateCompatibleDC(nullptr));  // the stock objects exist from here on
    const size_t before = kv_gdi_object_count();
    {
        // The inner scope ends before the final count, so the destructor has released the context
        // and the section by then.
        Surface s(2, 2, 24);
        HDC other = CreateCompatibleDC(s.dc);
        EXPECT_EQ(SelectObject(other, s.bitmap), nullptr);
        EXPECT_FALSE(DeleteObject(s.bitmap));
        EXPECT_FALSE(DeleteObject(s.dc));  // contexts go through DeleteDC
        EXPECT_TRUE(DeleteDC(other));
        // A handle that was already deleted is reported as a failure.
        EXPECT_FALSE(DeleteDC(other));
    }
    EXPECT_EQ(kv_gdi_object_count(), before);
}

TEST(GdiBitBlt, CopiesClippedRectanglesBetweenDepths) {
    Surface src(4, 3, 32), dst(5, 5, 24);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            unsigned char* p = src.at(x, y);
            // The fourth byte has no place in a 24-bit target, so a copy that moved it along would
            // shift the colours after it.
            p[0] = static_cast<unsigned char>(x), p[1] = static_cast<unsigned char>(y), p[2] = 200, p[3] = 77;
        }
    dst.fill(9);
    // The target spans columns 3..6 and rows -1..1, of which only columns 3..4 and rows 0..1
    // exist. Source row 0 is therefore lost, and target (4, 1) receives source (1, 2).
    EXPECT_TRUE(BitBlt(dst.dc, 3, -1, 4, 3, src.dc, 0, 0, SRCCOPY));
    // Source rows 1..2 and columns 0..1 land at (3..4, 0..1).
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) {
            const bool inside = x >= 3 && y <= 1;
            const unsigned char* p = dst.at(x, y);
            if (!inside) {
                EXPECT_EQ(p[2], 9) << x << "," << y;
                continue;
            }
            EXPECT_EQ(p[0], x - 3);
            EXPECT_EQ(p[1], y + 1);
            EXPECT_EQ(p[2], 200);
        }
    EXPECT_FALSE(BitBlt(dst.dc, 0, 0, 1, 1, src.dc, 0, 0, 0x00EE0086));  // only copies
}

// The row copy from 24 to 32 bits and its plain twin give the same bytes for every length, and
// neither writes past the row's last pixel.
TEST(GdiBitBlt, TheRowCopyToThirtyTwoBitsMatchesItsPlainTwin) {
    // The fixed seed gives the same bytes on every run.
    std::mt19937 rng(11);
    for (int n = 0; n <= 70; ++n) {
        std::vector<unsigned char> src(3 * static_cast<size_t>(n));
        for (unsigned char& b : src) b = static_cast<unsigned char>(rng());
        // Eight guard bytes follow the last pixel, and both buffers start out identical.
        std::vector<unsigned char> fast(4 * static_cast<size_t>(n) + 8, 0xA5), plain(fast);
        kv_row_bgr_to_bgr0(fast.data(), src.data(), n);
        kv_row_bgr_to_bgr0_plain(plain.data(), src.data(), n);
        ASSERT_EQ(fast, plain) << n << " pixels";
        // The buffers were just found equal, so checking the guard bytes of one covers both.
        for (size_t i = 4 * static_cast<size_t>(n); i < fast.size(); ++i) {
            ASSERT_EQ(fast[i], 0xA5) << n;
        }
        // An empty row has no last pixel to look at; otherwise its fourth byte must be zero.
        if (n > 0) {
            EXPECT_EQ(plain[4 * n - 1], 0);
        }
    }
}

TEST(GdiBitBlt, OverlappingCopiesWithinOneBitmapReadBeforeTheyWrite) {
    for (const int dy : {1, -1}) {
        Surface s(1, 4, 24);
        for (int y = 0; y < 4; ++y) s.at(0, y)[0] = static_cast<unsigned char>(y + 1);
        // With dy = 1, rows 0..2 move to 1..3, and with dy = -1, rows 1..3 move to 0..2. Copying
        // downwards from the first row would spread row 0 and give 1, 1, 1, 1.
        EXPECT_TRUE(BitBlt(s.dc, 0, std::max(dy, 0), 1, 3, s.dc, 0, std::max(-dy, 0), SRCCOPY));
        std::vector<int> rows;
        for (int y = 0; y < 4; ++y) rows.push_back(s.at(0, y)[0]);
        EXPECT_EQ(rows, dy > 0 ? (std::vector<int>{1, 1, 2, 3}) : (std::vector<int>{2, 3, 4, 4}));
    }
}

TEST(GdiStretchDIBits, SourceRowsOfABottomUpDibCountFromTheBottom) {
    // A 1 x 4 bottom-up source whose rows, top to bottom, are 10, 20, 30, 40.
    BITMAPINFO info{};
    info.bmiHeader = BITMAPINFOHEADER{40, 1, 4, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    // Each row is three colour bytes and one padding byte, with the bottom row first in memory.
    const unsigned char bits[16] = {40, 40, 40, 0, 30, 30, 30, 0, 20, 20, 20, 0, 10, 10, 10, 0};
    Surface dst(1, 2, 24);
    EXPECT_EQ(StretchDIBits(dst.dc, 0, 0, 1, 2, 0, 0, 1, 2, bits, &info, DIB_RGB_COLORS, SRCCOPY), 2);
    EXPECT_EQ(dst.at(0, 0)[0], 30);  // the two bottom rows
    EXPECT_EQ(dst.at(0, 1)[0], 40);
    info.bmiHeader.biHeight = -4;  // the same memory read top-down: first rows in memory are the top
    // Memory order is now 40, 30, 20, 10 from the top, so two rows starting at source row 1 are 30
    // and 20.
    StretchDIBits(dst.dc, 0, 0, 1, 2, 0, 1, 1, 2, bits, &info, DIB_RGB_COLORS, SRCCOPY);
    EXPECT_EQ(dst.at(0, 0)[0], 30);
    EXPECT_EQ(dst.at(0, 1)[0], 20);
    info.bmiHeader.biHeight = 4;
    Surface big(2, 8, 32);
    StretchDIBits(big.dc, 0, 0, 2, 8, 0, 0, 1, 4, bits, &info, DIB_RGB_COLORS, SRCCOPY);
    // Every source row covers two target rows, so y = 5 expects 10 * (5 / 2 + 1) = 30. Reading
    // column 1 also shows that the single source column was widened.
    for (int y = 0; y < 8; ++y) EXPECT_EQ(big.at(1, y)[0], 10 * (y / 2 + 1)) << y;
}

TEST(GdiText, JapaneseFaceDrawsDistinctGlyphsInTheCell) {
    Surface s(48, 40, 24);
    s.fill(255);
    // "ＭＳ ゴシック" in code page 932.
    HFONT font = CreateFontA(-24, 0, 0, 0, 0, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, FIXED_PITCH,
                             "\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e");
    ASSERT_NE(font, nullptr);
    HGDIOBJ old_font = SelectObject(s.dc, font);
    EXPECT_EQ(SetTextColor(s.dc, 0x000000FF), 0u);
    // The length is in bytes, so 2 means one double-byte character.
    EXPECT_TRUE(TextOutA(s.dc, 10, 8, "\x8a\xbf", 2));  // 漢
    // The cell is 24 by 24 pixels, starting at the text position (10, 8).
    const int ink = s.dark_pixels(10, 8, 34, 32);
    EXPECT_GT(ink, 40);
    EXPECT_EQ(s.dark_pixels(0, 0, 48, 8), 0);  // nothing above the cell
    EXPECT_EQ(s.dark_pixels(0, 0, 10, 40), 0);  // nor left of it
    EXPECT_GT(s.at(20, 20)[2], 128) << "the ink is the text colour, red";
    const std::vector<bool> kan = s.ink();

    // The first glyph is wiped so that the comparison sees the second one alone.
    s.fill(255);
    TextOutA(s.dc, 10, 8, "\x8e\x9a", 2);  // 字
    EXPECT_NE(s.ink(), kan) << "different characters must not both be a missing-glyph box";

    SelectObject(s.dc, old_font);
    EXPECT_TRUE(DeleteObject(font));
}

TEST(GdiText, DeletedSelectedFontFallsBackToTheDefault) {
    Surface s(40, 30, 32);
    s.fill(255);
    HFONT font = CreateFontA(20, 0, 0, 0, FW_BOLD, 1, 0, 0, DEFAULT_CHARSET, 0, 0, 0, VARIABLE_PITCH, "MS UI Gothic");
    SelectObject(s.dc, font);
    // Unlike a bitmap, a font may be deleted while it is selected; the text drawn next must still
    // leave ink.
    EXPECT_TRUE(DeleteObject(font));
    EXPECT_TRUE(TextOutA(s.dc, 2, 2, "A", 1));
    EXPECT_GT(s.dark_pixels(0, 0, 40, 30), 0);
    // Text that falls wholly outside the surface still counts as success.
    EXPECT_TRUE(TextOutA(s.dc, 100, 100, "A", 1));  // outside: nothing to draw
}

TEST(GdiSysColor, FollowsThePaletteAndUnknownIsZero) {
    EXPECT_EQ(GetSysColor(999), 0u);
    EXPECT_NE(GetSysColor(COLOR_WINDOW), GetSysColor(COLOR_WINDOWTEXT));
}
