// The canvas size: growing and cropping on any side moves every pixel of the layers, masks,
// alpha channels and the selection exactly; undo and redo restore it; bad amounts and failed
// allocations change nothing.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "paint/base/kv_bad_alloc.h"
#include "paint/bitmap/bitmap.h"
#include "paint/layer/alpha_channel.h"
#include "paint/layer/layer.h"
#include "paint/layer/layer_image.h"
#include "paint/layer/layer_mask.h"
#include "paint/picture/pic_fixture.h"
#include "paint/tiles/drained_pool.h"
#include "paint/tiles/failing_allocator.h"
#include "paint/tiles/tile_views.h"
#include "paint/tiles/tiles.h"
#include "paint/undo/undo_data.h"

namespace {

using namespace paint;

// Everything that moves with the canvas, pixel by pixel over the picture: every layer's BGRA,
// the mask and the channel bytes, and the selection.
struct Content {
    // A snapshot stored row by row without padding: pixel (x, y) starts at byte (y * width + x) *
    // 4 of a layer string and at byte y * width + x of the other three.
    int width = 0, height = 0;
    std::vector<std::string> layers;
    std::string mask, channel, selection;
    // The sizes are compared as well, because pictures of different shape can hold the same number
    // of bytes.
    bool operator==(const Content& o) const
    {
        return width == o.width && height == o.height && layers == o.layers && mask == o.mask &&
               channel == o.channel && selection == o.selection;
    }
};

// SetUp fills a 150 by 100 picture with patterned data. A test takes content() before and after a
// resize and compares the two with moved_matches(), or with == once the change has been undone.
class PicCanvasTest : public PicTest {
protected:
    void SetUp() override
    {
        lay_out(pic, {"top", "bottom"});
        pic.rebuild_tree();
        pic.set_current_layer(named("top"));
        for (int i = 0; i < 2; ++i) {
            Tiles& base = *pic.layer_at(i)->image->base;
            for (int row = 0; row < pic.rows; ++row)
                for (int col = 0; col < pic.cols; ++col) {
                    // Leaves some tiles unallocated so that the move also meets absent ones: (0,
                    // 0) and (2, 1) in layer 0, (2, 0) and (1, 1) in layer 1.
                    if ((col + row + i) % 3 == 0)
                        continue;
                    base.alloc_tile(col, row);
                    c_tile_rgba_view view(base.tile(col, row));
                    // k counts bytes, so k / 4 is the pixel within the tile. Mixing in col, row
                    // and i makes the pattern differ between neighbouring tiles and between the
                    // layers.
                    for (uint32_t k = 0; k < view.length(); ++k)
                        view.pixels()[k] = inside(col, row, k / 4) ? uint8_t(k * 13 + col * 5 + row * 17 + i) : 0;
                }
        }
        Layer* top = named("top");
        top->mask = new LayerMask(top);
        // The mask gets this one tile; elsewhere it reads as its default value. The tile covers x
        // 64 to 127 and y 0 to 63, wholly within the picture, so its fill needs no inside() test.
        top->mask->tiles->alloc_tile(1, 0, 0);
        {
            c_tile8_view view(top->mask->tiles->tile(1, 0));
            for (int k = 0; k < ScTile::kPixels; ++k)
                view.pixels()[k] = uint8_t(k * 3);
        }
        channel = pic.new_alpha_channel();
        channel->tiles->alloc_tile(0, 1, 0);
        {
            c_tile8_view view(channel->tiles->tile(0, 1));
            // This tile spans y 64 to 127 while the picture ends at 100, so its lower rows have to
            // stay zero.
            for (int k = 0; k < ScTile::kPixels; ++k)
                view.pixels()[k] = inside(0, 1, k) ? uint8_t(k * 7 + 1) : 0;
        }
        // The sums run from 30 to 228, so they fit a byte and are never zero: a selected pixel
        // always differs from an unselected one.
        for (int y = 10; y < 90; ++y)
            for (int x = 20; x < 140; ++x)
                pic.selection_mask()->row(y)[x] = uint8_t(x + y);
        pic.has_selection = 1;
    }

    // Whether pixel k of tile (col, row) lies inside the picture: the whole-tile margin past it
    // stays empty, as painting leaves it.
    bool inside(int col, int row, int k) const
    {
        // With a width of 150, pixel 21 of tile (2, 0) is at x = 149 and inside, while pixel 22 is
        // at x = 150 and outside.
        return col * 64 + k % 64 < pic.width && row * 64 + k / 64 < pic.height;
    }

