#pragma once
// Undo records of the alpha channels and the canvas size: they own the mask grids, channels and
// layer grids they keep while these are out of the picture.
#include <cstdint>

#include "paint/base/ptrvector.h"
#include "paint/undo/undo_data.h"

namespace paint {

class AlphaChannel;
class Layer;
class LayerTilesInfo;
class ScTiles;
class Tiles;
template <class T>
class c_bitmap_shift;

// An alpha channel's grid from before the selection was saved into it.
class UndoAlphaSaveSelect : public UndoData {
public:
    UndoAlphaSaveSelect(AlphaChannel* channel, ScTiles* old_tiles) : channel(channel), old_tiles(old_tiles)
    {
        kind = UNDO_ALPHA_SAVE_SELECT;
    }
    ~UndoAlphaSaveSelect() override;

    AlphaChannel* channel;   // in the picture, not owned
    ScTiles* old_tiles;      // owned
};

// A deleted alpha channel and its list index; applying it puts the channel back.
class UndoDelAlpha : public UndoData {
public:
    UndoDelAlpha(AlphaChannel* channel, int32_t index) : channel(channel), index(index)
    {
        kind = UNDO_DEL_ALPHA;
    }
    ~UndoDelAlpha() override;

    AlphaChannel* channel;   // owned while out of the picture
    int32_t index;
};

// A canvas resize: the amounts added on each side (negative: cropped) and what the crop cut
// away, so that undoing it brings the content back exactly.
class UndoCanvasSize : public UndoData {
public:
    // One layer's part: copies of the cut tiles and the grids made for the new size.
    class c_layer_data {
    public:
        explicit c_layer_data(Layer* layer) : layer(layer) {}
        ~c_layer_data();
        c_layer_data(const c_layer_data&) = delete;
        c_layer_data& operator=(const c_layer_data&) = delete;

        Layer* layer;
        Tiles* cut = nullptr;                 // owned
        ScTiles* cut_mask = nullptr;          // owned
        Tiles* new_base = nullptr;            // owned until moved into the layer
        ScTiles* new_mask = nullptr;          // owned until moved into the layer
        LayerTilesInfo* new_info = nullptr;   // owned until moved into the layer
    };

    UndoCanvasSize(int32_t left, int32_t top, int32_t right, int32_t bottom)
        : left(left), top(top), right(right), bottom(bottom)
    {
        kind = UNDO_CANVAS_SIZE;
    }
    ~UndoCanvasSize() override;

    int32_t left, top, right, bottom;
    ptrvector<c_layer_data> layers;                  // owned, in list order
    c_bitmap_shift<unsigned char>* selection = nullptr;   // owned: the mask before a crop
    ptrvector<ScTiles> alpha_grids;                  // owned, in channel order
};

}  // namespace paint
