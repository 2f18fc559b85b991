#pragma once
// Mirroring a layer left-right or top-bottom across the picture's width or height.
namespace paint {

class Layer;
class Pic;
class UndoData;

// Nothing while a paint operation runs or for a layer not in the picture; otherwise commits a
// floating object, mirrors the layer, pushes the record that mirrors it back and writes the
// sheet back.
void flip_layer_horizontal(Pic& pic, Layer* layer);
void flip_layer_vertical(Pic& pic, Layer* layer);
// Mirror the layer and return the record that mirrors it back, without pushing it. Pixel x
// and width - 1 - x (y and height - 1 - y) change places; the part of the last tile column
// (row) beyond the picture stays. A tile that ends up fully transparent gives its buffer back.
// The layer's mask is mirrored with it (a mask tile left at the default gives its buffer back).
UndoData* flip_layer_horizontal_record(Pic& pic, Layer* layer);
UndoData* flip_layer_vertical_record(Pic& pic, Layer* layer);

}  // namespace paint
