/*
 * Checks the 24-bit bitmap classes: memory layout, filling, scrolling, clipped copying, and views
 * attached to a packed block. Rows are stored bottom-up and padded to 4 bytes, while pixel_ptr
 * takes y from the top, so the tests compare through pixel_ptr except where the raw layout or the
 * padding is the point. c_dib24 makes its own memory with create; c_dib24_base only views a
 * caller's block, and attach_block has to accept that block's header and length before any row is
 * used.
 */
#include "paint/bitmap/dib.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

using paint::c_dib24;
using paint::c_dib24_base;

namespace {

// Every pixel gets a distinct colour derived from its position.
void paint_pattern(c_dib24_base& d) {
    for (int y = 0; y < d.height; ++y)
        for (int x = 0; x < d.width; ++x) {
            unsigned char* p = d.pixel_ptr(x, y);
            p[0] = static_cast<unsigned char>(x);
            p[1] = static_cast<unsigned char>(y);
            // The value is cut to a byte; in the 10 x 10 bitmaps of the scroll test it reaches at
            // most 9 * 7 + 9 * 13 = 180, so nothing wraps there.
            p[2] = static_cast<unsigned char>(x * 7 + y * 13);
        }
}

// Gives the rows from the top down at 3 bytes a pixel without padding, so vectors can be compared
// regardless of what the padding holds.
std::vector<unsigned char> pixels_of(const c_dib24_base& d) {
    std::vector<unsigned char> out;
    for (int y = 0; y < d.height; ++y)
        for (int x = 0; x < d.width; ++x) out.insert(out.end(), d.pixel_ptr(x, y), d.pixel_ptr(x, y) + 3);
    return out;
}

// What scroll should give: every target inside gets its source, the rest keeps old pixels.
std::vector<unsigned char> scrolled_reference(const c_dib24_base& d, int dx, int dy) {
    std::vector<unsigned char> before = pixels_of(d), after = before;
    // No shift, or a shift of a whole side or more, leaves the bitmap as it was instead of
    // clearing it.
    if ((dx == 0 && dy == 0) || std::abs(dx) >= d.width || std::abs(dy) >= d.height) return after;
    for (int y = 0; y < d.height; ++y)
        for (int x = 0; x < d.width; ++x) {
            // A shift of (2, -1) fills target (5, 5) from (3, 6). Reading from the untouched copy
            // keeps overlapping moves correct in any loop order.
            const int sx = x - dx, sy = y - dy;
            if (sx < 0 || sy < 0 || sx >= d.width || sy >= d.height) continue;
            std::memcpy(&after[(y * d.width + x) * 3], &before[(sy * d.width + sx) * 3], 3);
        }
    return after;
}

}  // namespace

TEST(Dib24, LayoutIsBottomUpWithPaddedRows) {
    c_dib24 d;
    EXPECT_EQ(d.bytes_per_pixel, 3);
    EXPECT_EQ(d.width, 0);
    ASSERT_TRUE(d.create(5, 4));
    // 5 * 3 = 15 bytes are padded to 16.
    EXPECT_EQ(d.stride, 16);
    EXPECT_EQ(d.header->biSize, 40u);
    EXPECT_EQ(d.header->biHeight, 4);
    EXPECT_EQ(d.header->biBitCount, 24);
    // The top row is last in memory: row y starts at (height - 1 - y) * stride, so (2, 1) of 4
    // rows is at 2 * 16 + 2 * 3.
    EXPECT_EQ(d.pixel_ptr(0, 0), d.bits + 3 * 16);
    EXPECT_EQ(d.pixel_ptr(0, 3), d.bits);
    EXPECT_EQ(d.pixel_ptr(2, 1), d.bits + 6 + 2 * 16);
    // Creating again replaces the section.
    ASSERT_TRUE(d.create(2, 2));
    EXPECT_EQ(d.stride, 8);
    EXPECT_FALSE(d.create(0, 3));
    // A row of 2^30 pixels needs 3 * 2^30 bytes, more than a signed 32-bit number holds.
    EXPECT_FALSE(d.create(1 << 30, 2));
    // A failed create does not keep the earlier 2 x 2 section; the bitmap is left empty.
    EXPECT_EQ(d.bits, nullptr);
}

