#pragma once
// The binary interface between the program and the plug-in library kv_devu_qt: one block of
// memory that the program owns (KvDevuApi) with the plug-in's entry points and the program's
// two operation tables, and the small records that cross in either direction. Both sides are
// built against this header; every offset and size is pinned below, because the two sides are
// separate binaries.
//
// Rules both sides keep: every slot is a plain function pointer and a null slot means the
// operation is not offered (callers test it and fall back to a default); text is 8-bit code page
// 932, zero-terminated, fixed fields of 512 chars holding at most 511; pictures, layers and
// channels cross as handle ids (-1 none); commands as ids relative to 0x8000. Everything is
// called on the program's GUI thread.
//
// scripts/check-layering keeps the plug-in to its own folders, plugin_api/ and platform/, and the
// program away from the plug-in's folders, so everything that crosses is declared here.
#include <cstddef>
#include <cstdint>

#include "platform/win32_types.h"

class ID2D1Factory;
class IDWriteFactory;
class IWICImagingFactory;

struct KvpWindowBinding;

// The interface version that kv_devu_get_api_version reports and the program requires.
constexpr int kv_devu_api_version = 1;

// The graphics factories, one record shared by every loaded library: the program zeroes it, the
// first library that draws creates the three factories into it and later libraries only use them.
struct KvDevuFactories {
    ID2D1Factory* d2d_factory;
    IDWriteFactory* dwrite_factory;
    IWICImagingFactory* wic_factory;
};

// What on_idle receives: the end of the idle step's time budget (timeGetTime milliseconds,
// sign-extended) and a flag the plug-in copies into its idle event.
struct KvDevuIdleRecord {
    int64_t deadline_ms;
    int flag;
    int padding;
};

// A panel as the plug-in describes it to the program's dock.
struct KvDevuPanelDesc {
    int dock_areas;  // 1 left, 2 right, 4 top, 8 bottom
    int takes_focus;
    char id[512];
    char title_en[512];
    char title_local[512];
};

struct KvLayerInfo {
    char name[512];
    int section_kind;  // 0 plain layer, 1 open folder, 2 closed folder, 3 folder end marker
    int opacity;       // 0 to 255
    int visible;
    int has_mask;
    int pixel_kind;  // 0 colour, 1 one-bit, 2 eight-bit
    int vector_layer;
};

struct KvPictureInfo {
    char name[512];
    int layer_count;  // entries of the flat layer list, folder headers and end markers included
};

// A 24-bit bitmap the program keeps: rows bottom-up, blue, green, red, stride a multiple of 4.
struct KvPixelDesc {
    uint8_t* bits;
    int width;
    int height;
    int stride;
    int padding;
};

struct KvHsvColor {
    int h;  // 0 to 359
    int s;  // 0 to 255
    int v;  // 0 to 255
};

struct KvBrushParamInfo {
    uint8_t reserved[8];
    double min;
    double max;
    char name_en[512];
    char name_ja[512];
};

struct KvNewPictureDesc {
    const char* folder;
    const char* name;
    double resolution_dpi;
};

// The plug-in's entry points, written by kv_devu_init.
struct KvDevuEntry {
    int (*panel_count)();
    int (*get_panel_info)(int panel_index, KvDevuPanelDesc* out);  // non-zero when out was filled
    void (*bind_window)(KvpWindowBinding* record, int panel_index);
    void (*on_brush_param_changed)(void* brush, int parameter_id);
    void (*on_color_state_changed)(int kind);  // 0 all, 1 active slot, 2 transparent mode, 3 mask grey
    void (*on_color_changed)(int color_slot);
    void (*on_idle)(const KvDevuIdleRecord* idle);
    void (*reserved7)(int);
    void (*reserved8)(int);
    void (*reserved9)(int);
    void (*reserved10)(int);
    void (*reserved11)(int);
    void (*on_active_picture_changed)(int picture_id);
    void (*on_active_layer_changed)(int new_layer_id, int old_layer_id);
    void (*on_active_channel_changed)(int new_channel_id, int old_channel_id);
    void (*on_folder_state_changed)(int folder_layer_id);
    void (*on_layer_added)(int picture_id);
    void (*on_layer_removed)(int picture_id);
    void (*on_layer_moved)(int picture_id);
    void (*on_preview_updated)(int layer_id, int kind);  // 0 layer, 1 layer mask
    // property_bit: 1 visible, 2 opacity, 4 blend mode, 8 clipping, 16 name or pixel kind,
    // 32 transparency protection, 64 folder open state.
    void (*on_layer_property_changed)(int layer_id, int property_bit);
    void (*on_app_state_changed)(int state);  // 4 layer-mask edit mode
};

