// The clipboard's bitmap blocks: the copy's block (sizes, layout, white compositing), the
// checks a block from outside passes before its rows are read, and the paste's reading of 8, 24
// and 32 bits, bottom-up and top-down, with and without colour masks.
#include "paint/bitmap/clipboard_dib.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

#include "paint/tiles/tile_views.h"
#include "paint/tiles/tiles.h"

using namespace paint;

namespace {

// Fixture with a 3 by 3 grid of 64 x 64 tiles, so the picture spans 192 x 192 pixels. The helpers
// take picture coordinates and hide the split into tiles; a new fixture object per test means no
// pixels carry over from one test to the next.
struct ClipboardDibTest : testing::Test {
    TileMgr mgr;
    Tiles grid{&mgr, 3, 3};

    // The tile comes from dividing by 64, the place inside it from the remainder: (70, 10) lies in
    // tile (1, 0) at index 10 * 64 + 6 = 646, byte 2584. A tile without pixels reads as four
    // zeros, the same as transparent black, so this helper can't tell the two apart.
    std::vector<uint8_t> pixel(int x, int y) {
        const c_tile_rgba_read view(grid.tile(x / 64, y / 64));
        if (view.empty()) return {0, 0, 0, 0};
        const uint8_t* p = view.pixels() + ((y % 64) * 64 + x % 64) * 4;
        return {p[0], p[1], p[2], p[3]};
    }
    void set_pixel(int x, int y, std::vector<uint8_t> bgra) {
        // The tile needs pixel memory before the view is opened, because the copy below writes
        // straight through the view's pointer.
        grid.alloc_tile(x / 64, y / 64);
        c_tile_rgba_view view(grid.tile(x / 64, y / 64));
        std::memcpy(view.pixels() + ((y % 64) * 64 + x % 64) * 4, bgra.data(), 4);
    }
};

// A packed block: the header, the given extra bytes (masks or colour table), then the rows.
std::vector<uint8_t> block(int w, int h, int bits, DWORD compression, std::vector<uint8_t> extra,
                           std::vector<uint8_t> rows) {
    // Image size and colours used stay 0 here; tests that need another value, or a negative
    // height, patch the finished block through header_of.
    BITMAPINFOHEADER header{40, w, h, 1, static_cast<WORD>(bits), compression, 0, 0, 0, 0, 0};
    std::vector<uint8_t> out(sizeof header);
    std::memcpy(out.data(), &header, sizeof header);
    out.insert(out.end(), extra.begin(), extra.end());
    out.insert(out.end(), rows.begin(), rows.end());
    return out;
}

// The reference points into the vector's own memory, so the block must hold at least 40 bytes and
// a resize makes the reference invalid.
BITMAPINFOHEADER& header_of(std::vector<uint8_t>& b) { return *reinterpret_cast<BITMAPINFOHEADER*>(b.data()); }

}  // namespace

TEST_F(ClipboardDibTest, ACopyOfA3By2ContentRectangleIs64BytesInBothDepths) {
    set_pixel(70, 10, {0, 0, 255, 128});   // half-transparent red
    set_pixel(72, 11, {1, 2, 3, 255});
    clip_rect r;
    // Both pixels lie in tile (1, 0), yet the rectangle is tight around them: x 70 to 72 and y 10
    // to 11, hence 3 by 2.
    ASSERT_TRUE(content_rect(grid, &r));
    EXPECT_EQ(r.x, 70);
    EXPECT_EQ(r.y, 10);
    EXPECT_EQ(r.w, 3);
    EXPECT_EQ(r.h, 2);
    // At 24 bits a row is 3 * 3 = 9 bytes padded to 12, at 32 bits it is 3 * 4 = 12 with no
    // padding, so both come to 40 + 2 * 12 = 64.
    EXPECT_EQ(dib_block_size(r.w, r.h, 24), 64u);
    EXPECT_EQ(dib_block_size(r.w, r.h, 32), 64u);
    // 30000 rows of 120000 bytes exceed the largest signed 32-bit value, 2147483647, so the
    // product can't be formed in int.
    EXPECT_EQ(dib_block_size(30000, 30000, 32), 40u + 3600000000u);   // past 32 bits, no wrap

    std::vector<uint8_t> b24(64, 0), b32(64, 0);
    write_dib_block(b24.data(), grid, r, 24);
    write_dib_block(b32.data(), grid, r, 32);
    for (auto* b : {&b24, &b32}) {
        const BITMAPINFOHEADER& h = header_of(*b);
        EXPECT_EQ(h.biSize, 40u);
        EXPECT_EQ(h.biWidth, 3);
        EXPECT_EQ(h.biHeight, 2);
        EXPECT_EQ(h.biPlanes, 1);
        EXPECT_EQ(h.biCompression, 0u);
        EXPECT_EQ(h.biSizeImage, 0u);
    }
    EXPECT_EQ(header_of(b24).biBitCount, 24);
    EXPECT_EQ(header_of(b32).biBitCount, 32);
    // Bottom-up: the top row (y = 10) is the second in memory; rows of 9 bytes padded to 12.
    const uint8_t* top24 = b24.data() + 40 + 12;
    // Red at alpha 128 over white leaves blue and green at 255 * 127 / 255 = 127 and red at 255;
    // the two transparent neighbours become plain white.
    EXPECT_EQ(std::vector<uint8_t>(top24, top24 + 9), (std::vector<uint8_t>{127, 127, 255, 255, 255, 255, 255, 255, 255}));
    const uint8_t* bottom24 = b24.data() + 40;
    // Pixel (72, 11) is third in its row, at byte 6, and opaque, so it keeps its colour. The three
    // zeros after it are padding, which was already zero in the buffer.
    EXPECT_EQ(std::vector<uint8_t>(bottom24 + 6, bottom24 + 12), (std::vector<uint8_t>{1, 2, 3, 0, 0, 0}));
    const uint8_t* top32 = b32.data() + 40 + 12;
    // The 32-bit copy keeps colour and alpha as stored, without blending, and a transparent pixel
    // stays four zeros.
    EXPECT_EQ(std::vector<uint8_t>(top32, top32 + 8), (std::vector<uint8_t>{0, 0, 255, 128, 0, 0, 0, 0}));
    EXPECT_EQ(std::vector<uint8_t>(b32.data() + 48, b32.data() + 52), (std::vector<uint8_t>{1, 2, 3, 255}));

    Tiles empty{&mgr, 2, 2};
    EXPECT_FALSE(content_rect(empty, &r));
}

