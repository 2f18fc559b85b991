#pragma once
// The program as the panels reach it: small wrappers over the host operations, each answering a
// default (or doing nothing) when the program does not offer the operation or the call fails.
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
// The layer at a flat-list index of the picture (0 at the bottom); -1 without the operation.
int layer_at(int picture_id, int index);
// The picture's colour mode; 1 without the operation.
int picture_mode(int picture_id);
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
void set_active_channel(int picture_id, int channel_id);
// Opens the program's name editor for the layer.
void edit_layer_name(int layer_id);
// Moves the layer just above or below the target in the flat list.
void move_layer_before(int layer_id, int target_layer_id);
void move_layer_after(int layer_id, int target_layer_id);
// The folder's end marker; -1 without the operation.
int folder_end(int folder_layer_id);
// The layer's opaque pixels as the selection (added to it when `add` is 1), taken out of it, and
// the mask as the selection in a mode (0 replace, 1 add, 2 subtract).
void select_layer_alpha(int picture_id, int layer_id, int add);
void subtract_layer_alpha(int picture_id, int layer_id);
void layer_mask_to_selection(int layer_id, int mode);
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
// The number of blend modes of a colour mode (1 without the operation) and the code of each
// (0 without the operation).
int blend_mode_count(int mode);
int blend_mode_key(int mode, int index);
// The layers and folders whose folder is `parent` (-1: the picture's top level), from the top of
// the flat list down, without end markers.
std::vector<int> layers_under(int picture_id, int parent);
// The folder's direct children; empty for a layer the program does not know.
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
