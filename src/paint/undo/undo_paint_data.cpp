/*
 * Keeps the tiles a paint operation replaces in a sparse grid, with marks for the saved positions,
 * and compresses them in idle time. Mask tiles have a second pair of grids, made on demand.
 */
#include "paint/undo/undo_paint_data.h"

#include "paint/base/deadline.h"
#include "paint/settings/config_params.h"

namespace paint {

UndoPaintData::UndoPaintData(Layer* painted, TileMgr* mgr, int cols, int rows)
    : tiles(std::make_unique<Tiles>(mgr, cols, rows, Tiles::sparse)), layer(painted)
{
    kind = UNDO_PAINT;
    marks.init(cols, rows);
}

UndoPaintData::~UndoPaintData()
{
    marks.release();
    mask_marks.release();
}

void UndoPaintData::idle_work(uint32_t deadline)
{
    if (!params::compress_undo)
        return;
    // Only the tiles the record holds; the deadline is looked at before each row's first one.
    int64_t row_end = 0;
    const int64_t cols = tiles->cols();
    tiles->for_each_held([&](int64_t index, Tile& tile) {
        if (index >= row_end) {
            if (deadline_passed(deadline))
                return false;
            // With 10 columns, a first held tile at index 23 gives 30, so tiles up to 29 skip the
            // deadline check.
            row_end = (index / cols + 1) * cols;
        }
        tile.compress();
        return true;
    });
}

void UndoPaintData::ensure_mask_grids(ScTileMgr* mgr)
{
    if (mask_tiles)
        return;
    auto grid = std::make_unique<ScTiles>(mgr, tiles->cols(), tiles->rows(), ScTiles::sparse);
    mask_marks.init(tiles->cols(), tiles->rows());
    // Set last because it is the test for existing grids: if init throws, the next call starts
    // over.
    mask_tiles = std::move(grid);
}

void UndoPaintData::save_tile(Tile& from, int col, int row)
{
    move_tile_content(from, *tiles->tile(col, row));
    marks.set(col, row, 1);
}

// Needs ensure_mask_grids to have run, since mask_tiles is null until then.
void UndoPaintData::save_mask_tile(ScTile& from, int col, int row)
{
    move_tile_content(from, *mask_tiles->tile(col, row));
    mask_marks.set(col, row, 1);
}

}  // namespace paint
