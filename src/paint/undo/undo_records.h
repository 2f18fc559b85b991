#pragma once
// Undo records that hold plain values and pointers to objects that stay in the picture. Each
// describes how to get back: applying it (the undo engine's dispatcher) returns the record that
// goes forward again.
#include <cstdint>
#include <string>

#include "paint/base/ptrvector.h"
#include "paint/undo/undo_data.h"

namespace paint {

struct c_blend_func_data;

class AlphaChannel;
class Layer;
class c_pen_points;

// Records kept together and applied as one, last member first. Owns its members.
class UndoSet : public UndoData {
public:
    UndoSet() { kind = UNDO_SET; }
    ~UndoSet() override;

    // Takes the record; null is ignored.
    void add(UndoData* record);

    ptrvector<UndoData> members;
};

// A record of one layer and the value one of its properties had before.
template <int32_t Kind, typename T>
class LayerValueRecord : public UndoData {
public:
    LayerValueRecord(Layer* layer, T before) : layer(layer), before(before) { kind = Kind; }

    Layer* layer;   // in the picture, not owned
    T before;
};

using UndoLayerOpacity = LayerValueRecord<UNDO_LAYER_OPACITY, uint8_t>;
using UndoLayerVisible = LayerValueRecord<UNDO_LAYER_VISIBLE, uint8_t>;
using UndoLayerGroupPrev = LayerValueRecord<UNDO_LAYER_CLIPPING, uint8_t>;   // clipping flag
using UndoMoveLayer = LayerValueRecord<UNDO_MOVE_LAYER, int32_t>;            // list index
using UndoMoveFolder = LayerValueRecord<UNDO_MOVE_FOLDER, int32_t>;          // header's index

// A layer's blend key and plug-in blend kernel before a change.
class UndoLayerBlendMode : public UndoData {
public:
    UndoLayerBlendMode(Layer* layer, int32_t key_before, c_blend_func_data* kernel_before)
        : layer(layer), key_before(key_before), kernel_before(kernel_before)
    {
        kind = UNDO_LAYER_BLEND_MODE;
    }

    Layer* layer;
    int32_t key_before;
    c_blend_func_data* kernel_before;   // not owned
};

// A layer's name before a rename.
class UndoLayerName : public UndoData {
public:
    UndoLayerName(std::string before, Layer* layer) : before(std::move(before)), layer(layer)
    {
        kind = UNDO_LAYER_NAME;
    }

    std::string before;
    Layer* layer;
};

// An alpha channel's name before a rename.
class UndoChannelName : public UndoData {
public:
    UndoChannelName(std::string before, AlphaChannel* channel)
        : before(std::move(before)), channel(channel)
    {
        kind = UNDO_CHANNEL_NAME;
    }

    std::string before;
    AlphaChannel* channel;
};

// A record that names one layer only (the flips).
template <int32_t Kind>
class LayerRecord : public UndoData {
public:
    explicit LayerRecord(Layer* layer) : layer(layer) { kind = Kind; }

    Layer* layer;
};

using UndoHReverseLayer = LayerRecord<UNDO_FLIP_LAYER_H>;
using UndoVReverseLayer = LayerRecord<UNDO_FLIP_LAYER_V>;

// The selection was inverted; inverting again undoes it, and the has-selection flag goes back
// to the one the inversion found.
class UndoSelectReverse : public UndoData {
public:
    explicit UndoSelectReverse(uint8_t has_selection_before = 0) : has_selection_before(has_selection_before)
    {
        kind = UNDO_SELECT_REVERSE;
    }

    uint8_t has_selection_before;
};

// A canvas resize to redo: the amounts added on each side.
class RedoCanvasSize : public UndoData {
public:
    RedoCanvasSize(int32_t left, int32_t top, int32_t right, int32_t bottom)
        : left(left), top(top), right(right), bottom(bottom)
    {
        kind = REDO_CANVAS_SIZE;
    }

    int32_t left, top, right, bottom;
};

// A duplicated layer: undoing deletes the copy and makes the source current.
class UndoDuplicateLayer : public UndoData {
public:
    UndoDuplicateLayer(Layer* copy, Layer* source, Layer* current_before)
        : copy(copy), source(source), current_before(current_before)
    {
        kind = UNDO_DUPLICATE_LAYER;
    }

    Layer* copy;
    Layer* source;
    Layer* current_before;
};

// A selection move to replay: the layer moved from and the offset.
template <int32_t Kind>
class MoveReplayRecord : public UndoData {
public:
    MoveReplayRecord(Layer* layer, int32_t dx, int32_t dy) : layer(layer), dx(dx), dy(dy)
    {
        kind = Kind;
    }

    Layer* layer;
    int32_t dx, dy;
};

using RedoMoveSelect = MoveReplayRecord<REDO_MOVE_SELECT>;
using RedoMoveSelect2 = MoveReplayRecord<REDO_MOVE_SELECT2>;

// A new alpha channel; undoing removes it from the channel list.
class UndoNewAlpha : public UndoData {
public:
    explicit UndoNewAlpha(AlphaChannel* channel) : channel(channel) { kind = UNDO_NEW_ALPHA; }

    AlphaChannel* channel;   // in the picture, not owned
};

// A recorded vector stroke of a layer: kind 32 takes it out again, kind 33 renders it again.
// While a kind 33 record exists its stroke is out of the layer, and the record owns it.
template <int32_t Kind>
class VecBrushRecord : public UndoData {
public:
    VecBrushRecord(Layer* layer, c_pen_points* stroke) : layer(layer), stroke(stroke)
    {
        kind = Kind;
    }
    ~VecBrushRecord() override;

    Layer* layer;
    c_pen_points* stroke;   // kind 32: the layer's; kind 33: owned (null once applied)
};

template <>
VecBrushRecord<UNDO_VEC_BRUSH>::~VecBrushRecord();
template <>
VecBrushRecord<REDO_VEC_BRUSH>::~VecBrushRecord();

using c_undo_vec_brush = VecBrushRecord<UNDO_VEC_BRUSH>;
using c_redo_vec_brush = VecBrushRecord<REDO_VEC_BRUSH>;

// A dress-up visibility switch of several layers; applying it switches them back.
class UndoLayersVisible : public UndoData {
public:
    UndoLayersVisible() { kind = UNDO_LAYERS_VISIBLE; }

    ptrvector<Layer> layers;   // in the picture, not owned
};

}  // namespace paint
