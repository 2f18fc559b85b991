#pragma once
// The application's registries that pictures and layers use: the handle tables through which
// scripts and plug-ins name pictures and layers by index, and the process-wide tile managers.
// The application object makes the handle tables before anything else and empties them only
// when it ends. While there are none, a registered object keeps the handle -1 and invalidation
// does nothing; the tile managers live for the whole process.
#include <cstdint>

#include "paint/base/ptrvector.h"

namespace paint {
class CanvasView;
class CLayer;
class CPicture;
class CanvasView;

// A picture's handle record: the picture and whether it has been destroyed.
struct a_pic {
    CPicture* object = nullptr;
    bool invalid = false;

    // True for a null record or an invalidated one.
    static bool is_invalid(const a_pic* record) { return !record || record->invalid; }
    // The picture's size for scripts; 0 once the handle is invalid (defined with the picture).
    int width() const;
    int height() const;
};

// A layer's handle record, the same for layers and channels.
struct a_layer {
    CLayer* object = nullptr;
    bool invalid = false;

    // The record's layer; null for a null record.
    static CLayer* layer(const a_layer* record) { return record ? record->object : nullptr; }
    static bool is_invalid(const a_layer* record) { return !record || record->invalid; }
};

// A canvas view's handle record.
struct a_canvas {
    CanvasView* object = nullptr;
    bool invalid = false;

    static bool is_invalid(const a_canvas* record) { return !record || record->invalid; }
};

// The picture and layer handle tables. Indices grow from 0 in order of registration and are
// never reused; a destroyed object's record stays, marked invalid, until the tables go. Only
// one set exists at a time: making it publishes it to the registration functions below.
class HandleTables {
public:
    // Throws "error" when another set exists.
    HandleTables();
    ~HandleTables();
    HandleTables(const HandleTables&) = delete;
    HandleTables& operator=(const HandleTables&) = delete;

    // The record at the index; null outside the table.
    a_pic* picture_record(int index) const;
    a_layer* layer_record(int index) const;
    a_canvas* canvas_record(int index) const;

    ptrvector<a_pic> pictures;      // owned records
    ptrvector<a_layer> layers;      // owned records
    ptrvector<a_canvas> canvases;   // owned records
};

// The published tables; null while the application has none.
HandleTables* app_handle_tables();

}  // namespace paint

// Give the object the index of a new valid record appended to its table (nothing without
// tables: the handle stays -1).
void register_layer_handle(paint::CLayer* layer, int32_t& handle);
void register_picture_handle(paint::CPicture* picture, int32_t& handle);
// Mark the object's record invalid. Nothing without tables, or when the object's handle does
// not name its own record (an object that outlived the tables it was registered in).
void invalidate_layer_handle(paint::CLayer* layer, int32_t handle);
void invalidate_picture_handle(paint::CPicture* picture, int32_t handle);
// The picture of a handle; null outside the table or for a destroyed picture.
paint::CPicture* get_picture_by_handle(int index);

// Enter the canvas view in / mark it invalid in the table of canvas handles that scripts use;
// nothing without tables. The view keeps no index: its valid record is found by the pointer.
void register_canvas_handle(paint::CanvasView* view);
void invalidate_canvas_handle(paint::CanvasView* view);
// The index of the view's valid record; -1 when it has none.
int canvas_handle_of(const paint::CanvasView* view);
// The canvas view of a handle; null outside the table or for a destroyed view.
paint::CanvasView* get_canvas_by_handle(int index);