// The program's operations for the plug-in.
struct KvHostOps {
    void (*set_config_int)(const char* key, int value);
    int (*get_config_int)(const char* key, int default_value);
    void (*run_command)(int command_id);
    void (*get_command_state)(int command_id, int out[2]);  // enabled, checked
    void (*set_color_rgb)(int color_slot, const uint8_t rgb[3]);
    uint8_t* (*get_color_rgb)(uint8_t out[3], int color_slot);
    void (*set_color_hsv)(int color_slot, const KvHsvColor* hsv);
    KvHsvColor* (*get_color_hsv)(KvHsvColor* out, int color_slot);
    void (*color_slot_op)(int op, int value);
    int (*get_app_state)(int type, int default_value);
    void (*get_app_string)(int type, char* dst, int dst_size);
    void (*get_brush_param_info)(int parameter_id, KvBrushParamInfo* out);
    void (*set_brush_param)(int parameter_id, double value);
    double (*get_brush_param)(int parameter_id, double default_value);
    int (*new_picture)(int width, int height, const KvNewPictureDesc* desc);
    int (*open_picture)(const char* path);
    void (*activate_picture)(int picture_id);
    int (*is_picture_valid)(int picture_id);
    int (*is_layer_valid)(int layer_id);
    int (*get_picture_info)(int picture_id, KvPictureInfo* out);
    int (*get_layer_info)(int layer_id, KvLayerInfo* out);
    int (*get_layer_at)(int picture_id, int index);
    int (*get_active_layer)(int picture_id);
    void (*set_active_layer)(int picture_id, int layer_id);
    int (*get_active_channel)(int picture_id);
    void (*set_active_channel)(int picture_id, int channel_id);
    int (*get_picture_int)(int picture_id, int type);
    int (*get_picture_mode)(int picture_id);
    int (*get_tile_version)(int picture_id, int column, int row);
    int (*get_tile_state)(int picture_id, int column, int row);
    int (*get_layer_picture)(int layer_id);
    int (*get_layer_property)(int layer_id, int property_bit);
    void (*set_layer_property)(int layer_id, int property_bit, int value);
    void (*edit_layer_name)(int layer_id);
    int (*blend_mode_count)(int mode);
    int (*blend_mode_key)(int mode, int index);
    void (*get_blend_mode_name)(int mode, int blend_key, char* dst, int dst_size);
    void (*select_layer_alpha)(int picture_id, int layer_id, int add);
    void (*subtract_layer_alpha)(int picture_id, int layer_id);
    void (*get_picture_image)(int picture_id, int type, KvPixelDesc* out);
    void (*get_layer_image)(int layer_id, KvPixelDesc* out);
    void (*get_layer_mask_image)(int layer_id, KvPixelDesc* out);
    void (*move_layer_before)(int layer_id, int target_layer_id);
    void (*move_layer_after)(int layer_id, int target_layer_id);
    int (*get_folder_end)(int folder_layer_id);
    int (*get_parent_folder)(int layer_id);
    void (*mask_to_selection)(int layer_id, int mode);
    const uint8_t* (*get_layer_tile)(int layer_id, int column, int row, uint8_t* scratch);
};

// The program's window services.
struct KvHostUiOps {
    // Creates a popup window, whose binding reaches the plug-in (panel index -2) before it returns.
    void* (*create_popup_window)(void* host_context);
    void (*hide_popups)();
    HWND (*get_main_window)();  // null when there is no main window
};

// The block, one per loaded library, owned by the program for the life of the process.
struct KvDevuApi {
    KvDevuEntry entries;        // filled by the plug-in
    KvHostOps host_op_table;    // filled by the program
    KvHostUiOps host_ui_op_table;
    void* host_context;         // handed back to create_popup_window
    KvDevuFactories* factories;
    KvDevuEntry* self;          // = &entries
    KvHostOps* host_ops;        // = &host_op_table
    KvHostUiOps* host_ui_ops;   // = &host_ui_op_table
};

struct KvpMouseRecord {
    float x;  // window client coordinates
    float y;
    uint8_t reserved[8];
    KvpWindowBinding* binding;
};

struct KvpWheelRecord {
    float x;  // client coordinates, truncated
    float y;
    float delta;  // eighths of a degree, 120 a notch, positive away from the user
    uint8_t reserved[4];
    KvpWindowBinding* binding;
};

