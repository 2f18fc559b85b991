#pragma once
// Undo records: the base every record derives from and the records that creating a picture,
// saving it and adding layers and folders make. Applying records is the undo engine's.
#include <cstdint>

#include "paint/base/ptrvector.h"

namespace paint {

class Layer;
class c_undo_temp_file;

// Record kinds. The gaps (6, 11-13, 28) belong to no record.
enum : int32_t {
    UNDO_NONE = 0,
    UNDO_SAVED = 1,
    UNDO_SET = 2,
    UNDO_CANVAS_SIZE = 3,
    REDO_CANVAS_SIZE = 4,
    UNDO_PAINT = 5,
    UNDO_SELECT = 7,
    UNDO_SELECT_REVERSE = 8,
    UNDO_NEW_LAYER = 9,
    UNDO_DUPLICATE_LAYER = 10,
    UNDO_DEL_LAYER = 14,
    UNDO_MERGE_DOWN = 15,
    REDO_MERGE_DOWN = 16,
    UNDO_LAYER_OPACITY = 17,
    UNDO_LAYER_BLEND_MODE = 18,
    UNDO_LAYER_VISIBLE = 19,
    UNDO_LAYER_CLIPPING = 20,
    UNDO_LAYER_NAME = 21,
    UNDO_CHANNEL_NAME = 22,
    UNDO_MOVE_SELECT = 23,
    REDO_MOVE_SELECT = 24,
    UNDO_MOVE_SELECT2 = 25,
    REDO_MOVE_SELECT2 = 26,
    UNDO_MOVE_LAYER = 27,
    UNDO_UNSET = 28,   // the base's kind, no record's
    UNDO_ALPHA_SAVE_SELECT = 29,
    UNDO_NEW_ALPHA = 30,
    UNDO_DEL_ALPHA = 31,
    UNDO_VEC_BRUSH = 32,
    REDO_VEC_BRUSH = 33,
    UNDO_VEC_BRUSH_TRANSFORM = 34,
    UNDO_VEC_TRANSFORM3 = 35,
    UNDO_NEW_LAYERS = 36,
    UNDO_DEL_LAYERS = 37,
    UNDO_MOVE_FOLDER = 38,
    UNDO_FLIP_LAYER_H = 39,
    UNDO_FLIP_LAYER_V = 40,
    UNDO_LAYERS_VISIBLE = 41,
    UNDO_CONVERT_LAYER = 42,
    UNDO_VEC_OBJECT_CONTENTS = 43,
};

class UndoData {
public:
    UndoData() = default;
    // Stops and deletes the record's spill file.
    virtual ~UndoData();
    UndoData(const UndoData&) = delete;
    UndoData& operator=(const UndoData&) = delete;

    // Idle-time work until the deadline (system timer milliseconds); the base has none.
    virtual void idle_work(uint32_t /*deadline*/) {}
    // Not supported by any record: throws "nop".
    virtual void unsupported();

    int32_t kind = UNDO_UNSET;
    c_undo_temp_file* temp_file = nullptr;   // spill file of records that have saved tiles; owned
    // Set while the record still receives content (the lift record while its float is out):
    // such a record is never written to its spill file.
    bool open = false;
};

// The bottom marker: undo stops at it.
class c_undo_none : public UndoData {
public:
    c_undo_none() { kind = UNDO_NONE; }
};

// The saved marker: its place on the undo stack tells whether the picture equals its file.
class c_undo_saved : public UndoData {
public:
    c_undo_saved() { kind = UNDO_SAVED; }
};

// A new layer; undoing it deletes the layer and makes the layer current before current again.
class UndoNewLayer : public UndoData {
public:
    UndoNewLayer(Layer* layer, Layer* current_before)
        : layer(layer), current_before(current_before)
    {
        kind = UNDO_NEW_LAYER;
    }

    Layer* layer;            // in the picture, not owned
    Layer* current_before;
};

// New layers made together (a folder's header and end marker, a duplicated folder).
class UndoNewLayer2 : public UndoData {
public:
    explicit UndoNewLayer2(Layer* current_before) : current_before(current_before)
    {
        kind = UNDO_NEW_LAYERS;
    }

    ptrvector<Layer> layers;   // in the picture, not owned
    Layer* current_before;
};

}  // namespace paint
