/*
 * Adapts plain C calls, made with integer ids and caller buffers, to the objects of the paint
 * engine. An operation that names a picture or layer looks its id up again on each call, and a
 * failed lookup ends in a neutral answer such as 0, -1 or no action. Image queries hand out
 * pointers to pixels the engine still owns instead of copying them. fill_host_ops puts the
 * functions into the table that NPlugin::load passes to a library, so a signature here has to
 * match its field in KvHostOps.
 */
#include "app/plugin_host/host_ops.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/core/windows.h"
#include "app/base/app_text.h"
#include "app/core/blend_keys.h"
#include "app/core/app_object.h"
#include "app/commands/command_dispatcher.h"
#include "app/core/dialog_launchers.h"
#include "app/scripts/script_api.h"
#include "paint/blend/blend_keys.h"
#include "paint/brush/brush_mgr.h"
#include "paint/brush/brush_params.h"
#include "paint/canvas/app_commands.h"
#include "paint/color/color_mgr.h"
#include "paint/layer/layer.h"
#include "paint/layer/layer_list.h"
#include "paint/layer/layer_mask.h"
#include "paint/picture/pic.h"
#include "paint/picture/pic_handles.h"
#include "paint/picture/pic_layer_ops.h"
#include "paint/picture/pic_set_cmd.h"
#include "paint/picture/pic_tiles.h"
#include "paint/seams/app_picture_services.h"
#include "paint/seams/app_services.h"
#include "paint/seams/color_services.h"
#include "paint/seams/paint_modes.h"
#include "paint/settings/config.h"
#include "paint/settings/config_file.h"
#include "paint/settings/config_params.h"
#include "paint/tiles/tile_views.h"
#include "paint/bitmap/dib.h"
#include "paint/bitmap/dib_cache.h"
#include "platform/win32_trace.h"