TEST(Dib24, FillRowColumnAndRgb) {
    c_dib24 d;
    ASSERT_TRUE(d.create(3, 3));
    d.fill_rgb(10, 20, 30);
    // Colours are passed red first but stored blue first, so red appears as 0, 0, 255 in the
    // expected bytes.
    const unsigned char red[3] = {255, 0, 0}, blue[3] = {0, 0, 255};
    d.fill_row(0, red);
    // The column is filled after the row, so the shared corner (2, 0) ends up blue.
    d.fill_column(2, blue);
    const std::vector<unsigned char> expect = {0, 0, 255, 0, 0, 255, 255, 0, 0,
                                               30, 20, 10, 30, 20, 10, 255, 0, 0,
                                               30, 20, 10, 30, 20, 10, 255, 0, 0};
    EXPECT_EQ(pixels_of(d), expect);
}

// Every pixel of every row gets the colour, for widths around the doubling copies' steps and a
// grey (one byte value); the padding after each row keeps what it had.
TEST(Dib24, FillRgbCoversEveryPixelAndLeavesThePadding) {
    for (int width : {1, 2, 3, 5, 16, 17, 33, 130})
        for (const unsigned char* colour : {(const unsigned char*)"\x0a\x14\x1e", (const unsigned char*)"\xff\xff\xff"}) {
            c_dib24 d;
            ASSERT_TRUE(d.create(width, 3));
            // The marker byte fills the padding as well, so a fill that runs over the row's end
            // shows up. Width 1 has one padding byte, width 16 has none because 48 is a multiple
            // of 4.
            std::memset(d.bits, 0x5a, size_t(d.stride) * 3);
            d.fill_rgb(colour[0], colour[1], colour[2]);
            for (int y = 0; y < 3; ++y) {
                const unsigned char* row = d.bits + y * d.stride;
                for (int x = 0; x < width; ++x)
                    EXPECT_TRUE(row[3 * x] == colour[2] && row[3 * x + 1] == colour[1] && row[3 * x + 2] == colour[0])
                        << width << " " << x << "," << y;
                for (int i = 3 * width; i < d.stride; ++i)
                    EXPECT_EQ(row[i], 0x5a) << width;
            }
        }
}

TEST(Dib24, ScrollMatchesReference) {
    struct Case { int dx, dy; };
    // Shifts of 10 equal the side and must change nothing, while (-9, 9) leaves just one pixel
    // that has a source inside the bitmap.
    const Case cases[] = {{0, 3}, {0, -3}, {4, 0}, {-4, 0}, {2, -1}, {-3, 5}, {10, 0}, {0, 10}, {0, 0}, {-9, 9}};
    for (const Case& c : cases) {
        c_dib24 d;
        ASSERT_TRUE(d.create(10, 10));
        paint_pattern(d);
        const auto expect = scrolled_reference(d, c.dx, c.dy);
        d.scroll(c.dx, c.dy);
        EXPECT_EQ(pixels_of(d), expect) << c.dx << "," << c.dy;
    }
}

TEST(Dib24, CopyRectClipsToBothBitmaps) {
    c_dib24 a, b;
    ASSERT_TRUE(a.create(6, 4));
    ASSERT_TRUE(b.create(4, 6));
    paint_pattern(b);
    a.fill_rgb(1, 1, 1);
    // Starting at -1 with width 10, the rectangle is cut to x 0 to 3 by b's width of 4 and to y 2
    // to 3 by a's height of 4. The same position is used in both bitmaps.
    a.copy_rect_from(b, -1, 2, 10, 10);  // becomes (0, 2, 4, 2)
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            const bool inside = x < 4 && y >= 2;
            EXPECT_EQ(std::memcmp(a.pixel_ptr(x, y), inside ? b.pixel_ptr(x, y) : (const unsigned char*)"\1\1\1", 3), 0)
                << x << "," << y;
        }
    // Column 5 is inside a but beyond b's 4 columns; the call only has to return without touching
    // memory.
    a.copy_rect_from(b, 5, 0, 3, 3);  // nothing left after clipping
}