struct KvpKeyRecord {
    int qt_key;
    int native_virtual_key;
    KvpWindowBinding* binding;
};

// Refilled for every paint event. The program always paints in native mode (1): the plug-in
// draws into window itself and the five painter functions and the painter are null.
struct KvpPaintRecord {
    void (*draw_text)(KvpPaintRecord* rec, const char* text, int length, const float rect[4], const float rgba[4],
                      int align);
    void (*fill_rect)(KvpPaintRecord* rec, const float rect[4], const float rgba[4]);
    void (*draw_rect)(KvpPaintRecord* rec, const float rect[4], const float rgba[4]);
    void (*push_clip)(KvpPaintRecord* rec, const float pos[2], const float size[2]);
    void (*pop_clip)(KvpPaintRecord* rec);
    void* painter;
    HWND window;
    float dirty_rect[4];  // x, y, width, height (native mode only)
    KvpWindowBinding* binding;
    int mode;  // 1 native, 0 painter
    int padding;
    uint8_t reserved1[8];
    uint8_t reserved2[8];
};

// One per native window the program makes for the plug-in (a panel's root widget or a popup).
// The plug-in writes its callbacks in bind_window; the program writes its functions,
// panel_index and host_widget before that.
struct KvpWindowBinding {
    void (*create_root)(KvpWindowBinding* record);
    void* reserved1;
    void (*on_window_destroyed)(KvpWindowBinding* record);
    void* reserved3;
    void (*on_left_down)(const KvpMouseRecord* rec);
    void (*on_left_up)(const KvpMouseRecord* rec);
    void (*on_right_down)(const KvpMouseRecord* rec);
    void (*on_right_up)(const KvpMouseRecord* rec);
    void (*on_middle_down)(const KvpMouseRecord* rec);
    void (*on_middle_up)(const KvpMouseRecord* rec);
    void (*on_mouse_move)(const KvpMouseRecord* rec);
    void* reserved11;
    void (*on_mouse_enter)(KvpWindowBinding* record);
    void (*on_mouse_leave)(KvpWindowBinding* record);
    void (*on_wheel)(const KvpWheelRecord* rec);
    void (*on_key_down)(const KvpKeyRecord* rec);
    void (*on_key_up)(const KvpKeyRecord* rec);
    void (*on_paint)(KvpPaintRecord* rec);
    void (*on_resize)(KvpWindowBinding* record, float width, float height);
    void (*on_popup_closed)(KvpWindowBinding* record);
    // The program's side.
    void (*update_rect)(KvpWindowBinding* record, float x, float y, float width, float height);
    void (*show_popup_at)(KvpWindowBinding* record, float x, float y, float width, float height);
    int (*client_to_screen)(KvpWindowBinding* record, float out[2]);  // non-zero on success
    int (*window_origin)(KvpWindowBinding* record, float out[2]);
    void (*set_focus)(KvpWindowBinding* record);
    int (*has_focus)(KvpWindowBinding* record);
    int panel_index;  // 0 to count - 1, or -2 for a popup window
    int padding;
    void* root_control;  // the plug-in's root control of this window
    void* host_widget;   // the program's window object
};

// The plug-in library's two exports, looked up by name.
extern "C" {
typedef int (*kv_devu_get_api_version_fn)();
typedef void (*kv_devu_init_fn)(KvDevuApi* block);
}

// The layout both binaries rely on (x86-64).
static_assert(sizeof(void*) == 8, "the interface block is laid out for 64-bit pointers");
static_assert(sizeof(KvDevuEntry) == 176 && offsetof(KvDevuEntry, on_idle) == 0x30 &&
              offsetof(KvDevuEntry, on_active_picture_changed) == 0x60 &&
              offsetof(KvDevuEntry, on_app_state_changed) == 0xA8);
static_assert(sizeof(KvHostOps) == 384 && offsetof(KvHostOps, get_app_state) == 0x48 &&
              offsetof(KvHostOps, new_picture) == 0x70 && offsetof(KvHostOps, get_layer_picture) == 0xF0 &&
              offsetof(KvHostOps, get_layer_tile) == 0x178);
static_assert(sizeof(KvHostUiOps) == 24 && offsetof(KvHostUiOps, get_main_window) == 0x10);
static_assert(sizeof(KvDevuApi) == 624 && offsetof(KvDevuApi, entries) == 0 && offsetof(KvDevuApi, host_op_table) == 0xB0 &&
              offsetof(KvDevuApi, host_ui_op_table) == 0x230 && offsetof(KvDevuApi, host_context) == 0x248 &&
              offsetof(KvDevuApi, factories) == 0x250 && offsetof(KvDevuApi, self) == 0x258 &&
              offsetof(KvDevuApi, host_ops) == 0x260 && offsetof(KvDevuApi, host_ui_ops) == 0x268);
