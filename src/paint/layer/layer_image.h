#pragma once
// A layer's pixel store: its own raster pixels, its vector objects and the composite of the
// objects with the base pixels drawn over them.
#include "paint/base/ptrvector.h"

namespace paint {

class Layer;
class Tiles;
class c_vec_object;

class LayerImage {
public:
    // Both grids empty, of the picture's tile columns and rows, on the application's manager.
    explicit LayerImage(Layer* layer);
    // Deletes both grids (their buffers go back to the pool) and every object.
    ~LayerImage();
    LayerImage(const LayerImage&) = delete;
    LayerImage& operator=(const LayerImage&) = delete;

    // Content bounds in tile units over both grids, after refreshing the object composite; -1
    // when neither grid has data (layer_objects.cpp). The used_ forms are ends: last + 1.
    int first_used_row();
    int used_rows();
    int first_used_col();
    int used_cols();

    Tiles* composite = nullptr;             // owned; data only where an object covers a tile
    Tiles* base = nullptr;                  // owned
    Layer* layer = nullptr;
    ptrvector<c_vec_object> objects;        // owned, bottom first
    c_vec_object* current_object = nullptr;
    c_vec_object* preview_object = nullptr; // not owned
};

}  // namespace paint
