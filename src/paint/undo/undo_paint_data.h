#pragma once
// The undo record of a stroke (kind 5): the content every layer tile and mask tile had before
// the stroke first touched it. The contents are moved in, not copied, and undoing moves them
// back into the layer. The grids are sparse and the marks are bits, so a record of a few tiles
// of a large picture costs little beyond the tiles it saves.
#include <cstdint>
#include <memory>

#include "paint/base/bit_grid.h"
#include "paint/tiles/tiles.h"
#include "paint/undo/undo_data.h"

namespace paint {

class Layer;
class c_pen_points;

class UndoPaintData : public UndoData {
public:
    // An empty record for the layer: a sparse cols x rows grid on the RGBA manager and its
    // marks, no mask grids yet. Throws kv_bad_alloc, leaving nothing behind.
    UndoPaintData(Layer* layer, TileMgr* mgr, int cols, int rows);
    // The saved buffers go back to their managers.
    ~UndoPaintData() override;

    // Compresses the saved colour tiles row by row until the deadline (system timer
    // milliseconds), from the first row on each call, when undo compression is on.
    void idle_work(uint32_t deadline) override;

    bool saved(int col, int row) const { return marks.get(col, row) != 0; }
    bool has_mask_grids() const { return mask_tiles != nullptr; }
    bool mask_saved(int col, int row) const { return mask_tiles && mask_marks.get(col, row) != 0; }
    // Makes the mask grids on the 8-bit manager unless they exist.
    void ensure_mask_grids(ScTileMgr* mgr);

    // Takes over the content of a layer tile (or mask tile) and flags the position saved.
    void save_tile(Tile& from, int col, int row);
    void save_mask_tile(ScTile& from, int col, int row);

    std::unique_ptr<Tiles> tiles;          // saved colour tiles
    c_bit_grid marks;                      // 1 where a colour tile is saved
    std::unique_ptr<ScTiles> mask_tiles;   // saved mask tiles; null until the mask is painted
    c_bit_grid mask_marks;
    c_pen_points* stroke = nullptr;        // a recorded vector stroke; not owned
    Layer* layer = nullptr;                // the painted layer
};

}  // namespace paint