    static uint8_t mask_byte(const ScTiles& grid, int x, int y, uint8_t fill)
    {
        const c_tile8_read view(grid.tile(x / 64, y / 64));
        // An absent tile stands for a uniform area of the fill value. Otherwise (70, 66), for
        // example, is byte 2 * 64 + 6 = 134 of tile (1, 1).
        return view.empty() ? fill : view.pixels()[(y % 64) * 64 + x % 64];
    }

    Content content() const
    {
        Content c;
        c.width = pic.width;
        c.height = pic.height;
        for (int i = 0; i < pic.layer_count(); ++i) {
            std::string bytes;
            for (int y = 0; y < pic.height; ++y)
                for (int x = 0; x < pic.width; ++x) {
                    const c_tile_rgba_read view(pic.layer_at(i)->base_tile(x / 64, y / 64));
                    const uint8_t zero[4] = {0, 0, 0, 0};
                    // An absent tile reads as zero bytes, so it compares equal to an allocated
                    // tile that is all zero. Snapshots compare pixels, not which tiles exist.
                    const uint8_t* p = view.empty() ? zero : view.pixels() + 4 * ((y % 64) * 64 + x % 64);
                    bytes.append(reinterpret_cast<const char*>(p), 4);
                }
            c.layers.push_back(bytes);
        }
        const LayerMask& mask = *named("top")->mask;
        for (int y = 0; y < pic.height; ++y)
            for (int x = 0; x < pic.width; ++x) {
                c.mask += char(mask_byte(*mask.tiles, x, y, mask.default_value));
                // The channel is read through the pointer saved in SetUp, so that object has to
                // survive resizing, undo and redo.
                c.channel += char(mask_byte(*channel->tiles, x, y, 0));
                c.selection += char(pic.selection_mask()->row(y)[x]);
            }
        return c;
    }

    // The content of `before` moved by (dx, dy) and read at (x, y) of the new picture.
    static bool moved_matches(const Content& before, const Content& after, int dx, int dy)
    {
        for (int y = 0; y < after.height; ++y)
            for (int x = 0; x < after.width; ++x) {
                // Works back from the new pixel to its source. With dx = 10, x = 10 comes from old
                // column 0 and x = 9 from -1, which is newly exposed; with dx = -30, x = 0 comes
                // from old column 30.
                const int sx = x - dx, sy = y - dy;
                const bool inside = sx >= 0 && sy >= 0 && sx < before.width && sy < before.height;
                // `from` is meaningless when the source lies outside the old picture, so it may be
                // used only behind `inside`.
                const size_t to = size_t(y) * after.width + x, from = size_t(sy) * before.width + sx;
                for (size_t i = 0; i < after.layers.size(); ++i) {
                    const std::string want = inside ? before.layers[i].substr(from * 4, 4) : std::string(4, '\0');
                    if (after.layers[i].substr(to * 4, 4) != want) {
                        ADD_FAILURE() << "layer " << i << " at " << x << ", " << y;
                        return false;
                    }
                }
                // Newly exposed canvas must be 255 in the mask and 0 in the channel and the
                // selection. The cast to char matters: where char is signed, the stored byte reads
                // as -1 and would never equal a plain 255.
                if (after.mask[to] != (inside ? before.mask[from] : char(255)) ||
                    after.channel[to] != (inside ? before.channel[from] : 0) ||
                    after.selection[to] != (inside ? before.selection[from] : 0)) {
                    ADD_FAILURE() << "masks at " << x << ", " << y << " " << int(uint8_t(after.mask[to])) << " "
                                  << int(uint8_t(after.channel[to])) << " " << int(uint8_t(after.selection[to]));
                    return false;
                }
            }
        // The loops follow the size of `after`, so a wrong new size is not noticed here; tests
        // check width and height separately.
        return true;
    }

