#pragma once
// The program's state as the panels ask for it: small wrappers over the host operations, each
// answering a default when the program does not offer the operation or the call fails.
#include <memory>
#include <string>
#include <vector>

#include "plugin_api/kv_devu_api.h"

namespace kvdevu {

class LBitmap;
class LGraphics;

// The application data folder as the program writes it (with "\"); empty without the operation.
std::string app_data_dir();
// The data folder + "/icon/" + the command's icon file; empty for commands without an icon.
std::string command_icon_path(int command_id);
int picture_layer_count(int picture_id);
bool is_picture_valid(int picture_id);
// The layer's record; false, with the record zeroed, when the program cannot give it.
bool layer_info(int layer_id, KvLayerInfo* out);
bool is_layer_valid(int layer_id);
// The picture a layer belongs to, its folder, a picture's active layer and channel: -1 for none
// and without the operation.
int layer_picture(int layer_id);
int parent_folder(int layer_id);
int picture_active_layer(int picture_id);
int picture_active_channel(int picture_id);
// A property bit of the layer (the default without the operation), and setting one.
int layer_property(int layer_id, int property_bit, int default_value);
void set_layer_property(int layer_id, int property_bit, int value);
// The program's active picture; -1 without the operation.
int active_picture();
// Makes the layer the active layer of its picture.
void select_layer(int layer_id);
std::string layer_name(int layer_id);
bool layer_visible(int layer_id);
bool layer_has_mask(int layer_id);
bool is_open_folder(int layer_id);
bool is_closed_folder(int layer_id);
bool is_folder(int layer_id);
// The layer's section kind (0 layer, 1 open folder, 2 closed folder, 3 end marker); -1 when the
// program cannot tell.
int layer_section_kind(int layer_id);
// "?" without the operation.
std::string blend_mode_name(int mode, int blend_code);
// The folder's direct children (no end markers), from the top of the flat list down.
std::vector<int> child_layers(int folder_layer_id);

// The program's bottom-up blue-green-red rows as a top-down RGBA bitmap; the reusable bitmap is
// kept when its size matches. Empty for null bits, a record that cannot describe a preview
// (rows shorter than their pixels, more than 64 Mpixels) or when no bitmap can be made.
std::shared_ptr<LBitmap> image_from_pixels(LGraphics* g, const KvPixelDesc& desc, std::shared_ptr<LBitmap> reusable);
std::shared_ptr<LBitmap> layer_thumbnail(LGraphics* g, int layer_id, std::shared_ptr<LBitmap> reusable);
std::shared_ptr<LBitmap> layer_mask_thumbnail(LGraphics* g, int layer_id, std::shared_ptr<LBitmap> reusable);

// The layer panel's settings.
constexpr const char* layer_panel_scale_key = "kv_devu_layer_panel_scale";
constexpr const char* layer_thumbnail_size_key = "kv_devu_layer_thumbnail_size";
// The layer panel's scale as a fraction (1 for 100 %).
float layer_panel_scale();

// Small guarded calls the panels share. A missing operation gives the default.
int host_app_state(int type, int default_value);
int host_config_int(const char* key, int default_value);
void host_set_config_int(const char* key, int value);
void host_run_command(int command_id);
// {enabled, checked}; {0, 0} without the operation.
void host_command_state(int command_id, int out[2]);
void host_color_slot_op(int op, int value);
// The slot's colour; black without the operation.
void host_color_rgb(int slot, uint8_t out[3]);
// The active colour slot (0 without the operation).
int active_color_slot();
// Hides the program's popup windows and closes the library's popups, when popups exist.
void close_popups();

}  // namespace kvdevu
