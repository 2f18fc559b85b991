#pragma once
// What layers, their masks and objects, and alpha channels ask of the picture that owns them.
// The picture defines these functions; this area only declares them, so that it never includes
// the picture, which includes it.
#include <cstdint>

namespace paint {

class Layer;
class Pic;
class ScTileMgr;
class TileMgr;

// The picture's size in pixels and in 64-pixel tiles.
struct PicGrid {
    int32_t width;
    int32_t height;
    int32_t cols;
    int32_t rows;
};

PicGrid pic_grid(const Pic* pic);
TileMgr* pic_tile_mgr(const Pic* pic);
ScTileMgr* pic_sc_tile_mgr(const Pic* pic);
// A new layer's id: the picture's counter, raised by one.
int32_t pic_next_layer_id(Pic* pic);
Layer* pic_current_layer(const Pic* pic);
bool pic_is_inside(const Pic* pic, int x, int y);
// Raises the tile's revision for the layer and marks it for recompositing.
void pic_mark_tile_changed(Pic* pic, Layer* layer, int col, int row);

// The flat layer list, index 0 at the bottom; index_of gives -1 for a layer not in it.
int pic_layer_count(const Pic* pic);
Layer* pic_layer_at(const Pic* pic, int index);
int pic_index_of(const Pic* pic, const Layer* layer);
// The undoable move of a layer to another index of the list.
void pic_move_layer(Pic* pic, Layer* layer, int index);

}  // namespace paint
