#pragma once
// A layer's optional 8-bit mask: 0 hides, 255 shows; a tile without data reads as the default.
// Mask tiles are read through c_tile8_read, which expands one-bit tiles to 0 and 255.
#include <cstdint>

namespace paint {

class Layer;
class ScTiles;
class c_dib24;

class LayerMask {
public:
    // An empty grid of the picture's tile columns and rows on the picture's 8-bit manager.
    explicit LayerMask(Layer* layer);
    ~LayerMask();
    LayerMask(const LayerMask&) = delete;
    LayerMask& operator=(const LayerMask&) = delete;

    // As Layer::make_thumbnail, for the mask's thumbnail (layer_thumbnail.cpp).
    void make_thumbnail();

    // What a tile without data reads as; a new mask shows everything.
    static constexpr uint8_t kNewDefault = 255;
    uint8_t default_value = kNewDefault;
    // The two flag bytes a document keeps with the mask (its record's flag bits 1 and 2).
    uint8_t flags[2] = {0, 0};
    ScTiles* tiles = nullptr;        // owned
    Layer* layer = nullptr;
    c_dib24* thumbnail = nullptr;    // owned
    int32_t thumbnail_version = -1;
    int32_t thumbnail_level = 0;
    int32_t thumbnail_scale = 0;
};

}  // namespace paint
