#pragma once
// Undo records: the base every record derives from and the records that creating a picture,
// saving it and adding layers and folders make. Applying records is the undo engine's.
#include <cstdint>

#include "paint/ptrvector.h"

namespace paint {

class Layer;
class c_undo_temp_file;

enum : int32_t {
    UNDO_NONE = 0,
    UNDO_SAVED = 1,
    UNDO_NEW_LAYER = 9,
    UNDO_UNSET = 28,   // the base's kind, no record's
    UNDO_NEW_LAYERS = 36,
};

class UndoData {
public:
    UndoData() = default;
    virtual ~UndoData() = default;
    UndoData(const UndoData&) = delete;
    UndoData& operator=(const UndoData&) = delete;

    // Idle-time work until the deadline (system timer milliseconds); the base has none.
    virtual void idle_work(uint32_t /*deadline*/) {}
    // Not supported by any record: throws "nop".
    virtual void unsupported();

    int32_t kind = UNDO_UNSET;
    c_undo_temp_file* temp_file = nullptr;   // spill file of records that have saved tiles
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
