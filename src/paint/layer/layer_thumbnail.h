#pragma once
// The small 24-bit thumbnails of layers and layer masks that the layer panels show: every tile
// of the picture is one cell of k x k pixels, each cell pixel the mean of a block of the tile
// (the layer composed onto white, or the mask's grey). Cells remember the level they were
// drawn at (the layer's tiles info), so a refresh redraws only the cells that changed.
#include <cstdint>

namespace paint {

class Layer;
class c_dib24;

// Pixels per tile of a thumbnail for a picture of cols x rows tiles: the smallest k >= 1 with
// k * min(cols, rows) > 80, at most 32.
int32_t thumbnail_scale_for(int32_t cols, int32_t rows);

// The layer's thumbnail; null for a null layer.
c_dib24* layer_thumbnail_dib(const Layer* layer);

// Draws the mask thumbnail's cell of tile (col, row) unless it is drawn at the level already;
// nothing for a null layer, a layer without mask or a mask without thumbnail.
void draw_mask_thumbnail_cell(Layer* layer, int col, int row, int32_t level);

}  // namespace paint