static_assert(sizeof(KvDevuFactories) == 24 && offsetof(KvDevuFactories, dwrite_factory) == 8 &&
              offsetof(KvDevuFactories, wic_factory) == 16);
static_assert(sizeof(KvpWindowBinding) == 232 && offsetof(KvpWindowBinding, on_window_destroyed) == 0x10 &&
              offsetof(KvpWindowBinding, on_left_down) == 0x20 && offsetof(KvpWindowBinding, on_mouse_move) == 0x50 &&
              offsetof(KvpWindowBinding, on_mouse_enter) == 0x60 && offsetof(KvpWindowBinding, on_wheel) == 0x70 &&
              offsetof(KvpWindowBinding, on_paint) == 0x88 && offsetof(KvpWindowBinding, on_popup_closed) == 0x98 &&
              offsetof(KvpWindowBinding, update_rect) == 0xA0 && offsetof(KvpWindowBinding, show_popup_at) == 0xA8 &&
              offsetof(KvpWindowBinding, client_to_screen) == 0xB0 && offsetof(KvpWindowBinding, window_origin) == 0xB8 &&
              offsetof(KvpWindowBinding, set_focus) == 0xC0 && offsetof(KvpWindowBinding, has_focus) == 0xC8 &&
              offsetof(KvpWindowBinding, panel_index) == 0xD0 && offsetof(KvpWindowBinding, root_control) == 0xD8 &&
              offsetof(KvpWindowBinding, host_widget) == 0xE0);
static_assert(sizeof(KvpMouseRecord) == 24 && offsetof(KvpMouseRecord, binding) == 16);
static_assert(sizeof(KvpWheelRecord) == 24 && offsetof(KvpWheelRecord, delta) == 8 && offsetof(KvpWheelRecord, binding) == 16);
static_assert(sizeof(KvpKeyRecord) == 16 && offsetof(KvpKeyRecord, native_virtual_key) == 4 &&
              offsetof(KvpKeyRecord, binding) == 8);
static_assert(sizeof(KvpPaintRecord) == 104 && offsetof(KvpPaintRecord, pop_clip) == 32 &&
              offsetof(KvpPaintRecord, painter) == 40 && offsetof(KvpPaintRecord, window) == 48 &&
              offsetof(KvpPaintRecord, dirty_rect) == 56 && offsetof(KvpPaintRecord, binding) == 72 &&
              offsetof(KvpPaintRecord, mode) == 80 && offsetof(KvpPaintRecord, reserved1) == 88 &&
              offsetof(KvpPaintRecord, reserved2) == 96);
static_assert(sizeof(KvDevuIdleRecord) == 16 && offsetof(KvDevuIdleRecord, flag) == 8);
static_assert(sizeof(KvDevuPanelDesc) == 1544 && offsetof(KvDevuPanelDesc, id) == 8 &&
              offsetof(KvDevuPanelDesc, title_en) == 520 && offsetof(KvDevuPanelDesc, title_local) == 1032);
static_assert(sizeof(KvLayerInfo) == 536 && offsetof(KvLayerInfo, section_kind) == 512 &&
              offsetof(KvLayerInfo, opacity) == 516 && offsetof(KvLayerInfo, visible) == 520 &&
              offsetof(KvLayerInfo, has_mask) == 524 && offsetof(KvLayerInfo, pixel_kind) == 528 &&
              offsetof(KvLayerInfo, vector_layer) == 532);
static_assert(sizeof(KvPictureInfo) == 516 && offsetof(KvPictureInfo, layer_count) == 512);
static_assert(sizeof(KvPixelDesc) == 24 && offsetof(KvPixelDesc, width) == 8 && offsetof(KvPixelDesc, height) == 12 &&
              offsetof(KvPixelDesc, stride) == 16);
static_assert(sizeof(KvHsvColor) == 12 && offsetof(KvHsvColor, s) == 4 && offsetof(KvHsvColor, v) == 8);
static_assert(sizeof(KvBrushParamInfo) == 1048 && offsetof(KvBrushParamInfo, min) == 8 &&
              offsetof(KvBrushParamInfo, max) == 16 && offsetof(KvBrushParamInfo, name_en) == 24 &&
              offsetof(KvBrushParamInfo, name_ja) == 536);
