#pragma once
// Undo records that own layers, tile grids or masks while these are out of the picture: a
// deleted layer or folder span, a merge's upper layer with the lower layer's replaced tiles and
// mask, a conversion's replaced grid. Applying a record that puts them back clears its pointers,
// so that its destructor leaves them alone.
#include <cstdint>

#include "paint/base/int_grid.h"
#include "paint/base/ptrvector.h"
#include "paint/undo/undo_data.h"

namespace paint {

class Layer;
class LayerMask;
class Tiles;

// A deleted layer (not a folder); applying it puts the layer back at its index.
class UndoDelLayer : public UndoData {
public:
    UndoDelLayer(Layer* current_before, Layer* layer, int32_t index)
        : current_before(current_before), layer(layer), index(index)
    {
        kind = UNDO_DEL_LAYER;
    }
    ~UndoDelLayer() override;

    Layer* current_before;
    Layer* layer;   // owned while out of the picture
    int32_t index;
};

// Deleted layers of one span (a folder with its content), top first; applying it puts them back
// with the lowest at `index`.
class UndoDelLayer2 : public UndoData {
public:
    UndoDelLayer2(Layer* current_before, int32_t index)
        : current_before(current_before), index(index)
    {
        kind = UNDO_DEL_LAYERS;
    }
    ~UndoDelLayer2() override;

    Layer* current_before;
    ptrvector<Layer> layers;   // owned while out of the picture
    int32_t index;
};

// A merge of `upper` into `lower`: the lower layer's replaced tiles at the marked positions, its
// mask and opacity from before, and the upper layer taken out of the list.
class UndoMergeDown : public UndoData {
public:
    UndoMergeDown(Layer* current_before, Layer* lower, uint8_t lower_opacity, Layer* upper,
                  int32_t index)
        : current_before(current_before), lower(lower), lower_opacity(lower_opacity),
          upper(upper), index(index)
    {
        kind = UNDO_MERGE_DOWN;
    }
    ~UndoMergeDown() override;

    Tiles* saved = nullptr;   // owned
    c_int_grid marks;         // owned cells; not 0 where `saved` holds a tile of `lower`
    Layer* current_before;
    Layer* lower;
    LayerMask* mask = nullptr;   // owned: the lower layer's mask from before
    // Set when the merge took the mask off the lower layer (a normal merge; a clipped merge
    // leaves it): applying the record gives it back.
    bool mask_taken = false;
    uint8_t lower_opacity;
    Layer* upper;             // owned while out of the picture
    int32_t index;            // the upper layer's list index
};

// A merge to redo: merges the upper layer down again.
class RedoMergeDown : public UndoData {
public:
    explicit RedoMergeDown(Layer* upper) : upper(upper) { kind = REDO_MERGE_DOWN; }

    Layer* upper;   // in the picture, not owned
};

// A colour-mode conversion: the layer's mode and colour word and its base grid from before.
class UndoConvertLayer : public UndoData {
public:
    UndoConvertLayer(Layer* layer, uint32_t value_before) : layer(layer), value_before(value_before)
    {
        kind = UNDO_CONVERT_LAYER;
    }
    ~UndoConvertLayer() override;

    Layer* layer;
    uint32_t value_before;   // mode in the low byte, then red, green, blue
    Tiles* grid = nullptr;   // owned
};

}  // namespace paint