    AlphaChannel* channel = nullptr;
};

TEST_F(PicCanvasTest, GrowingOnTheLeftMovesEverythingAndUndoesExactly)
{
    const Content before = content();
    ASSERT_TRUE(pic.resize_canvas(10, 0, 0, 0));
    EXPECT_EQ(pic.width, 160);
    // 160 pixels still fit in three 64-pixel columns, so the pixels shift within and across tiles
    // without a column being added.
    EXPECT_EQ(pic.cols, 3);
    const Content grown = content();
    EXPECT_TRUE(moved_matches(before, grown, 10, 0));
    EXPECT_EQ(pic.undo(), UNDO_CANVAS_SIZE);
    EXPECT_EQ(content(), before);
    EXPECT_EQ(pic.redo(), REDO_CANVAS_SIZE);
    EXPECT_EQ(content(), grown);
}

TEST_F(PicCanvasTest, CroppingKeepsWhatItCutForUndo)
{
    const Content before = content();
    ASSERT_TRUE(pic.resize_canvas(-30, 0, 0, 0));
    EXPECT_EQ(pic.width, 120);
    const Content cropped = content();
    EXPECT_TRUE(moved_matches(before, cropped, -30, 0));
    pic.undo();
    EXPECT_EQ(content(), before);
    pic.redo();
    EXPECT_EQ(content(), cropped);
}

TEST_F(PicCanvasTest, ShiftsThatAreNotWholeTilesMoveEveryPixelExactly)
{
    const Content before = content();
    // The amounts are left, top, right, bottom. Only left and top shift the content; the size
    // becomes 150 + 37 + 5 = 192 by 100 - 21 + 70 = 149, which needs a third row of tiles.
    ASSERT_TRUE(pic.resize_canvas(37, -21, 5, 70));
    EXPECT_EQ(pic.width, 192);
    EXPECT_EQ(pic.height, 149);
    EXPECT_EQ(pic.rows, 3);
    EXPECT_TRUE(moved_matches(before, content(), 37, -21));
    pic.undo();
    EXPECT_EQ(content(), before);
    // A whole-tile shift across combined with a single pixel down the other axis.
    ASSERT_TRUE(pic.resize_canvas(-64, -1, -3, 0));
    EXPECT_TRUE(moved_matches(before, content(), -64, -1));
    pic.undo();
    EXPECT_EQ(content(), before);
}

TEST_F(PicCanvasTest, RefusedAmountsChangeNothing)
{
    struct Case {
        int32_t left, top, right, bottom;
        bool made;
    };
    // The amounts apply to the 150 by 100 picture, so the first refusals leave a width or height
    // of zero. The INT32_MAX pair would overflow a 32-bit sum, and 40000 with -39950 is refused
    // although the result would be 200 wide. The accepted case has to stay last, since it changes
    // the size the others rely on.
    const Case cases[] = {
        {0, 0, 0, 0, false},
        {-150, 0, 0, 0, false},
        {0, 0, -75, -100, false},
        {-75, 0, -75, 0, false},
        {0, 0, 29851, 0, false},         // 30001 wide
        {INT32_MAX, 0, INT32_MAX, 0, false},
        {40000, 0, -39950, 0, false},    // an amount beyond 30000
        {0, 0, 29850, 0, true},          // exactly 30000 wide
    };
    for (const Case& c : cases) {
        const size_t depth = pic.stacks.undo.size();
        EXPECT_EQ(pic.resize_canvas(c.left, c.top, c.right, c.bottom), c.made) << c.left << " " << c.right;
        EXPECT_EQ(pic.stacks.undo.size(), depth + (c.made ? 1 : 0));
    }
    EXPECT_EQ(pic.width, 30000);
}

TEST_F(PicCanvasTest, AFailedAllocationChangesNothing)
{
    const Content before = content();
    const size_t depth = pic.stacks.undo.size();
    bool made = false;
    // Raises the allowance by one on each pass until the resize succeeds, so the failure point
    // moves through the operation.
    for (int allowed = 0; !made; ++allowed) {
        {
            // The inner block destroys these three helpers before content() and the assertions
            // run.
            DrainedPool<TileMgr> drained(get_tile_mgr());
            DrainedPool<ScTileMgr> drained8(get_sc_tile_mgr());
            FailingAllocator failing(allowed);
            made = pic.resize_canvas(-20, 3, 40, -5);
        }
        if (made)
            break;
        ASSERT_EQ(pic.stacks.undo.size(), depth) << allowed;
        ASSERT_EQ(content(), before) << allowed;
    }
    // However many attempts failed, only the successful one adds an undo step, and a single undo
    // brings back the starting content.
    EXPECT_EQ(pic.stacks.undo.size(), depth + 1);
    pic.undo();
    EXPECT_EQ(content(), before);
}

}  // namespace