static_assert(sizeof(KvNewPictureDesc) == 24 && offsetof(KvNewPictureDesc, name) == 8 &&
              offsetof(KvNewPictureDesc, resolution_dpi) == 16);
// Every slot of KvDevuEntry in its place (22 slots).
static_assert(sizeof(KvDevuEntry) == 176 &&
              offsetof(KvDevuEntry, panel_count) == 0x0 &&
              offsetof(KvDevuEntry, get_panel_info) == 0x8 &&
              offsetof(KvDevuEntry, bind_window) == 0x10 &&
              offsetof(KvDevuEntry, on_brush_param_changed) == 0x18 &&
              offsetof(KvDevuEntry, on_color_state_changed) == 0x20 &&
              offsetof(KvDevuEntry, on_color_changed) == 0x28 &&
              offsetof(KvDevuEntry, on_idle) == 0x30 &&
              offsetof(KvDevuEntry, reserved7) == 0x38 &&
              offsetof(KvDevuEntry, reserved8) == 0x40 &&
              offsetof(KvDevuEntry, reserved9) == 0x48 &&
              offsetof(KvDevuEntry, reserved10) == 0x50 &&
              offsetof(KvDevuEntry, reserved11) == 0x58 &&
              offsetof(KvDevuEntry, on_active_picture_changed) == 0x60 &&
              offsetof(KvDevuEntry, on_active_layer_changed) == 0x68 &&
              offsetof(KvDevuEntry, on_active_channel_changed) == 0x70 &&
              offsetof(KvDevuEntry, on_folder_state_changed) == 0x78 &&
              offsetof(KvDevuEntry, on_layer_added) == 0x80 &&
              offsetof(KvDevuEntry, on_layer_removed) == 0x88 &&
              offsetof(KvDevuEntry, on_layer_moved) == 0x90 &&
              offsetof(KvDevuEntry, on_preview_updated) == 0x98 &&
              offsetof(KvDevuEntry, on_layer_property_changed) == 0xA0 &&
              offsetof(KvDevuEntry, on_app_state_changed) == 0xA8);
// Every slot of KvHostOps in its place (48 slots).
static_assert(sizeof(KvHostOps) == 384 &&
              offsetof(KvHostOps, set_config_int) == 0x0 &&
              offsetof(KvHostOps, get_config_int) == 0x8 &&
              offsetof(KvHostOps, run_command) == 0x10 &&
              offsetof(KvHostOps, get_command_state) == 0x18 &&
              offsetof(KvHostOps, set_color_rgb) == 0x20 &&
              offsetof(KvHostOps, get_color_rgb) == 0x28 &&
              offsetof(KvHostOps, set_color_hsv) == 0x30 &&
              offsetof(KvHostOps, get_color_hsv) == 0x38 &&
              offsetof(KvHostOps, color_slot_op) == 0x40 &&
              offsetof(KvHostOps, get_app_state) == 0x48 &&
              offsetof(KvHostOps, get_app_string) == 0x50 &&
              offsetof(KvHostOps, get_brush_param_info) == 0x58 &&
              offsetof(KvHostOps, set_brush_param) == 0x60 &&
              offsetof(KvHostOps, get_brush_param) == 0x68 &&
              offsetof(KvHostOps, new_picture) == 0x70 &&
              offsetof(KvHostOps, open_picture) == 0x78 &&
              offsetof(KvHostOps, activate_picture) == 0x80 &&
              offsetof(KvHostOps, is_picture_valid) == 0x88 &&
              offsetof(KvHostOps, is_layer_valid) == 0x90 &&
              offsetof(KvHostOps, get_picture_info) == 0x98 &&
              offsetof(KvHostOps, get_layer_info) == 0xA0 &&
              offsetof(KvHostOps, get_layer_at) == 0xA8 &&
              offsetof(KvHostOps, get_active_layer) == 0xB0 &&
              offsetof(KvHostOps, set_active_layer) == 0xB8 &&
              offsetof(KvHostOps, get_active_channel) == 0xC0 &&
              offsetof(KvHostOps, set_active_channel) == 0xC8 &&
              offsetof(KvHostOps, get_picture_int) == 0xD0 &&
              offsetof(KvHostOps, get_picture_mode) == 0xD8 &&
              offsetof(KvHostOps, get_tile_version) == 0xE0 &&
              offsetof(KvHostOps, get_tile_state) == 0xE8 &&
              offsetof(KvHostOps, get_layer_picture) == 0xF0 &&
              offsetof(KvHostOps, get_layer_property) == 0xF8 &&
              offsetof(KvHostOps, set_layer_property) == 0x100 &&
              offsetof(KvHostOps, edit_layer_name) == 0x108 &&
              offsetof(KvHostOps, blend_mode_count) == 0x110 &&
              offsetof(KvHostOps, blend_mode_key) == 0x118 &&
              offsetof(KvHostOps, get_blend_mode_name) == 0x120 &&
              offsetof(KvHostOps, select_layer_alpha) == 0x128 &&
              offsetof(KvHostOps, subtract_layer_alpha) == 0x130 &&
              offsetof(KvHostOps, get_picture_image) == 0x138 &&
              offsetof(KvHostOps, get_layer_image) == 0x140 &&
              offsetof(KvHostOps, get_layer_mask_image) == 0x148 &&
              offsetof(KvHostOps, move_layer_before) == 0x150 &&
              offsetof(KvHostOps, move_layer_after) == 0x158 &&
              offsetof(KvHostOps, get_folder_end) == 0x160 &&
              offsetof(KvHostOps, get_parent_folder) == 0x168 &&
              offsetof(KvHostOps, mask_to_selection) == 0x170 &&
              offsetof(KvHostOps, get_layer_tile) == 0x178);