TEST(Dib24, FlipTurnsTopDownBlockBottomUp) {
    // A packed 2 x 3 top-down block: rows top first.
    std::vector<unsigned char> block(40 + 3 * 8, 0);
    BITMAPINFOHEADER h{40, 2, -3, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    std::memcpy(block.data(), &h, 40);
    // The first byte of each row, 8 bytes apart after padding, numbers the rows 1 to 3 from the
    // top.
    for (int row = 0; row < 3; ++row) block[40 + row * 8] = static_cast<unsigned char>(row + 1);
    c_dib24_base v;
    ASSERT_TRUE(v.attach_block(block.data(), block.size()));
    EXPECT_EQ(v.height, -3);
    // The view keeps the negative height until this call, which makes it positive and reorders the
    // rows in place; the picture still reads 1, 2, 3 from the top.
    v.flip_rows();
    EXPECT_EQ(v.height, 3);
    for (int y = 0; y < 3; ++y) EXPECT_EQ(v.pixel_ptr(0, y)[0], y + 1);
}

// A header claiming more than the block holds must be refused before anything reads the rows.
TEST(Dib24, AttachBlockRefusesBlocksTooSmallForTheirHeader) {
    // One header and the length given with it. size_delta is counted from the length the header
    // claims, so -1 means one byte too few; view8 selects the 8-bit view.
    struct Case {
        const char* what;
        int width, height, bits;
        DWORD compression, colours;
        int64_t size_delta;  // from the exact size
        bool view8;
        bool ok;
    };
    const Case cases[] = {
        {"exact 24-bit", 5, 3, 24, BI_RGB, 0, 0, false, true},
        {"top-down", 5, -3, 24, BI_RGB, 0, 0, false, true},
        {"one byte short", 5, 3, 24, BI_RGB, 0, -1, false, false},
        {"huge height", 5, 1 << 30, 24, BI_RGB, 0, 0, false, false},
        {"huge width", 0x7FFFFFFF, 1, 24, BI_RGB, 0, 0, false, false},
        {"zero width", 0, 3, 24, BI_RGB, 0, 0, false, false},
        {"zero height", 5, 0, 24, BI_RGB, 0, 0, false, false},
        {"bit count of another view", 5, 3, 32, BI_RGB, 0, 0, false, false},
        {"compressed", 5, 3, 24, 1, 0, 0, false, false},
        {"bitfields masks missing", 5, 3, 24, BI_BITFIELDS, 0, -12, false, false},
        {"bitfields", 5, 3, 24, BI_BITFIELDS, 0, 0, false, true},
        {"8-bit with full palette", 5, 3, 8, BI_RGB, 0, 0, true, true},
        {"8-bit palette cut", 5, 3, 8, BI_RGB, 0, -1, true, false},
        {"8-bit short palette", 5, 3, 8, BI_RGB, 16, 0, true, true},
        {"8-bit palette too long", 5, 3, 8, BI_RGB, 300, 0, true, false},
    };
    for (const Case& c : cases) {
        // For 5 x 3 at 24 bits this gives 40 + 3 * 16 = 88 bytes; at 8 bits with a full palette it
        // gives 40 + 1024 + 3 * 8 = 1088. The sum is 64-bit because the huge cases pass 32 bits.
        const int64_t row = paint::dib_stride(c.width, c.bits / 8);
        const int64_t palette = c.bits == 8 ? 4 * (c.colours ? c.colours : 256) : 0;
        const int64_t masks = c.compression == BI_BITFIELDS ? 12 : 0;
        const int64_t claimed = 40 + masks + palette + row * std::abs(int64_t{c.height});
        // Only as much memory as the test can afford: a lying header claims more than it has.
        const int64_t size = std::min<int64_t>(claimed + c.size_delta, 4096);
        // At least 40 bytes are allocated so that the header copy below always fits.
        std::vector<unsigned char> block(static_cast<size_t>(std::max<int64_t>(size, 40)), 0);
        BITMAPINFOHEADER h{40, c.width, c.height, 1, static_cast<WORD>(c.bits), c.compression, 0, 0, 0, c.colours, 0};
        std::memcpy(block.data(), &h, 40);
        paint::c_dib8b_base v8;
        c_dib24_base v24;
        // The 8-bit view is used through its base class, so one call below serves both bit counts.
        c_dib24_base& v = c.view8 ? static_cast<c_dib24_base&>(v8) : v24;
        EXPECT_EQ(v.attach_block(block.data(), static_cast<uint64_t>(size)), c.ok) << c.what;
        if (!c.ok) {
            // A refused block must leave the view empty, so no caller can read rows through it by
            // mistake.
            EXPECT_EQ(v.bits, nullptr) << c.what;
            continue;
        }
        // The rows begin after the masks and the palette: with 16 colours that is 40 + 64 = 104.
        EXPECT_EQ(v.bits, block.data() + 40 + masks + palette) << c.what;
        EXPECT_EQ(v.width, c.width);
    }
    c_dib24_base v;
    // 16 bytes can't even hold the header, so the length has to be tested before any header field
    // is read.
    unsigned char tiny[16] = {};
    EXPECT_FALSE(v.attach_block(tiny, sizeof tiny));
    EXPECT_FALSE(v.attach_block(nullptr, 100));
}
