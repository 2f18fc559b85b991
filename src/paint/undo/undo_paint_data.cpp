#include "paint/undo/undo_paint_data.h"

#include "paint/base/deadline.h"
#include "paint/settings/config_params.h"

namespace paint {

UndoPaintData::UndoPaintData(Layer* painted, TileMgr* mgr, int cols, int rows)
    : tiles(std::make_unique<Tiles>(mgr, cols, rows)), layer(painted)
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
    for (int row = 0; row < tiles->rows(); ++row) {
        if (deadline_passed(deadline))
            return;
        for (int col = 0; col < tiles->cols(); ++col)
            tiles->tile(col, row)->compress();
    }
}

void UndoPaintData::ensure_mask_grids(ScTileMgr* mgr)
{
    if (mask_tiles)
        return;
    auto grid = std::make_unique<ScTiles>(mgr, tiles->cols(), tiles->rows());
    mask_marks.init(tiles->cols(), tiles->rows());
    mask_tiles = std::move(grid);
}

void UndoPaintData::save_tile(Tile& from, int col, int row)
{
    move_tile_content(from, *tiles->tile(col, row));
    marks.set(col, row, 1);
}

void UndoPaintData::save_mask_tile(ScTile& from, int col, int row)
{
    move_tile_content(from, *mask_tiles->tile(col, row));
    mask_marks.set(col, row, 1);
}

}  // namespace paint