// Every slot of the binding record, the reserved ones included.
static_assert(offsetof(KvpWindowBinding, create_root) == 0x0 &&
              offsetof(KvpWindowBinding, reserved1) == 0x8 &&
              offsetof(KvpWindowBinding, on_window_destroyed) == 0x10 &&
              offsetof(KvpWindowBinding, reserved3) == 0x18 &&
              offsetof(KvpWindowBinding, on_left_down) == 0x20 &&
              offsetof(KvpWindowBinding, on_left_up) == 0x28 &&
              offsetof(KvpWindowBinding, on_right_down) == 0x30 &&
              offsetof(KvpWindowBinding, on_right_up) == 0x38 &&
              offsetof(KvpWindowBinding, on_middle_down) == 0x40 &&
              offsetof(KvpWindowBinding, on_middle_up) == 0x48 &&
              offsetof(KvpWindowBinding, on_mouse_move) == 0x50 &&
              offsetof(KvpWindowBinding, reserved11) == 0x58 &&
              offsetof(KvpWindowBinding, on_mouse_enter) == 0x60 &&
              offsetof(KvpWindowBinding, on_mouse_leave) == 0x68 &&
              offsetof(KvpWindowBinding, on_wheel) == 0x70 &&
              offsetof(KvpWindowBinding, on_key_down) == 0x78 &&
              offsetof(KvpWindowBinding, on_key_up) == 0x80 &&
              offsetof(KvpWindowBinding, on_paint) == 0x88 &&
              offsetof(KvpWindowBinding, on_resize) == 0x90 &&
              offsetof(KvpWindowBinding, on_popup_closed) == 0x98 &&
              offsetof(KvpWindowBinding, update_rect) == 0xA0 &&
              offsetof(KvpWindowBinding, show_popup_at) == 0xA8 &&
              offsetof(KvpWindowBinding, client_to_screen) == 0xB0 &&
              offsetof(KvpWindowBinding, window_origin) == 0xB8 &&
              offsetof(KvpWindowBinding, set_focus) == 0xC0 &&
              offsetof(KvpWindowBinding, has_focus) == 0xC8);
static_assert(offsetof(KvHostUiOps, create_popup_window) == 0 && offsetof(KvHostUiOps, hide_popups) == 8 && offsetof(KvHostUiOps, get_main_window) == 16);
static_assert(offsetof(KvPictureInfo, name) == 0 && offsetof(KvLayerInfo, name) == 0 && offsetof(KvPixelDesc, bits) == 0 &&
              offsetof(KvpMouseRecord, y) == 4 && offsetof(KvpMouseRecord, reserved) == 8 && offsetof(KvpWheelRecord, y) == 4 &&
              offsetof(KvpWheelRecord, reserved) == 12 && offsetof(KvpPaintRecord, fill_rect) == 8 &&
              offsetof(KvpPaintRecord, draw_rect) == 16 && offsetof(KvpPaintRecord, push_clip) == 24 &&
              offsetof(KvDevuPanelDesc, takes_focus) == 4 && offsetof(KvBrushParamInfo, reserved) == 0 &&
              offsetof(KvNewPictureDesc, folder) == 0 && offsetof(KvDevuIdleRecord, deadline_ms) == 0);