namespace paint {

namespace {

// The id under which a selection made from a layer's alpha is recorded.
constexpr int kSelectFromLayerCommand = 34322;

// The layer when it belongs to the picture; null otherwise, as for an invalid id.
Layer* layer_in(Pic* pic, int id)
{
    // The test of pic matters even though the pictures are compared: without it a layer that has
    // no picture would match a null pic.
    Layer* layer = layer_by_handle(id);
    return layer && pic && layer->picture() == pic ? layer : nullptr;
}

c_config_file* main_settings()
{
    c_config* config = get_config();
    return config ? config->main_store() : nullptr;
}

// At most size - 1 bytes of the text and the terminating zero; nothing for a null buffer or a
// size below 1.
void copy_text(char* dst, int size, const std::string& text)
{
    if (!dst || size < 1)
        return;
    // One byte is held back for the zero: a text of 10 bytes into a buffer of 8 copies 7 and ends
    // at dst[7].
    const std::size_t n = std::min(text.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(dst, text.data(), n);
    dst[n] = 0;
}

// The size comes from the array type itself, so it cannot disagree with the field; a plain pointer
// does not compile here.
template <std::size_t N>
void copy_field(char (&field)[N], const std::string& text)
{
    copy_text(field, static_cast<int>(N), text);
}

// Only the pointer to the pixels is handed over, so the record is good no longer than the bitmap
// behind it. Without a bitmap the record is cleared, which tells the caller that there is no
// image.
void describe(const c_dib24_base* dib, KvPixelDesc* out)
{
    out->bits = dib ? dib->bits : nullptr;
    out->width = dib ? dib->width : 0;
    out->height = dib ? dib->height : 0;
    out->stride = dib ? dib->stride : 0;
}

// The picture must not be null. With 4 columns the valid ones are 0 to 3.
bool tile_in_grid(const Pic* pic, int column, int row)
{
    return column >= 0 && row >= 0 && column < pic->cols && row < pic->rows;
}

// Slots ----------------------------------------------------------------------------------------

void set_config_int(const char* key, int value)
{
    // The write is dropped when there is no settings store or no key.
    if (c_config_file* store = main_settings(); store && key)
        store->set_int(key, value);
}

int get_config_int(const char* key, int default_value)
{
    // A value that is not a number (a hand-edited file) gives the default: the conversion error
    // cannot cross into the plug-in.
    return key ? config_get_int_or_default(main_settings(), key, default_value) : default_value;
}

void host_run_command(int command_id)
{
    // The plug-in's number is relative and has to be converted first; when the conversion gives no
    // id, nothing runs.
    if (const std::optional<int32_t> id = command_id_from_relative(command_id))
        run_command(*id);
}

void get_command_state(int command_id, int out[2])
{
    if (!out)
        return;
    // Both entries are written in any case, so a number without a command reads as disabled and
    // unchecked instead of leaving old values in the array.
    const std::optional<int32_t> id = command_id_from_relative(command_id);
    out[0] = id && is_command_enabled(*id) ? 1 : 0;
    out[1] = id && is_command_checked(*id) ? 1 : 0;
}

void set_color_rgb(int slot, const uint8_t rgb[3])
{
    if (ColorMgr* mgr = get_color_mgr(); mgr && rgb)
        mgr->set_slot_rgb(slot, Rgb{rgb[0], rgb[1], rgb[2]});
}

// The caller's buffer must hold three bytes; it is written without a null test and returned.
// Without a colour manager it receives a default Rgb.
uint8_t* get_color_rgb(uint8_t out[3], int slot)
{
    const ColorMgr* mgr = get_color_mgr();
    const Rgb rgb = mgr ? mgr->get_rgb(slot) : Rgb{};
    out[0] = rgb.r;
    out[1] = rgb.g;
    out[2] = rgb.b;
    return out;
}

void set_color_hsv(int slot, const KvHsvColor* hsv)
{
    ColorMgr* mgr = get_color_mgr();
    if (!mgr || !hsv)
        return;
    // The manager computes the colour from a hue in 0..359 only.
    mgr->set_slot_hsv(slot, Hsv{wrap_hue(hsv->h), static_cast<uint8_t>(hsv->s), static_cast<uint8_t>(hsv->v)});
}

KvHsvColor* get_color_hsv(KvHsvColor* out, int slot)
{
    // Large enough for any slot: 14 characters of text, at most 11 for a 32-bit int with its sign,
    // and the zero make 26.
    char line[40];
    std::snprintf(line, sizeof line, "get_color_hsv %d", slot);
    OutputDebugStringA(line);
    const ColorMgr* mgr = get_color_mgr();
    const Hsv hsv = mgr ? mgr->get_hsv(slot) : Hsv{};
    out->h = hsv.hue;
    out->s = hsv.saturation;
    out->v = hsv.value;
    return out;
}

// Operation 0 stores the low byte of the value as the layer mask colour and operation 1 makes the
// value the slot index. Other operations, or a missing manager, change nothing.
void color_slot_op(int op, int value)
{
    ColorMgr* mgr = get_color_mgr();
    if (op == 0 && mgr)
        mgr->set_layer_mask_color(static_cast<uint8_t>(value));
    else if (op == 1 && mgr)
        mgr->set_index(value);
}

int get_app_state(int type, int default_value)
{
    const ColorMgr* mgr = get_color_mgr();
    // Type 3 has no case because its answer is a text, which get_app_string gives; asked for here,
    // it returns default_value like an unknown type.
    switch (type) {
    case 0:
        return get_layer_mask_color();
    case 1:
        return mgr ? mgr->index : default_value;
    case 2:
        return mgr ? (mgr->transparent ? 1 : 0) : default_value;
    case 4:
        return layer_mask_edit_mode ? 1 : 0;
    case 5: {
        const Pic* pic = get_current_pic();
        return pic ? pic->handle : 0;
    }
    case 6:
        return params::dressup_mode ? 1 : 0;
    default:
        return default_value;
    }
}

void get_app_string(int type, char* dst, int dst_size)
{
    // Types other than 3 still write an empty string, so the buffer is terminated whenever it can
    // hold a byte.
    copy_text(dst, dst_size, type == 3 ? get_app_dir_string() : std::string());
}

void get_brush_param_info(int parameter_id, KvBrushParamInfo* out)
{
    if (!out)
        return;
    out->min = brush_param_min(parameter_id);
    out->max = brush_param_max(parameter_id);
    // The flag picks the language of the label: true for the English field, false for the Japanese
    // one. A label longer than its field is cut.
    copy_field(out->name_en, brush_param_label_lang(parameter_id, true));
    copy_field(out->name_ja, brush_param_label_lang(parameter_id, false));
}

void set_brush_param(int parameter_id, double value)
{
    set_current_brush_param(parameter_id, value);
}

double get_brush_param(int parameter_id, double default_value)
{
    return current_brush_param(parameter_id, default_value);
}

int new_picture(int width, int height, const KvNewPictureDesc* desc)
{
    new_picture_description description;
    // Null texts inside the record become empty ones. A missing record is passed on as null, not
    // as an empty description, so new_picture_for_plugin can tell the two apart.
    if (desc) {
        description.folder = desc->folder ? desc->folder : "";
        description.name = desc->name ? desc->name : "";
        description.resolution = desc->resolution_dpi;
    }
    const Pic* pic = new_picture_for_plugin(width, height, desc ? &description : nullptr);
    // A refused size makes no picture.
    return pic ? pic->handle : -1;
}

int open_picture(const char* path)
{
    if (!path)
        return -1;
    // Opening may throw, and an exception must not travel through the C interface into the
    // plug-in. It ends as the same -1 as a null path or a picture that did not open.
    try {
        const Pic* pic = open_picture_for_plugin(path);
        return pic ? pic->handle : -1;
    } catch (...) {
        return -1;
    }
}

void activate_picture(int picture_id)
{
    if (const Pic* pic = pic_by_handle(picture_id))
        show_picture_page(pic);
}

int is_picture_valid(int picture_id)
{
    return pic_by_handle(picture_id) ? 1 : 0;
}

int is_layer_valid(int layer_id)
{
    return layer_by_handle(layer_id) ? 1 : 0;
}

int get_picture_info(int picture_id, KvPictureInfo* out)
{
    const Pic* pic = pic_by_handle(picture_id);
    // The return value tells whether the record was filled: on 0 it is left as the caller had it.
    if (!pic || !out)
        return 0;
    copy_field(out->name, pic->file_name);
    out->layer_count = pic->layer_count();
    return 1;
}

int get_layer_info(int layer_id, KvLayerInfo* out)
{
    const Layer* layer = layer_by_handle(layer_id);
    if (!layer || !out)
        return 0;
    copy_field(out->name, layer->name);
    out->section_kind = layer->section_type;
    out->opacity = layer->opacity;
    out->visible = layer->visible ? 1 : 0;
    out->has_mask = layer->mask ? 1 : 0;
    // The kinds are 1 for a 1-bit layer, 2 for an 8-bit layer and 0 for the rest; the 1-bit test
    // comes first.
    out->pixel_kind = layer_is_1bit(layer) ? 1 : layer_is_8bit(layer) ? 2 : 0;
    out->vector_layer = layer->vector_flags[0] ? 1 : 0;
    return 1;
}

int get_layer_at(int picture_id, int index)
{
    const Pic* pic = pic_by_handle(picture_id);
    // The range is checked before layer_at is called: with 3 layers, indexes 0 to 2 pass and 3
    // gives -1.
    if (!pic || index < 0 || index >= pic->layer_count())
        return -1;
    return handle_of(pic->layer_at(index));
}

int get_active_layer(int picture_id)
{
    const Pic* pic = pic_by_handle(picture_id);
    return pic ? handle_of(pic->current_layer()) : -1;
}

void set_active_layer(int picture_id, int layer_id)
{
    Pic* pic = pic_by_handle(picture_id);
    // A layer from layer_in implies a valid picture, so pic needs no test of its own before its
    // operations are fetched.
    if (Layer* layer = layer_in(pic, layer_id))
        pic_layer_ops(pic)->select_layer(layer);
}

int get_active_channel(int picture_id)
{
    const Pic* pic = pic_by_handle(picture_id);
    return pic ? handle_of(pic->current_channel_layer()) : -1;
}

void set_active_channel(int picture_id, int channel_id)
{
    // A layer of another picture counts as no channel: it must never become this picture's.
    if (Pic* pic = pic_by_handle(picture_id))
        pic->set_current_channel(layer_in(pic, channel_id));
}

int get_picture_int(int picture_id, int type)
{
    Pic* pic = pic_by_handle(picture_id);
    if (!pic)
        return 0;
    // The tile figures belong together: type 3 is the tile edge in pixels, types 4 and 5 the size
    // of the grid that bounds the column and row of get_tile_version and get_tile_state. Type 6
    // turns the engine's answer round, giving 1 for a modified picture.
    switch (type) {
    case 1:
        return pic->width;
    case 2:
        return pic->height;
    case 3:
        return 64;
    case 4:
        return pic->cols;
    case 5:
        return pic->rows;
    case 6:
        return pic_is_unmodified(pic) ? 0 : 1;
    default:
        return 0;
    }
}

// The answer is constant and the id is not looked up, so it is no sign that the picture exists.
int get_picture_mode(int)
{
    return 1;
}

int get_tile_version(int picture_id, int column, int row)
{
    const Pic* pic = pic_by_handle(picture_id);
    // The grid test has to come before tile_info, since column and row arrive unchecked from the
    // plug-in.
    if (!pic || !tile_in_grid(pic, column, row))
        return 0;
    return static_cast<int>(pic->tile_info(column, row).version);
}

int get_tile_state(int picture_id, int column, int row)
{
    const Pic* pic = pic_by_handle(picture_id);
    if (!pic || !tile_in_grid(pic, column, row))
        return 0;
    return static_cast<int>(pic->tile_info(column, row).dirty);
}

int get_layer_picture(int layer_id)
{
    const Layer* layer = layer_by_handle(layer_id);
    const Pic* pic = layer ? layer->picture() : nullptr;
    return pic ? pic->handle : -1;
}

int get_layer_property(int layer_id, int property_bit)
{
    const Layer* layer = layer_by_handle(layer_id);
    if (!layer)
        return 0;
    // The numbers are single bits but are compared as whole values: a combination such as 3 (1 and
    // 2) matches no case and reads as 0. set_layer_property uses the same numbers.
    switch (property_bit) {
    case 1:
        return layer->visible ? 1 : 0;
    case 2:
        return layer->opacity;
    case 4:
        return static_cast<int32_t>(layer->blend_key);
    case 8:
        return layer->clipping ? 1 : 0;
    case 32:
        return layer->protect_alpha ? 1 : 0;
    case 64:
        return layer->section_type;
    default:
        return 0;
    }
}

void set_layer_property(int layer_id, int property_bit, int value)
{
    Layer* layer = layer_by_handle(layer_id);
    Pic* pic = layer ? layer->picture() : nullptr;
    PicLayerOps* ops = pic_layer_ops(pic);
    // This one test also stands for an unknown layer and a layer without a picture, so
    // pic_layer_ops has to answer null for a null picture.
    if (!ops)
        return;
    switch (property_bit) {
    case 1:
        ops->set_visible(layer, value ? 1 : 0);
        break;
    case 2:
        // Only the low byte counts, so 255 stays 255 and 300 becomes 44.
        ops->set_opacity(layer, value & 0xFF);
        break;
    case 4:
        // The key and the blend function found for it are passed together, so that the layer's
        // mode and the function that computes it change in one step.
        ops->set_blend_mode(layer, value, find_blend_func_by_key(value));
        break;
    case 8:
        ops->set_clipping(layer, value ? 1 : 0);
        break;
    case 32:
        ops->set_protect_alpha(layer, value ? 1 : 0);
        break;
    case 64:
        // The section type is set through the picture itself, unlike the other properties, which
        // go through its layer operations.
        pic->set_section_type(layer, value);
        break;
    default:
        break;
    }
}

void host_edit_layer_name(int layer_id)
{
    if (Layer* layer = layer_by_handle(layer_id))
        edit_layer_name(layer);
}

int blend_mode_count(int)
{
    return layer_panel_blend_key_count;
}

int blend_mode_key(int, int index)
{
    return plugin_blend_key(index);
}

void host_get_blend_mode_name(int, int blend_key, char* dst, int dst_size)
{
    // copy_text makes the same test; made here as well, it spares looking up a name that has
    // nowhere to go.
    if (!dst || dst_size < 1)
        return;
    copy_text(dst, dst_size, nas::blend_mode_display_name(blend_key));
}

void select_layer_alpha(int picture_id, int layer_id, int add)
{
    Pic* pic = pic_by_handle(picture_id);
    Layer* layer = layer_in(pic, layer_id);
    if (!layer)
        return;
    // This must stay a named local: it lives until the function returns and so spans the selection
    // change, whereas a temporary would be gone before the next statement.
    c_pic_set_cmd running(kSelectFromLayerCommand, pic);
    pic->selection_from_layer(layer, add != 0);
}

void subtract_layer_alpha(int picture_id, int layer_id)
{
    Pic* pic = pic_by_handle(picture_id);
    Layer* layer = layer_in(pic, layer_id);
    if (!layer)
        return;
    // Subtracting runs under the same command id as selecting, again for the whole length of the
    // change.
    c_pic_set_cmd running(kSelectFromLayerCommand, pic);
    pic->subtract_layer_from_selection(layer);
}

void get_picture_image(int picture_id, int type, KvPixelDesc* out)
{
    Pic* pic = pic_by_handle(picture_id);
    if (!pic || !out)
        return;
    // A refresh that is being held back is carried out first, so that the pixels described below
    // include it.
    pic->flush_held_refresh();
    const c_dib24_base* dib = nullptr;
    // Type 0 is the full composite. Types 1 to 3 ask for the caches reduced by 1 << type, that is
    // 2, 4 and 8. For another type, or when there is no such cache, dib stays null and the record
    // is cleared.
    if (type == 0)
        dib = pic->composite_dib();
    else if (type >= 1 && type <= 3)
        if (const c_dib_cache* cache = pic->reduced_cache(1 << type))
            dib = cache->dib();
    describe(dib, out);
}

void get_layer_image(int layer_id, KvPixelDesc* out)
{
    const Layer* layer = layer_by_handle(layer_id);
    // An unknown layer leaves the record untouched here, while get_layer_mask_image clears it, so
    // a caller should set the record to zero before the call.
    if (layer && out)
        describe(layer->thumbnail, out);
}

void get_layer_mask_image(int layer_id, KvPixelDesc* out)
{
    if (!out)
        return;
    const Layer* layer = layer_by_handle(layer_id);
    describe(layer && layer->mask ? layer->mask->thumbnail : nullptr, out);
}

// Both layers valid, different and of one picture.
bool movable_pair(Layer* layer, Layer* target)
{
    // The picture is tested for null as well as compared, because two layers without a picture
    // would otherwise count as being of the same one.
    return layer && target && layer != target && layer->picture() && layer->picture() == target->picture();
}

void move_layer_before(int layer_id, int target_layer_id)
{
    Layer* layer = layer_by_handle(layer_id);
    Layer* target = layer_by_handle(target_layer_id);
    // Before the target in the plug-in's terms means below it in the layer stack; move_layer_after
    // accordingly puts the layer above.
    if (movable_pair(layer, target))
        move_layer_below(layer, target);
}

void move_layer_after(int layer_id, int target_layer_id)
{
    Layer* layer = layer_by_handle(layer_id);
    Layer* target = layer_by_handle(target_layer_id);
    if (movable_pair(layer, target))
        move_layer_above(layer, target);
}

int get_folder_end(int folder_layer_id)
{
    Layer* layer = layer_by_handle(folder_layer_id);
    const Pic* pic = layer ? layer->picture() : nullptr;
    if (!pic || !layer->is_folder())
        return -1;
    const Layer* end = pic->find_folder_end(layer);
    // The layer found counts only if it really is an end marker; a folder without one gives -1, as
    // does a layer that is no folder.
    return end && end->is_end_marker() ? end->handle : -1;
}

int get_parent_folder(int layer_id)
{
    const Layer* layer = layer_by_handle(layer_id);
    return layer ? handle_of(layer->parent) : -1;
}

void mask_to_selection(int layer_id, int mode)
{
    Layer* layer = layer_by_handle(layer_id);
    Pic* pic = layer ? layer->picture() : nullptr;
    if (!pic)
        return;
    // Mode 0 makes the selection from the mask, 1 adds the mask to it and 2 subtracts it; other
    // modes do nothing.
    if (mode == 0)
        pic->selection_from_layer_mask(layer);
    else if (mode == 1)
        pic->add_layer_mask_to_selection(layer);
    else if (mode == 2)
        pic->subtract_layer_mask_from_selection(layer);
}

// The result may point into scratch or at the layer's own tile, so the plug-in must neither free
// it nor write through it.
const uint8_t* get_layer_tile(int layer_id, int column, int row, uint8_t* scratch)
{
    return layer_tile_pixels(layer_by_handle(layer_id), column, row, scratch);
}

}  // namespace

int32_t plugin_blend_key(int index)
{
    if (index < 0 || index >= layer_panel_blend_key_count)
        return -1;
    // The first entry, "norm", comes out as 0x6D726F6E: 'n' (0x6E) is the lowest byte and 'm'
    // (0x6D) the highest.
    return static_cast<int32_t>(layer_panel_blend_keys[index].key);
}

const uint8_t* layer_tile_pixels(const Layer* layer, int column, int row, uint8_t* scratch)
{
    // A missing layer is turned into a null tile, so both cases share one path through
    // read_tile_rgba.
    return read_tile_rgba(layer ? layer->base_tile(column, row) : nullptr, scratch);
}

// An operation added to KvHostOps needs a line here too. NPlugin clears its block before this
// runs, so a forgotten entry reaches the library as a null function pointer.
void fill_host_ops(KvHostOps& ops)
{
    ops.set_config_int = set_config_int;
    ops.get_config_int = get_config_int;
    ops.run_command = host_run_command;
    ops.get_command_state = get_command_state;
    ops.set_color_rgb = set_color_rgb;
    ops.get_color_rgb = get_color_rgb;
    ops.set_color_hsv = set_color_hsv;
    ops.get_color_hsv = get_color_hsv;
    ops.color_slot_op = color_slot_op;
    ops.get_app_state = get_app_state;
    ops.get_app_string = get_app_string;
    ops.get_brush_param_info = get_brush_param_info;
    ops.set_brush_param = set_brush_param;
    ops.get_brush_param = get_brush_param;
    ops.new_picture = new_picture;
    ops.open_picture = open_picture;
    ops.activate_picture = activate_picture;
    ops.is_picture_valid = is_picture_valid;
    ops.is_layer_valid = is_layer_valid;
    ops.get_picture_info = get_picture_info;
    ops.get_layer_info = get_layer_info;
    ops.get_layer_at = get_layer_at;
    ops.get_active_layer = get_active_layer;
    ops.set_active_layer = set_active_layer;
    ops.get_active_channel = get_active_channel;
    ops.set_active_channel = set_active_channel;
    ops.get_picture_int = get_picture_int;
    ops.get_picture_mode = get_picture_mode;
    ops.get_tile_version = get_tile_version;
    ops.get_tile_state = get_tile_state;
    ops.get_layer_picture = get_layer_picture;
    ops.get_layer_property = get_layer_property;
    ops.set_layer_property = set_layer_property;
    ops.edit_layer_name = host_edit_layer_name;
    ops.blend_mode_count = blend_mode_count;
    ops.blend_mode_key = blend_mode_key;
    ops.get_blend_mode_name = host_get_blend_mode_name;
    ops.select_layer_alpha = select_layer_alpha;
    ops.subtract_layer_alpha = subtract_layer_alpha;
    ops.get_picture_image = get_picture_image;
    ops.get_layer_image = get_layer_image;
    ops.get_layer_mask_image = get_layer_mask_image;
    ops.move_layer_before = move_layer_before;
    ops.move_layer_after = move_layer_after;
    ops.get_folder_end = get_folder_end;
    ops.get_parent_folder = get_parent_folder;
    ops.mask_to_selection = mask_to_selection;
    ops.get_layer_tile = get_layer_tile;
}

}  // namespace paint