TEST_F(ClipboardDibTest, PastesEachDepthAtTheOrigin) {
    // 2 x 2 at 32 bits with the three masks: rows after them, alpha only when asked.
    const std::vector<uint8_t> masks = {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0};
    // The masks push the rows to byte 52. Each later round builds a new block and checks it again
    // before importing, since dib describes the block last checked.
    std::vector<uint8_t> b = block(2, 2, 32, BI_BITFIELDS, masks, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    clipboard_dib dib;
    ASSERT_TRUE(check_clipboard_dib(b.data(), b.size(), &dib));
    import_clipboard_dib(dib, grid, mgr, false);
    // Bottom-up order puts the first pixel in memory at the lower left, (0, 1), and the last at
    // the upper right, (1, 0). The false argument replaces the stored alpha, here 4, with 255.
    EXPECT_EQ(pixel(0, 1), (std::vector<uint8_t>{1, 2, 3, 255}));
    EXPECT_EQ(pixel(1, 0), (std::vector<uint8_t>{13, 14, 15, 255}));
    b = block(2, 2, 32, BI_RGB, {}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    ASSERT_TRUE(check_clipboard_dib(b.data(), b.size(), &dib));
    import_clipboard_dib(dib, grid, mgr, true);
    EXPECT_EQ(pixel(1, 0), (std::vector<uint8_t>{13, 14, 15, 16}));

    // Top-down 24 bits: the first row in memory is the top one, and it pastes upright.
    b = block(1, 2, 24, BI_RGB, {}, {10, 20, 30, 0, 40, 50, 60, 0});
    // The negative height is what marks the rows as top-down. Each row is one pixel of 3 bytes
    // padded to 4, which explains every fourth value being 0.
    header_of(b).biHeight = -2;
    ASSERT_TRUE(check_clipboard_dib(b.data(), b.size(), &dib));
    EXPECT_TRUE(dib.top_down);
    import_clipboard_dib(dib, grid, mgr, true);
    // A 24-bit block has no alpha, so the pixel is opaque even though the call asks for alpha.
    EXPECT_EQ(pixel(0, 0), (std::vector<uint8_t>{10, 20, 30, 255}));
    EXPECT_EQ(pixel(0, 1), (std::vector<uint8_t>{40, 50, 60, 255}));

    // 8 bits as grey, after a colour table of biClrUsed entries (256 when 0); the table is
    // not used.
    b = block(1, 1, 8, BI_RGB, std::vector<uint8_t>(8, 9), {77, 0, 0, 0});
    // Two entries of 4 bytes put the row at byte 48. The table is filled with 9s, so a wrong row
    // offset or a lookup in the table would give 9 instead of 77.
    header_of(b).biClrUsed = 2;
    ASSERT_TRUE(check_clipboard_dib(b.data(), b.size(), &dib));
    import_clipboard_dib(dib, grid, mgr, true);
    EXPECT_EQ(pixel(0, 0), (std::vector<uint8_t>{77, 77, 77, 255}));
    b = block(1, 1, 8, BI_RGB, std::vector<uint8_t>(1024, 9), {66, 0, 0, 0});
    ASSERT_TRUE(check_clipboard_dib(b.data(), b.size(), &dib));
    import_clipboard_dib(dib, grid, mgr, true);
    EXPECT_EQ(pixel(0, 0), (std::vector<uint8_t>{66, 66, 66, 255}));
}

TEST_F(ClipboardDibTest, ShortOrLyingBlocksAreRefused) {
    // A row is 15 bytes padded to 16, so the block is exactly 40 + 32 = 72 bytes and any field
    // that claims more has to fail.
    const std::vector<uint8_t> good = block(5, 2, 24, BI_RGB, {}, std::vector<uint8_t>(32, 1));
    // Each edit breaks the good block in its own way. Height 3 needs 48 row bytes and width 7
    // needs 2 * 24 = 48, where 32 are there; 32 bits needs 2 * 20 = 40; missing masks would take
    // 12 of the 32.
    struct {
        const char* what;
        void (*edit)(std::vector<uint8_t>&);
    } cases[] = {
        {"a row short", [](std::vector<uint8_t>& b) { b.resize(b.size() - 1); }},
        {"the header cut", [](std::vector<uint8_t>& b) { b.resize(39); }},
        {"a header size beyond the block", [](std::vector<uint8_t>& b) { header_of(b).biSize = 65; }},
        {"a header size below 40", [](std::vector<uint8_t>& b) { header_of(b).biSize = 12; }},
        {"a taller height", [](std::vector<uint8_t>& b) { header_of(b).biHeight = 3; }},
        {"a wider width", [](std::vector<uint8_t>& b) { header_of(b).biWidth = 7; }},
        {"a deeper depth", [](std::vector<uint8_t>& b) { header_of(b).biBitCount = 32; }},
        {"masks missing", [](std::vector<uint8_t>& b) { header_of(b).biCompression = BI_BITFIELDS; }},
        {"run-length compression", [](std::vector<uint8_t>& b) { header_of(b).biCompression = 1; }},
        {"16 bits", [](std::vector<uint8_t>& b) { header_of(b).biBitCount = 16; }},
        {"8 bits without its colour table", [](std::vector<uint8_t>& b) { header_of(b).biBitCount = 8; }},
        {"a colour table beyond 256", [](std::vector<uint8_t>& b) { header_of(b).biBitCount = 8, header_of(b).biClrUsed = 0x40000000; }},
        {"width 0", [](std::vector<uint8_t>& b) { header_of(b).biWidth = 0; }},
        {"a negative width", [](std::vector<uint8_t>& b) { header_of(b).biWidth = -3; }},
        {"height 0", [](std::vector<uint8_t>& b) { header_of(b).biHeight = 0; }},
        {"the lowest height", [](std::vector<uint8_t>& b) { header_of(b).biHeight = INT32_MIN; }},
        {"a side beyond 30000", [](std::vector<uint8_t>& b) { header_of(b).biWidth = 30001; }},
        {"a size whose rows wrap 32 bits", [](std::vector<uint8_t>& b) { header_of(b).biWidth = 30000, header_of(b).biHeight = -30000; }},
    };
    std::vector<uint8_t> copy = good;
    clipboard_dib dib;
    // The unedited block has to pass first, otherwise the refusals below would prove nothing about
    // the edits.
    EXPECT_TRUE(check_clipboard_dib(copy.data(), copy.size(), &dib));
    // Height goes in the upper 32 bits and width in the lower, so 5 x 2 gives 2 * 2^32 + 5. The
    // value 0 is free to mean refusal, as a valid bitmap has no zero side.
    EXPECT_EQ(clipboard_dib_size(copy.data(), copy.size()), (uint64_t{2} << 32) + 5);
    for (const auto& c : cases) {
        std::vector<uint8_t> b = good;
        c.edit(b);
        // The block lies alone on the heap so that a read past it is caught under AddressSanitizer.
        std::vector<uint8_t> exact(b);
        EXPECT_FALSE(check_clipboard_dib(exact.data(), exact.size(), &dib)) << c.what;
        EXPECT_EQ(clipboard_dib_size(exact.data(), exact.size()), 0u) << c.what;
    }
    // A null pointer is refused even when the stated length would be enough for a header.
    EXPECT_FALSE(check_clipboard_dib(nullptr, 100, &dib));
}

TEST_F(ClipboardDibTest, TheSizeOfATopDownBitmap) {
    // A row of 640 * 3 = 1920 bytes is a multiple of 4, so the rows need no padding and the block
    // is exactly long enough.
    std::vector<uint8_t> b = block(640, 480, 24, BI_RGB, {}, std::vector<uint8_t>(640 * 3 * 480, 0));
    header_of(b).biHeight = -480;
    // The sign of the height only gives the row order; the packed size holds 480, not -480.
    EXPECT_EQ(clipboard_dib_size(b.data(), b.size()), 480ull * (1ull << 32) + 640);
}
