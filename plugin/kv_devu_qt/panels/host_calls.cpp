/*
 * Wraps the program's table of operations in plain functions. Each wrapper fetches its slot
 * through op, tests it for null and either calls it or falls back to a fixed answer, so panels can
 * call without checking first. Layer questions such as name, visibility and section kind all go
 * through layer_info, and the folder listings are built from those answers. Thumbnails take a
 * longer path: the program fills a pixel record, image_from_pixels checks and converts it, and a
 * bitmap receives the rows.
 */
#include "kv_devu_qt/panels/host_calls.h"

#include <cstring>

#include "kv_devu_qt/panels/preview_pixels.h"
#include "kv_devu_qt/toolkit/host_tables.h"
#include "kv_devu_qt/toolkit/lgraphics.h"
#include "kv_devu_qt/toolkit/popup_manager.h"

namespace kvdevu {

namespace {

// Previews are thumbnails; anything larger than this is not one.
constexpr uint64_t max_preview_pixels = uint64_t(1) << 26;
// The conversion buffer kept between previews: enough for 1024 x 1024.
constexpr size_t kept_buffer_bytes = size_t(1) << 22;

struct IconEntry {
    int command_id;
    const char* file;
};

constexpr IconEntry icon_table[] = {
    {1281, "new_layer.bmp"},          {1283, "del_layer.bmp"},           {1290, "cmd/clear_layer.png"},
    {1337, "new_folder.bmp"},         {1363, "cmd/layer_move_up.png"}, {1364, "cmd/layer_move_down.png"},
};

// The operation's slot when the table and the slot are there, else null.
template <class Fn>
Fn op(Fn KvHostOps::*slot) {
    // The table is asked for on every call and not cached here. An empty slot comes back as null
    // too, so callers need one test for a missing table and a missing operation.
    KvHostOps* ops = host_ops();
    return ops ? ops->*slot : nullptr;
}

// The length is bounded by the array, so text that fills all 512 bytes without a terminator still
// ends at the buffer's edge.
std::string text_of(const char (&buffer)[512]) { return std::string(buffer, strnlen(buffer, sizeof buffer)); }

}  // namespace

std::string app_data_dir() {
    auto get = op(&KvHostOps::get_app_string);
    if (!get) return {};
    // Zeroed first, so an operation that writes nothing yields an empty string.
    char buffer[512] = {};
    get(3, buffer, sizeof buffer);
    return text_of(buffer);
}

std::string command_icon_path(int command_id) {
    // File names in the table are relative to the icon folder and may include a subfolder: 1290
    // gives the data folder followed by "/icon/cmd/clear_layer.png".
    for (const IconEntry& e : icon_table)
        if (e.command_id == command_id) return app_data_dir() + "/icon/" + e.file;
    return {};
}

int picture_layer_count(int picture_id) {
    auto get = op(&KvHostOps::get_picture_info);
    KvPictureInfo info{};
    // A failed call counts as no layers, so loops over the count simply do not run.
    return get && get(picture_id, &info) != 0 ? info.layer_count : 0;
}

bool is_picture_valid(int picture_id) {
    auto valid = op(&KvHostOps::is_picture_valid);
    return valid && valid(picture_id) != 0;
}

int layer_at(int picture_id, int index) {
    auto get = op(&KvHostOps::get_layer_at);
    return get ? get(picture_id, index) : -1;
}

int picture_mode(int picture_id) {
    auto get = op(&KvHostOps::get_picture_mode);
    return get ? get(picture_id) : 1;
}

bool layer_info(int layer_id, KvLayerInfo* out) {
    // Cleared before the slot is looked up, so the caller reads zeros even when there is no
    // operation to fill the record.
    std::memset(out, 0, sizeof *out);
    auto get = op(&KvHostOps::get_layer_info);
    return get && get(layer_id, out) != 0;
}

bool is_layer_valid(int layer_id) {
    auto valid = op(&KvHostOps::is_layer_valid);
    return valid && valid(layer_id) != 0;
}

int layer_picture(int layer_id) {
    auto get = op(&KvHostOps::get_layer_picture);
    return get ? get(layer_id) : -1;
}

int parent_folder(int layer_id) {
    auto get = op(&KvHostOps::get_parent_folder);
    return get ? get(layer_id) : -1;
}

int picture_active_layer(int picture_id) {
    auto get = op(&KvHostOps::get_active_layer);
    return get ? get(picture_id) : -1;
}

int picture_active_channel(int picture_id) {
    auto get = op(&KvHostOps::get_active_channel);
    return get ? get(picture_id) : -1;
}

int layer_property(int layer_id, int property_bit, int default_value) {
    auto get = op(&KvHostOps::get_layer_property);
    return get ? get(layer_id, property_bit) : default_value;
}

void set_layer_property(int layer_id, int property_bit, int value) {
    if (auto set = op(&KvHostOps::set_layer_property)) set(layer_id, property_bit, value);
}

int active_picture() {
    auto get = op(&KvHostOps::get_app_state);
    return get ? get(5, 0) : -1;
}

void select_layer(int layer_id) {
    // The operation wants the picture as well as the layer, so the picture is looked up from the
    // layer first.
    if (auto set = op(&KvHostOps::set_active_layer)) set(layer_picture(layer_id), layer_id);
}

void set_active_channel(int picture_id, int channel_id) {
    if (auto set = op(&KvHostOps::set_active_channel)) set(picture_id, channel_id);
}

void edit_layer_name(int layer_id) {
    if (auto edit = op(&KvHostOps::edit_layer_name)) edit(layer_id);
}

void move_layer_before(int layer_id, int target_layer_id) {
    if (auto move = op(&KvHostOps::move_layer_before)) move(layer_id, target_layer_id);
}

void move_layer_after(int layer_id, int target_layer_id) {
    if (auto move = op(&KvHostOps::move_layer_after)) move(layer_id, target_layer_id);
}

int folder_end(int folder_layer_id) {
    auto get = op(&KvHostOps::get_folder_end);
    return get ? get(folder_layer_id) : -1;
}

void select_layer_alpha(int picture_id, int layer_id, int add) {
    if (auto select = op(&KvHostOps::select_layer_alpha)) select(picture_id, layer_id, add);
}

void subtract_layer_alpha(int picture_id, int layer_id) {
    if (auto subtract = op(&KvHostOps::subtract_layer_alpha)) subtract(picture_id, layer_id);
}

void layer_mask_to_selection(int layer_id, int mode) {
    if (auto to_selection = op(&KvHostOps::mask_to_selection)) to_selection(layer_id, mode);
}

std::string layer_name(int layer_id) {
    // Needs no initializer, since layer_info clears the record before anything reads it.
    KvLayerInfo info;
    return layer_info(layer_id, &info) ? text_of(info.name) : std::string();
}

bool layer_visible(int layer_id) {
    KvLayerInfo info;
    return layer_info(layer_id, &info) && info.visible != 0;
}

bool layer_has_mask(int layer_id) {
    KvLayerInfo info;
    return layer_info(layer_id, &info) && info.has_mask != 0;
}

int layer_section_kind(int layer_id) {
    KvLayerInfo info;
    // -1 keeps a failed lookup apart from 0, which is an ordinary layer.
    return layer_info(layer_id, &info) ? info.section_kind : -1;
}

bool is_open_folder(int layer_id) { return layer_section_kind(layer_id) == 1; }

bool is_closed_folder(int layer_id) { return layer_section_kind(layer_id) == 2; }

bool is_folder(int layer_id) {
    // Read once and compared twice, because each call fetches the whole layer record again.
    const int kind = layer_section_kind(layer_id);
    return kind == 1 || kind == 2;
}

std::string blend_mode_name(int mode, int blend_code) {
    auto get = op(&KvHostOps::get_blend_mode_name);
    if (!get) return "?";
    char buffer[512] = {};
    get(mode, blend_code, buffer, sizeof buffer);
    return text_of(buffer);
}

int blend_mode_count(int mode) {
    auto count = op(&KvHostOps::blend_mode_count);
    // With 1 here, 0 from blend_mode_key and "?" from blend_mode_name, a list of modes still has
    // one entry when the operations are missing.
    return count ? count(mode) : 1;
}

int blend_mode_key(int mode, int index) {
    auto key = op(&KvHostOps::blend_mode_key);
    return key ? key(mode, index) : 0;
}

std::vector<int> layers_under(int picture_id, int parent) {
    std::vector<int> layers;
    // Index 0 is the bottom, so counting down gives top-first order: five layers are visited as 4,
    // 3, 2, 1, 0. A count of zero starts at -1 and ends at once.
    for (int i = picture_layer_count(picture_id) - 1; i >= 0; --i) {
        const int layer = layer_at(picture_id, i);
        if (layer_section_kind(layer) != 3 && parent_folder(layer) == parent) layers.push_back(layer);
    }
    return layers;
}

std::vector<int> child_layers(int folder) {
    // Checked first because layers_under takes a parent of -1 to mean the top level, not a folder.
    if (!is_layer_valid(folder)) return {};
    return layers_under(layer_picture(folder), folder);
}

std::shared_ptr<LBitmap> image_from_pixels(LGraphics* g, const KvPixelDesc& desc, std::shared_ptr<LBitmap> reusable) {
    // The row test runs in 64 bits so that width times 3 cannot overflow. A width of 100 needs a
    // stride of at least 300, and a negative stride is refused as well.
    if (!desc.bits || desc.width <= 0 || desc.height <= 0 || int64_t(desc.stride) < int64_t(desc.width) * 3) return nullptr;
    // Multiplied in 64 bits for the same reason. 8192 x 8192 is exactly the limit and passes.
    if (uint64_t(desc.width) * uint64_t(desc.height) > max_preview_pixels) return nullptr;
    const int w = desc.width, h = desc.height;
    std::shared_ptr<LBitmap> bitmap = std::move(reusable);
    // The old bitmap is reused only if it still has a device and both dimensions match; otherwise
    // a new one replaces it.
    const bool fits = bitmap && bitmap->device() && int(bitmap->size().width) == w && int(bitmap->size().height) == h;
    if (!fits) bitmap = g->create_bitmap(unsigned(w), unsigned(h));
    if (!bitmap) return nullptr;
    const size_t row_bytes = size_t(w) * 4;
    // The buffer stays between calls (thumbnails are converted one after another on the GUI
    // thread), so a conversion neither allocates nor clears it; a large one is let go after use.
    static std::vector<uint8_t> buffer;
    // Four bytes per pixel: 1024 x 1024 takes 4194304 bytes, exactly the size that is still kept
    // afterwards.
    buffer.resize(row_bytes * size_t(h));
    bgr_rows_to_rgba(desc, buffer.data());
    // The narrowing to int holds: the area limit keeps the width within 2^26, so a row is at most
    // 2^28 bytes.
    bitmap->copy_pixels(KvPixelDesc{buffer.data(), w, h, int(row_bytes), 0});
    // Swapping with an empty vector gives the memory back, which a smaller resize would not do. It
    // must come after copy_pixels, which reads from this buffer.
    if (buffer.capacity() > kept_buffer_bytes) std::vector<uint8_t>().swap(buffer);
    return bitmap;
}

std::shared_ptr<LBitmap> layer_thumbnail(LGraphics* g, int layer_id, std::shared_ptr<LBitmap> reusable) {
    auto get = op(&KvHostOps::get_layer_image);
    if (!get) return nullptr;
    // Zeroed so that an operation which fills in nothing leaves null bits, which image_from_pixels
    // answers with an empty pointer.
    KvPixelDesc desc{};
    get(layer_id, &desc);
    return image_from_pixels(g, desc, std::move(reusable));
}

std::shared_ptr<LBitmap> layer_mask_thumbnail(LGraphics* g, int layer_id, std::shared_ptr<LBitmap> reusable) {
    auto get = op(&KvHostOps::get_layer_mask_image);
    if (!get) return nullptr;
    KvPixelDesc desc{};
    get(layer_id, &desc);
    return image_from_pixels(g, desc, std::move(reusable));
}

int host_app_state(int type, int default_value) {
    auto get = op(&KvHostOps::get_app_state);
    // The default goes to the program too, and is returned directly only when the operation is
    // missing.
    return get ? get(type, default_value) : default_value;
}

int host_config_int(const char* key, int default_value) {
    auto get = op(&KvHostOps::get_config_int);
    return get ? get(key, default_value) : default_value;
}

void host_set_config_int(const char* key, int value) {
    if (auto set = op(&KvHostOps::set_config_int)) set(key, value);
}

void host_run_command(int command_id) {
    if (auto run = op(&KvHostOps::run_command)) run(command_id);
}

void host_command_state(int command_id, int out[2]) {
    // Set before the call, so a missing operation reads as disabled and command buttons fade.
    out[0] = out[1] = 0;
    if (auto get = op(&KvHostOps::get_command_state)) get(command_id, out);
}

void host_color_slot_op(int operation, int value) {
    if (auto slot_op = op(&KvHostOps::color_slot_op)) slot_op(operation, value);
}

void host_color_rgb(int slot, uint8_t out[3]) {
    out[0] = out[1] = out[2] = 0;
    // The operation takes the output first and the slot second, the reverse of this wrapper.
    if (auto get = op(&KvHostOps::get_color_rgb)) get(out, slot);
}

float layer_panel_scale() { return host_config_int(layer_panel_scale_key, 100) / 100.0f; }

int active_color_slot() { return host_app_state(1, 0); }

void close_popups() {
    PopupManager* popups = PopupManager::instance();
    // Without a popup manager nothing happens at all, and the program's own popups are not hidden
    // either.
    if (!popups) return;
    if (KvHostUiOps* ui = host_ui_ops(); ui && ui->hide_popups) ui->hide_popups();
    popups->close_all();
}

}  // namespace kvdevu
