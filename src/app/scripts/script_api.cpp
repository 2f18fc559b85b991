// The script API: the value types, the command ids, and the functions over applications,
// pictures, layers, canvases, colours, brushes and output. The drawing functions live in
// script_api_draw.cpp.
#include "app/scripts/script_api.h"

#include <angelscript.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>

#include "app/core/windows.h"
#include "app/base/app_text.h"
#include "app/core/blend_keys.h"
#include "app/core/app_object.h"
#include "app/clipboard/clipboard.h"
#include "app/commands/command_dispatcher.h"
#include "app/scripts/script_addons.h"
#include "app/scripts/script_host.h"
#include "app/scripts/script_api_types.h"
#include "paint/base/hsv.h"
#include "paint/base/utility.h"
#include "paint/brush/brush_mgr.h"
#include "paint/canvas/app_commands.h"
#include "paint/canvas/canvas_view.h"
#include "paint/color/color_mgr.h"
#include "paint/layer/layer.h"
#include "platform/cp932.h"
#include "paint/picture/pic.h"
#include "paint/picture/pic_handles.h"
#include "paint/picture/pic_layer_ops.h"
#include "paint/seams/app_picture_services.h"
#include "paint/seams/app_registry.h"
#include "paint/seams/app_services.h"
#include "paint/seams/form_title.h"
#include "platform/cp932.h"
#include "platform/crt_rand.h"
#include "platform/win32_dialogs.h"
#include "platform/win32_input.h"
#include "platform/win32_time.h"

