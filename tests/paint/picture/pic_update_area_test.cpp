// Bringing the composite up to date over a rectangle of picture pixels: every tile touching it,
// clipped to the picture, and no other.
#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>
#include <utility>

#include "paint/picture/pic.h"
#include "paint/picture/pic_tiles.h"
#include "paint/tiles/tile_mgr.h"

namespace {

using namespace paint;

TEST(PicUpdateAreaTest, UpdatesEveryTileTouchingTheClippedRectangle)
{
    struct Case {
        int x, y, w, h;
        std::set<std::pair<int, int>> tiles;  // (column, row)
    };
    // Tiles are 64 pixels wide and high. The first case covers columns 70 to 129 and rows 10 to
    // 69, so tile columns 1 and 2 and tile rows 0 and 1. The third is clipped to the single pixel
    // (0, 0). In the last, x + w does not fit in an int and must not wrap round into the picture.
    const Case cases[] = {
        {70, 10, 60, 60, {{1, 0}, {2, 0}, {1, 1}, {2, 1}}},
        {64, 64, 1, 1, {{1, 1}}},
        {-50, -50, 51, 51, {{0, 0}}},
        {190, 120, 1000, 1000, {{2, 1}, {3, 1}, {2, 2}, {3, 2}}},
        {0, 0, 0, 10, {}},
        {-100, 0, 50, 10, {}},
        {INT_MAX - 5, INT_MAX - 5, INT_MAX, INT_MAX, {}},
    };
    Pic pic(get_tile_mgr(), 200, 130);  // 4 x 3 tiles
    pic.layers.insert_new_layer(0);
    pic.rebuild_tree();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + " " + std::to_string(c.w) + "x" +
                     std::to_string(c.h));
        uint32_t before[4][3];
        for (int col = 0; col < 4; ++col)
            for (int row = 0; row < 3; ++row) {
                // Every tile is marked dirty again before each case, so tiles brought up to date
                // by an earlier one cannot hide a miss.
                pic.tile_info(col, row).dirty = TILE_DIRTY_VIEW;
                before[col][row] = pic.tile_version(col, row);
            }
        pic.update_area(c.x, c.y, c.w, c.h);
        for (int col = 0; col < 4; ++col)
            for (int row = 0; row < 3; ++row) {
                const bool updated = c.tiles.count({col, row}) > 0;
                // Compared in both directions: listed tiles must get a new version and lose their
                // dirty flag, and the others must keep both.
                EXPECT_EQ(pic.tile_version(col, row) != before[col][row], updated) << col << "," << row;
                EXPECT_EQ(pic.tile_info(col, row).dirty == 0, updated) << col << "," << row;
            }
    }
}

}  // namespace