namespace paint::nas {

using namespace AngelScript;

// Lets scripts read and change the editor through plain functions that trade in small value
// structs instead of pointers. A call turns the handle id in its struct back into a picture, layer
// or canvas view with the lookups here, works on that object, and wraps an object it returns as an
// id again, so a script keeps no pointer between calls. Layer changes go through the owning
// picture's operations object, while reads come straight from the layer. One registration pass
// binds the functions to the engine, and the value types have to be registered before the
// functions whose declarations mention them.
Pic* script_picture(kv_image image) { return pic_by_handle(image.id); }

Layer* script_layer(kv_layer layer) { return layer_by_handle(layer.id); }

CanvasView* script_canvas(kv_canvas canvas) { return get_canvas_by_handle(canvas.id); }

namespace {

// A null picture becomes id -1, so a failed open or a missing active picture reaches the script as
// an ordinary value that it can compare or pass on.
kv_image image_of(const Pic* pic) { return {pic ? pic->handle : -1}; }
kv_layer layer_of(const Layer* layer) { return {layer ? layer->handle : -1}; }
// The literals in this source are UTF-8; Japanese text has to pass through here before it leaves
// as a CP932 string.
std::string cp932(const char* utf8) { return kvplatform::utf8_to_cp932(utf8); }

// Application, files and commands -------------------------------------------------------------

bool clipboard_image_exists() { return clipboard_has_image(); }

kv_size clipboard_size()
{
    // The clipboard reports both sides packed in one 64-bit number, width in the low half and
    // height in the high half. For example 0x0000012C00000190 gives width 0x190 = 400 and height
    // 0x12C = 300.
    const uint64_t size = clipboard_image_size();
    return {static_cast<int32_t>(size & 0xFFFFFFFFu), static_cast<int32_t>(size >> 32)};
}

void kv_cmd(int value)
{
    // The value is a number from the kv_command_id enumeration, not the id that the dispatcher
    // runs, so it is translated first. A number with no translation runs nothing, and the script
    // is not told.
    if (const std::optional<int32_t> id = command_id_from_relative(value))
        paint::run_command(*id);
}

kv_image get_active_image() { return image_of(get_current_pic()); }

kv_canvas get_active_canvas() { return {canvas_handle_of(get_current_canvas_view())}; }

// A file that cannot be read gives its message and -1; the script goes on.
kv_image open_image(std::string path)
{
    c_app0* app = get_c_app0();
    return image_of(app ? open_picture_reporting(*app, path) : nullptr);
}

kv_image open_image_in(std::string path, int window)
{
    // The target window has to be set before the open, because the open call itself carries no
    // window. Without a windows object the choice is skipped and the file is still opened.
    if (c_windows* windows = get_windows())
        windows->set_target_window(window);
    return open_image(std::move(path));
}

kv_image new_image(int width, int height, int dpi)
{
    c_app0* app = get_c_app0();
    return image_of(app ? app->new_picture(width, height, dpi, std::string()) : nullptr);
}

kv_image new_image_of_size(kv_size size, int dpi) { return new_image(size.width, size.height, dpi); }

kv_layer paste(kv_image image, bool with_alpha)
{
    c_app0* app = get_c_app0();
    Pic* pic = script_picture(image);
    // Both the application and the target picture must exist; otherwise nothing is pasted and the
    // script gets a layer with id -1.
    return layer_of(app && pic ? app->paste_clipboard(pic, with_alpha ? 1 : 0) : nullptr);
}

void message_box_ok(std::string text) { show_message_box(text, 0); }

void show_script_window()
{
    if (n_angel_script* host = n_angel_script::instance())
        host->show_script_window();
}

std::string get_kv_dir() { return get_app_dir_string(); }

std::string get_open_file_name()
{
    kvplatform::file_dialog_request request;
    request.title = ui_text("開く", "Open File");
    request.filters.push_back({ui_text("画像", "Images"), "*.psd;*.jpg;*.jpeg;*.png;*.bmp"});
    request.filter_index = 1;
    // When the dialog yields no path the script receives an empty string, so it should test for
    // that before opening.
    return kvplatform::run_file_dialog(request).value_or(std::string());
}

void set_window_title(std::string text) { set_current_form_title(text); }

bool is_esc_pressed()
{
    // The host is told on every call that the script reads Esc itself, whether or not the key
    // turns out to be down.
    if (n_angel_script* host = n_angel_script::instance())
        host->note_esc_read();
    // The high bit of the key state means the key is down at this moment. Masking with 0x8000
    // drops the low bit, which would otherwise report an earlier press.
    return (GetAsyncKeyState(VK_ESCAPE) & 0x8000) != 0;
}

// Pictures ------------------------------------------------------------------------------------

kv_layer get_active_layer(kv_image image)
{
    Pic* pic = script_picture(image);
    return layer_of(pic ? pic->current_layer() : nullptr);
}

void set_active_layer(kv_image image, kv_layer layer)
{
    Pic* pic = script_picture(image);
    Layer* target = script_layer(layer);
    // The layer must belong to this very picture. A valid layer of another picture is ignored,
    // which keeps a picture from pointing at a current layer outside its own stack.
    if (pic && target && target->picture() == pic)
        pic->set_current_layer(target);
}

int get_layer_count(kv_image image)
{
    Pic* pic = script_picture(image);
    return pic ? pic->layer_count() : 0;
}

kv_layer get_layer(kv_image image, int index)
{
    Pic* pic = script_picture(image);
    // Valid indexes run from 0 to the count minus 1: with 3 layers, 0 to 2 are accepted, while 3
    // and -1 give a layer with id -1.
    if (!pic || index < 0 || index >= pic->layer_count())
        return {-1};
    return layer_of(pic->layer_at(index));
}

int image_width(kv_image image)
{
    Pic* pic = script_picture(image);
    return pic ? pic->width : 0;
}

int image_height(kv_image image)
{
    Pic* pic = script_picture(image);
    return pic ? pic->height : 0;
}

bool add_size(kv_image image, int left, int top, int right, int bottom)
{
    Pic* pic = script_picture(image);
    // Four zero margins return false without touching the picture, so false means "nothing was
    // resized" and not necessarily an error.
    if (!pic || (left == 0 && top == 0 && right == 0 && bottom == 0))
        return false;
    // The margins are added to the present size, and negative ones crop: a width of 2000 with left
    // 100 and right -600 becomes 1500. The sums are made in 64 bits because script values near the
    // int limit would overflow 32 bits and could slip past the range test below. Results from 1 to
    // 30000 on both sides are accepted.
    const int64_t width = int64_t(pic->width) + left + right;
    const int64_t height = int64_t(pic->height) + top + bottom;
    if (width <= 0 || height <= 0 || width > 30000 || height > 30000)
        return false;
    return pic->resize_canvas(left, top, right, bottom);
}

kv_rgb get_color(kv_image image, int x, int y)
{
    Pic* pic = script_picture(image);
    // White is the answer for an unknown picture and for a point outside it, so a script cannot
    // tell these from a white pixel by the colour alone. Check the coordinates against get_width
    // and get_height first.
    if (!pic || !pic->is_inside(x, y))
        return {255, 255, 255};
    uint8_t rgb[3];
    // The held refresh is flushed before the pixel is composited. In the other order the sample
    // could miss changes that are still held back.
    pic->flush_held_refresh();
    pic->composite_pixel(rgb, x, y);
    return {rgb[0], rgb[1], rgb[2]};
}

std::string get_image_name(kv_image image)
{
    Pic* pic = script_picture(image);
    return pic ? pic->file_name : std::string();
}

void set_image_name(kv_image image, std::string name)
{
    // Only the name kept by the picture changes here; no file is renamed or written.
    if (Pic* pic = script_picture(image))
        pic->file_name = name;
}

void set_confirm_save_changes(kv_image image, bool ask)
{
    if (Pic* pic = script_picture(image))
        pic->ask_to_save_changes = ask ? 1 : 0;
}

// Layers --------------------------------------------------------------------------------------

PicLayerOps* ops_of(Layer* layer) { return layer ? pic_layer_ops(layer->picture()) : nullptr; }

void set_visible(kv_layer handle, bool visible)
{
    Layer* layer = script_layer(handle);
    // The setters for layers go through the picture's operations object instead of writing the
    // fields that the getters read. ops_of gives null for an unknown layer, so a bad handle ends
    // here without effect.
    if (PicLayerOps* ops = ops_of(layer))
        ops->set_visible(layer, visible ? 1 : 0);
}

bool get_visible(kv_layer handle)
{
    Layer* layer = script_layer(handle);
    return layer && layer->visible != 0;
}

void set_opacity(kv_layer handle, int opacity)
{
    Layer* layer = script_layer(handle);
    // Only the low byte is kept, so values wrap and are not clamped: 255 stays 255, 256 becomes 0
    // and -1 becomes 255. Scripts should keep to 0..255.
    if (PicLayerOps* ops = ops_of(layer))
        ops->set_opacity(layer, opacity & 0xFF);
}

int get_opacity(kv_layer handle)
{
    Layer* layer = script_layer(handle);
    return layer ? layer->opacity : 0;
}

void set_layer_name(kv_layer handle, std::string name)
{
    Layer* layer = script_layer(handle);
    if (PicLayerOps* ops = ops_of(layer))
        ops->set_name(layer, name);
}

std::string get_layer_name(kv_layer handle)
{
    Layer* layer = script_layer(handle);
    return layer ? layer->name : std::string();
}

void set_blend_mode(kv_layer handle, int key)
{
    Layer* layer = script_layer(handle);
    if (PicLayerOps* ops = ops_of(layer))
        ops->set_blend_mode(layer, key, nullptr);
}

int get_blend_mode(kv_layer handle)
{
    Layer* layer = script_layer(handle);
    // The key is the packed four-character number that get_blend_mode_name and set_blend_mode
    // take. The 0 given for an unknown layer equals none of the built-in keys.
    return layer ? static_cast<int>(layer->blend_key) : 0;
}

std::string get_blend_mode_name(int key) { return blend_mode_display_name(key); }

int get_level(kv_layer handle)
{
    Layer* layer = script_layer(handle);
    // An unknown layer gives -1 and not 0, so it is not mistaken for a layer at depth 0.
    return layer ? layer->depth : -1;
}

bool is_folder(kv_layer handle)
{
    Layer* layer = script_layer(handle);
    return layer && layer->is_folder();
}

bool is_open_folder(kv_layer handle)
{
    Layer* layer = script_layer(handle);
    return layer && layer->is_open_folder();
}

bool is_close_folder(kv_layer handle)
{
    Layer* layer = script_layer(handle);
    return layer && layer->is_closed_folder();
}

bool is_group(kv_layer handle)
{
    Layer* layer = script_layer(handle);
    // This answers from the layer's clipping flag and has nothing to do with folders; those are
    // tested by is_folder and its open and closed variants.
    return layer && layer->clipping != 0;
}

int get_layer_id(kv_layer handle)
{
    Layer* layer = script_layer(handle);
    return layer ? layer->id : -1;
}

// Canvas views --------------------------------------------------------------------------------

void add_koma_guide_points(kv_canvas canvas, kv_point a, kv_point b)
{
    if (CanvasView* view = script_canvas(canvas))
        view->add_koma_guide_line(a.x, a.y, b.x, b.y);
}

void add_koma_guide_line(kv_canvas canvas, double x1, double y1, double x2, double y2)
{
    if (CanvasView* view = script_canvas(canvas))
        view->add_koma_guide_line(x1, y1, x2, y2);
}

// A zoom the view can show: finite and above 0 (clamped as set_view clamps), else ignored.
void set_scale(kv_canvas canvas, double zoom)
{
    CanvasView* view = script_canvas(canvas);
    // The finite test is needed besides the comparison: NaN fails every comparison, so it would
    // pass "zoom <= 0" and then come out of the max and min below unchanged.
    if (!view || !std::isfinite(zoom) || zoom <= 0)
        return;
    const double clamped = std::min(std::max(zoom, kMinViewZoom), kMaxViewZoom);
    // set_view takes the whole view state at once, so the present centre and angle are handed back
    // to it and only the zoom differs. set_origin does the same with the zoom and angle.
    view->set_view(view->centre_x, view->centre_y, clamped, view->angle, true);
}

double get_scale(kv_canvas canvas)
{
    CanvasView* view = script_canvas(canvas);
    // An unknown canvas reports a scale of 1 and not 0, so a script that divides by the scale
    // still gets a finite result.
    return view ? view->zoom : 1;
}

void set_rotate(kv_canvas canvas, double angle)
{
    CanvasView* view = script_canvas(canvas);
    if (!view || !std::isfinite(angle))
        return;
    // The view takes an angle beyond its far angle as no rotation.
    view->set_angle(angle, true);
}

double get_rotate(kv_canvas canvas)
{
    CanvasView* view = script_canvas(canvas);
    return view ? view->angle : 0;
}

void set_origin(kv_canvas canvas, kv_point centre)
{
    CanvasView* view = script_canvas(canvas);
    if (!view || !std::isfinite(centre.x) || !std::isfinite(centre.y))
        return;
    // The view keeps its centre within its far bounds.
    view->set_view(centre.x, centre.y, view->zoom, view->angle, true);
}

kv_point get_origin(kv_canvas canvas)
{
    CanvasView* view = script_canvas(canvas);
    return view ? kv_point{view->centre_x, view->centre_y} : kv_point{0, 0};
}

int canvas_width(kv_canvas canvas)
{
    CanvasView* view = script_canvas(canvas);
    return view ? view->width : 0;
}

int canvas_height(kv_canvas canvas)
{
    CanvasView* view = script_canvas(canvas);
    return view ? view->height : 0;
}

// Puts the view into script-input mode and suspends the running script until the view resumes
// it with a click or Esc.
void read_mouse_input_with(kv_canvas canvas, std::string text)
{
    CanvasView* view = script_canvas(canvas);
    // The active context is the script execution that is calling this function. It is null when no
    // script is running on this thread, and then there is nothing to suspend, so the view must not
    // be put into input mode either.
    asIScriptContext* context = asGetActiveContext();
    if (!view || !context)
        return;
    // The view's mode and text and the host's waiting canvas are all in place before the suspend,
    // so whoever resumes the script finds a complete state. The host keeps the canvas id and not
    // the view pointer, so the view can be looked up again after the wait.
    view->mouse_input_mode = 1;
    view->mouse_input_text = text;
    if (n_angel_script* host = n_angel_script::instance())
        host->waiting_canvas = canvas.id;
    // Suspend only asks the engine to stop: this function still returns normally, and the script
    // halts afterwards. The script should therefore fetch the point and the status in statements
    // that follow the read call.
    context->Suspend();
}

// The empty text is assigned like any other, so it replaces a text left over from an earlier read
// on the same view.
void read_mouse_input(kv_canvas canvas) { read_mouse_input_with(canvas, std::string()); }

kv_point get_mouse_point(kv_canvas canvas)
{
    CanvasView* view = script_canvas(canvas);
    return view ? kv_point{view->mouse_input_point[0], view->mouse_input_point[1]} : kv_point{0, 0};
}

int get_mouse_input_status(kv_canvas canvas)
{
    CanvasView* view = script_canvas(canvas);
    return view ? view->mouse_input_status : 0;
}

// Colours -------------------------------------------------------------------------------------

kv_rgb rgb_of(Rgb rgb) { return {rgb.r, rgb.g, rgb.b}; }
Rgb rgb_from(kv_rgb rgb)
{
    // Script colours are ints, and the cast keeps the low byte of each channel: 256 becomes 0 and
    // -1 becomes 255. Every colour set by a script passes through here.
    return {static_cast<uint8_t>(rgb.r), static_cast<uint8_t>(rgb.g), static_cast<uint8_t>(rgb.b)};
}

kv_rgb to_rgb(kv_hsv hsv)
{
    // Hue goes through wrap_hue before conversion, while saturation and value are cut to their low
    // byte, so a saturation of 300 is used as 44.
    return rgb_of(hsv_to_rgb({wrap_hue(hsv.h), static_cast<uint8_t>(hsv.s), static_cast<uint8_t>(hsv.v)}));
}

kv_hsv to_hsv(kv_rgb rgb)
{
    const Hsv hsv = rgb_to_hsv(rgb_from(rgb));
    return {hsv.hue, hsv.saturation, hsv.value};
}

kv_rgb get_select_color() { return rgb_of(get_select_color_rgb()); }

kv_rgb get_back_color()
{
    ColorMgr* manager = get_color_mgr();
    return manager ? rgb_of(manager->get_back_rgb()) : kv_rgb{0, 0, 0};
}

void set_select_color(kv_rgb rgb)
{
    if (ColorMgr* manager = get_color_mgr())
        manager->set_select_rgb(rgb_from(rgb));
}

void set_select_color3(int r, int g, int b) { set_select_color({r, g, b}); }

void set_back_color(kv_rgb rgb)
{
    // The setter is a free function, yet the colour manager is tested first, so the call does
    // nothing while there is no manager.
    if (get_color_mgr())
        set_back_color_rgb(rgb_from(rgb));
}

void set_back_color3(int r, int g, int b) { set_back_color({r, g, b}); }

// Brush ---------------------------------------------------------------------------------------

double brush_param(int n)
{
    c_brush_mgr* manager = get_brush_mgr();
    c_brush* brush = manager ? manager->current_brush() : nullptr;
    // 5 serves twice: it is passed to get_param along with the parameter number, and it is the
    // answer when there is no manager or no current brush. A script cannot tell that fallback from
    // a real value of 5.
    return brush ? manager->get_param(brush, n, 5) : 5;
}

// Uses the engine's generic convention: the result goes into the call object instead of being
// returned. Parameter 1 is the brush size here and in set_brush_size, and the two must stay in
// step.
void get_brush_size_generic(asIScriptGeneric* call) { call->SetReturnDouble(brush_param(1)); }

void get_brush_dparam_generic(asIScriptGeneric* call)
{
    // Arguments are fetched by position as raw 32-bit values; the cast restores the sign that the
    // script declaration "int" promises.
    call->SetReturnDouble(brush_param(static_cast<int>(call->GetArgDWord(0))));
}

void set_brush_dparam(int n, double value)
{
    c_brush_mgr* manager = get_brush_mgr();
    if (c_brush* brush = manager ? manager->current_brush() : nullptr)
        manager->set_param(brush, n, value);
}

void set_brush_size(double size) { set_brush_dparam(1, size); }

// Output and utilities ------------------------------------------------------------------------

void puts_text(std::string text)
{
    if (n_angel_script* host = n_angel_script::instance())
        host->puts(text);
}

void puts_number(double value) { puts_text(double_to_string(value)); }
void puts_text_number(std::string text, double value) { puts_text(text + double_to_string(value)); }
void kv_dputs(std::string text) { debug_print_line(text); }
float testf(float) { return 12.21f; }

std::tm local_now()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r writes into this local struct, so the result does not depend on the static
    // buffer that plain localtime shares between callers.
    localtime_r(&now, &local);
    return local;
}

kv_time get_current_time()
{
    const std::tm t = local_now();
    // The C library counts years from 1900 and months from 0, so tm_year 125 and tm_mon 0 become
    // year 2025 and month 1. The values follow the field order of kv_time.
    return {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec};
}

std::string get_current_time_string1()
{
    const std::tm t = local_now();
    char text[64];
    // Gives a short stamp that suits file names: tm_year 125, tm_mon 2, tm_mday 7 at 14:05 becomes
    // "250307_1405". Seconds are left out, so two calls within the same minute give the same text.
    std::snprintf(text, sizeof text, "%d%02d%02d_%02d%02d", t.tm_year + 1900 - 2000, t.tm_mon + 1, t.tm_mday,
                  t.tm_hour, t.tm_min);
    return text;
}

std::string to_s_int(int value) { return std::to_string(value); }
std::string to_s_double(double value) { return double_to_string(value); }
int script_rand() { return kvplatform::crt_rand(); }
void script_srand(uint32_t seed) { kvplatform::crt_srand(seed); }

// Registration --------------------------------------------------------------------------------

void check_registration(int result)
{
    // The engine reports a refused registration as a negative number. What is thrown is a plain C
    // string, so a handler has to catch const char*; one for std::exception will not see it.
    // Registrations made before the refusal stay in the engine.
    if (result < 0)
        throw "error";
}

void register_types(asIScriptEngine* engine)
{
    // These types are plain bytes to the engine: copied bitwise, with no constructor or destructor
    // registered. The ALLINTS and ALLFLOATS flags tell it how the native calling convention passes
    // such a struct by value, so they must match the members. Adding a double to an int struct
    // without changing its flags can corrupt arguments and results.
    const asDWORD ints = asOBJ_VALUE | asOBJ_POD | asOBJ_APP_CLASS | asOBJ_APP_CLASS_ALLINTS;
    const asDWORD floats = asOBJ_VALUE | asOBJ_POD | asOBJ_APP_CLASS | asOBJ_APP_CLASS_ALLFLOATS;
    check_registration(engine->RegisterObjectType("kv_image", sizeof(kv_image), ints));
    check_registration(engine->RegisterObjectType("kv_layer", sizeof(kv_layer), ints));
    check_registration(engine->RegisterObjectType("kv_canvas", sizeof(kv_canvas), ints));
    check_registration(engine->RegisterObjectType("kv_point", sizeof(kv_point), floats));
    check_registration(engine->RegisterObjectProperty("kv_point", "double x", asOFFSET(kv_point, x)));
    check_registration(engine->RegisterObjectProperty("kv_point", "double y", asOFFSET(kv_point, y)));
    check_registration(engine->RegisterObjectType("kv_rgb", sizeof(kv_rgb), ints));
    check_registration(engine->RegisterObjectProperty("kv_rgb", "int r", asOFFSET(kv_rgb, r)));
    check_registration(engine->RegisterObjectProperty("kv_rgb", "int g", asOFFSET(kv_rgb, g)));
    check_registration(engine->RegisterObjectProperty("kv_rgb", "int b", asOFFSET(kv_rgb, b)));
    check_registration(engine->RegisterObjectType("kv_hsv", sizeof(kv_hsv), ints));
    check_registration(engine->RegisterObjectProperty("kv_hsv", "int h", asOFFSET(kv_hsv, h)));
    check_registration(engine->RegisterObjectProperty("kv_hsv", "int s", asOFFSET(kv_hsv, s)));
    check_registration(engine->RegisterObjectProperty("kv_hsv", "int v", asOFFSET(kv_hsv, v)));
    check_registration(engine->RegisterObjectType("kv_time", sizeof(kv_time), ints));
    const char* time_fields[] = {"int year", "int month", "int day", "int hour", "int minute", "int second"};
    // Offsets are computed rather than taken from the members, so kv_time must stay six
    // consecutive 4-byte ints in exactly this order. For example "int minute" is entry 4 and is
    // read at byte 16.
    for (int i = 0; i < 6; ++i)
        check_registration(engine->RegisterObjectProperty("kv_time", time_fields[i], i * 4));
    check_registration(engine->RegisterObjectType("kv_size", sizeof(kv_size), ints));
    check_registration(engine->RegisterObjectProperty("kv_size", "int width", asOFFSET(kv_size, width)));
    check_registration(engine->RegisterObjectProperty("kv_size", "int height", asOFFSET(kv_size, height)));
}

void register_command_ids(asIScriptEngine* engine)
{
    // These numbers are what a script passes to kv_cmd, so kv_cmd(KV_UNDO) hands 769 to the
    // translation there. Changing a number changes which command an existing script runs.
    static const std::pair<const char*, int> ids[] = {
        {"KV_NEW", 513}, {"KV_OPEN", 514}, {"KV_SAVE", 515},
        {"KV_SAVE_AS", 516}, {"KV_SAVE_WEB_AS", 518}, {"KV_CLOSE", 520},
        {"KV_OPTION", 529}, {"KV_UNDO", 769}, {"KV_REDO", 770},
        {"KV_CLEAR_UNDO", 771}, {"KV_FILL", 778}, {"KV_COPY_CLIPBOARD", 785},
        {"KV_COPY_CLIPBOARD_WITH_ALPHA", 806}, {"KV_CUT", 786}, {"KV_PASTE_CLIPBOARD", 787},
        {"KV_PASTE_CLIPBOARD_WITH_ALPHA", 805}, {"KV_ERASE", 788}, {"KV_MOVE_UP1", 790},
        {"KV_MOVE_DOWN1", 791}, {"KV_MOVE_LEFT1", 792}, {"KV_MOVE_RIGHT1", 793},
        {"KV_CANVAS_SIZE", 1025}, {"KV_TONE_CURVE", 1026}, {"KV_TONE_CURVE_HSV", 1027},
        {"KV_CANVAS_SIZE_SELECT", 1028}, {"KV_NEW_LAYER", 1281}, {"KV_DUPLICATE_LAYER", 1282},
        {"KV_DUPLICATE_FOLDER", 1303}, {"KV_DUPLICATE_FOLDER_VISIBLE_ONLY", 1304}, {"KV_DELETE_LAYER", 1283},
        {"KV_MERGE_DOWN_LAYER", 1284}, {"KV_CLEAR_LAYER", 1290}, {"KV_EXTRACT_LINE", 1296},
        {"KV_HREVERSE_LAYER", 1297}, {"KV_VREVERSE_LAYER", 1298}, {"KV_NEW_GROUP", 1337},
        {"KV_DRY_LAYER", 1362}, {"KV_SELECT_ALL", 1537}, {"KV_DESELECT", 1538},
        {"KV_SELECT_INVERSE", 1539}, {"KV_SELECT_MODIFY_EXPAND", 1552}, {"KV_SELECT_MODIFY_CONTRACT", 1553},
        {"KV_SELECT_MODIFY_EXPAND_1px", 1584}, {"KV_SELECT_MODIFY_CONTRACT_1px", 1585}, {"KV_NEW_VIEW", 2817},
        {"KV_NEW_TAB", 2819}, {"KV_NEW_VIEW2", 2820}, {"KV_NEW_TAB2", 2821},
        {"KV_VIEW_RESET", 2833}, {"KV_ZOOMIN", 2834}, {"KV_ZOOMOUT", 2835},
        {"KV_ZOOM_RESET", 2836}, {"KV_VIEW_WHOLE", 2837}, {"KV_VIEW_WHOLE_ROT0", 2838},
        {"KV_VIEW_ROT0", 2839}, {"KV_HREVERSE", 2848}, {"KV_VREVERSE", 2849},
        {"KV_SAVE_LAYOUT1", 3377}, {"KV_SAVE_LAYOUT2", 3378}, {"KV_SAVE_LAYOUT3", 3379},
        {"KV_SAVE_LAYOUT4", 3380}, {"KV_SAVE_LAYOUT5", 3381}, {"KV_SAVE_LAYOUT6", 3382},
        {"KV_LOAD_LAYOUT1", 3393}, {"KV_LOAD_LAYOUT2", 3394}, {"KV_LOAD_LAYOUT3", 3395},
        {"KV_LOAD_LAYOUT4", 3396}, {"KV_LOAD_LAYOUT5", 3397}, {"KV_LOAD_LAYOUT6", 3398},
    };
    // The enumeration itself has to exist before values can be added to it.
    check_registration(engine->RegisterEnum("kv_command_id"));
    for (const auto& [name, value] : ids)
        check_registration(engine->RegisterEnumValue("kv_command_id", name, value));
}

// The engine hands strings over as script_string.
#define KV_FN(decl, fn) \
    check_registration(engine->RegisterGlobalFunction(decl, asFUNCTION(engine_call<fn>::call), asCALL_CDECL))
#define KV_FNPR(decl, fn, params, ret) \
    check_registration(engine->RegisterGlobalFunction(decl, asFUNCTIONPR(fn, params, ret), asCALL_CDECL))

void register_application(asIScriptEngine* engine)
{
    // The first string is the name and signature that scripts see, and it may differ from the C++
    // name. The engine cannot compare it with the C++ function, so parameter types, their order
    // and the return type must be kept in agreement by hand.
    KV_FN("bool kv_clipboard_image_exists()", clipboard_image_exists);
    KV_FN("kv_size kv_clipboard_image_size()", clipboard_size);
    KV_FN("void kv_cmd(int)", kv_cmd);
    KV_FN("kv_image get_active_image()", get_active_image);
    KV_FN("kv_canvas get_active_canvas()", get_active_canvas);
    KV_FN("kv_image open_image(string)", open_image);
    // Overloads share one script name and are told apart by parameters; on the C++ side they have
    // distinct names, so the macro can take each function without naming its signature.
    KV_FN("kv_image open_image(string,int)", open_image_in);
    KV_FN("kv_image new_image(int,int,int)", new_image);
    KV_FN("kv_image new_image(kv_size,int)", new_image_of_size);
    KV_FN("kv_layer paste(kv_image,bool)", paste);
    KV_FN("void message_box_ok(string)", message_box_ok);
    KV_FN("void show_script_window()", show_script_window);
    KV_FN("string get_kv_dir()", get_kv_dir);
    KV_FN("string get_open_file_name()", get_open_file_name);
    KV_FN("void set_window_title(string)", set_window_title);
    KV_FN("bool is_esc_pressed()", is_esc_pressed);
}

void register_pictures_and_layers(asIScriptEngine* engine)
{
    KV_FN("kv_layer get_active_layer(kv_image)", get_active_layer);
    KV_FN("void set_active_layer(kv_image,kv_layer)", set_active_layer);
    KV_FN("int get_layer_count(kv_image)", get_layer_count);
    KV_FN("kv_layer get_layer(kv_image,int)", get_layer);
    KV_FN("int get_width(kv_image)", image_width);
    KV_FN("int get_height(kv_image)", image_height);
    KV_FN("bool add_size(kv_image,int,int,int,int)", add_size);
    KV_FN("kv_rgb get_color(kv_image,int,int)", get_color);
    KV_FN("string get_name(kv_image)", get_image_name);
    KV_FN("void set_name(kv_image,string)", set_image_name);
    KV_FN("void set_confirm_save_changes(kv_image,bool)", set_confirm_save_changes);
    KV_FN("void set_visible(kv_layer,bool)", set_visible);
    KV_FN("bool get_visible(kv_layer)", get_visible);
    KV_FN("void set_opacity(kv_layer,int)", set_opacity);
    KV_FN("int get_opacity(kv_layer)", get_opacity);
    KV_FN("void set_name(kv_layer,string)", set_layer_name);
    KV_FN("string get_name(kv_layer)", get_layer_name);
    KV_FN("void set_blend_mode(kv_layer,int)", set_blend_mode);
    KV_FN("int get_blend_mode(kv_layer)", get_blend_mode);
    KV_FN("string get_blend_mode_name(int)", get_blend_mode_name);
    KV_FN("int get_level(kv_layer)", get_level);
    KV_FN("bool is_folder(kv_layer)", is_folder);
    KV_FN("bool is_open_folder(kv_layer)", is_open_folder);
    KV_FN("bool is_close_folder(kv_layer)", is_close_folder);
    KV_FN("bool is_group(kv_layer)", is_group);
    KV_FN("int get_id(kv_layer)", get_layer_id);
}

void register_canvases(asIScriptEngine* engine)
{
    KV_FN("void add_koma_guide_line(kv_canvas,kv_point,kv_point)", add_koma_guide_points);
    KV_FN("void add_koma_guide_line(kv_canvas,double,double,double,double)", add_koma_guide_line);
    KV_FN("void set_scale(kv_canvas,double)", set_scale);
    KV_FN("double get_scale(kv_canvas)", get_scale);
    KV_FN("void set_rotate(kv_canvas,double)", set_rotate);
    KV_FN("double get_rotate(kv_canvas)", get_rotate);
    KV_FN("void set_origin(kv_canvas,kv_point)", set_origin);
    KV_FN("kv_point get_origin(kv_canvas)", get_origin);
    // The same script name also exists for kv_image; the handle's type selects between the canvas
    // view's size and the picture's size.
    KV_FN("int get_width(kv_canvas)", canvas_width);
    KV_FN("int get_height(kv_canvas)", canvas_height);
    KV_FN("void read_mouse_input(kv_canvas)", read_mouse_input);
    KV_FN("void read_mouse_input(kv_canvas,string)", read_mouse_input_with);
    KV_FN("kv_point get_mouse_point(kv_canvas)", get_mouse_point);
    KV_FN("int get_mouse_input_status(kv_canvas)", get_mouse_input_status);
}

void register_colours_brush_output(asIScriptEngine* engine)
{
    KV_FN("kv_rgb to_rgb(kv_hsv)", to_rgb);
    KV_FN("kv_hsv to_hsv(kv_rgb)", to_hsv);
    KV_FN("kv_rgb get_select_color()", get_select_color);
    KV_FN("kv_rgb get_back_color()", get_back_color);
    KV_FN("void set_select_color(kv_rgb)", set_select_color);
    KV_FN("void set_select_color(int,int,int)", set_select_color3);
    KV_FN("void set_back_color(kv_rgb)", set_back_color);
    KV_FN("void set_back_color(int,int,int)", set_back_color3);
    // The generic functions read and write the call object themselves, so they are registered
    // directly with asCALL_GENERIC and not through KV_FN, which always uses the cdecl convention.
    check_registration(engine->RegisterGlobalFunction("double get_brush_size()", asFUNCTION(get_brush_size_generic),
                                         asCALL_GENERIC));
    check_registration(engine->RegisterGlobalFunction("double get_brush_dparam(int)", asFUNCTION(get_brush_dparam_generic),
                                         asCALL_GENERIC));
    KV_FN("void set_brush_size(double)", set_brush_size);
    KV_FN("void set_brush_dparam(int,double)", set_brush_dparam);
    KV_FN("void puts(string)", puts_text);
    KV_FN("void puts(double)", puts_number);
    KV_FN("void puts(string,double)", puts_text_number);
    KV_FN("void kv_dputs(string)", kv_dputs);
    KV_FN("float testf(float)", testf);
    // The system function is bound without a wrapper, hence the stdcall convention. It counts
    // milliseconds as an unsigned 32-bit number, but scripts see an int, so the value turns
    // negative after 2^31 ms, about 24.8 days. Scripts should use differences between two
    // readings, not the reading itself.
    check_registration(engine->RegisterGlobalFunction("int time_get_time()", asFUNCTION(timeGetTime), asCALL_STDCALL));
    KV_FN("kv_time get_current_time()", get_current_time);
    KV_FN("string get_current_time_string1()", get_current_time_string1);
    KV_FN("string to_s(int)", to_s_int);
    KV_FN("string to_s(double)", to_s_double);
    KV_FN("int rand()", script_rand);
    KV_FN("void srand(uint32)", script_srand);
}

// The built-in blend names: key, Japanese, English.
struct blend_name {
    // Four characters and the terminator. Shorter keys are padded with a space, as in "mul ", and
    // the space is part of the key.
    const char key[5];
    const char* japanese;
    const char* english;
};

// The table is searched from the top and the first match wins, so a new entry needs a key that is
// not yet present.
constexpr blend_name kBlendNames[] = {
    {"norm", "通常", "normal"},         {"mul ", "乗算", "multiply"},
    {"scrn", "スクリーン", "screen"},   {"lddg", "加算", "add"},
    {"sub ", "減算", "subtract"},       {"over", "オーバーレイ", "overlay"},
    {"dark", "比較(暗)", "darken"},     {"lite", "比較(明)", "lighten"},
    {"diff", "差の絶対値", "difference"}, {"colr", "カラー", "color"},
    {"hLit", "ハードライト", "hard light"}, {"lLit", "リニアライト", "linear light"},
    {"vLit", "ビビッドライト", "vivid light"}, {"pLit", "ピンライト", "pin light"},
    {"sLit", "ソフトライト", "soft light"}, {"div ", "覆い焼きカラー", "color dodge"},
    {"idiv", "焼き込みカラー", "color burn"}, {"lbrn", "焼き込み（リニア)", "linear burn"},
    {"smud", "除外", "exclusion"},      {"pass", "通過", "pass"},
};

int32_t key_of(const char* text)
{
    // Builds the number byte by byte, so the result does not depend on the machine's byte order:
    // "norm" is 6E 6F 72 6D and gives 0x6D726F6E. The cast to uint8_t comes before widening so
    // that a character above 0x7F cannot spread its sign bit over the other bytes.
    return static_cast<int32_t>(uint32_t(uint8_t(text[0])) | uint32_t(uint8_t(text[1])) << 8 |
                                uint32_t(uint8_t(text[2])) << 16 | uint32_t(uint8_t(text[3])) << 24);
}

}  // namespace

std::string blend_mode_display_name(int32_t key)
{
    // Built-in keys are tried first, so a custom blend function that reuses one of them is still
    // shown under the built-in name.
    for (const blend_name& entry : kBlendNames)
        if (key_of(entry.key) == key)
            return ui_language_japanese ? cp932(entry.japanese) : std::string(entry.english);
    // Custom functions are looked up only once the application object exists; before that an
    // unknown key simply reads "?".
    if (!get_c_app0())
        return "?";
    const c_blend_func_data* custom = find_blend_func_by_key(key);
    // A custom function has a single name, which is returned as stored whatever the interface
    // language.
    return custom ? custom->name : std::string("?");
}

void register_script_api(asIScriptEngine* engine)
{
    // Types come first because the engine parses each function declaration as it is registered and
    // refuses one that names an unknown type; the drawing functions too need kv_canvas and
    // kv_point. The declarations also use "string", which is not registered here, so the caller
    // must have added the string type to the engine beforehand.
    register_types(engine);
    register_command_ids(engine);
    register_application(engine);
    register_pictures_and_layers(engine);
    register_canvases(engine);
    register_drawing(engine);
    register_colours_brush_output(engine);
}

}  // namespace paint::nas
