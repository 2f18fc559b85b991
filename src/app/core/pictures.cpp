// Part of c_app0.
// Pictures and views: opening by path or dialog, making new pictures, and the views that show
// them with the one current view.
#include "app/core/native_hosts.h"
#include <QFileDialog>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

#include "app/base/app_text.h"
#include "app/core/app_object.h"
#include "app/core/app_listener.h"
#include "app/core/view_ops.h"
#include "app/forms/picture_size_forms.h"
#include "app/forms/save_dialogs.h"
#include "app/core/plugin_events.h"
#include "paint/tools/tool_data.h"
#include "app/core/windows.h"
#include "paint/canvas/c_view.h"
#include "paint/canvas/canvas_view.h"
#include "paint/base/c_stream.h"
#include "paint/base/file_util.h"
#include "paint/base/kv_bad_alloc.h"
#include "paint/base/t_stream.h"
#include "paint/base/utility.h"
#include "paint/formats/psd_loader.h"
#include "paint/formats/raster_io.h"
#include "paint/layer/layer.h"
#include "paint/picture/pic.h"
#include "paint/seams/app_picture_services.h"
#include "paint/seams/app_services.h"
#include "paint/settings/config_file.h"
#include "paint/settings/config_params.h"
#include "paint/tiles/tile_mgr.h"
#include "platform/cp932.h"
#include "platform/win32_dialogs.h"

namespace paint {

namespace {

// New pictures are refused above these sides.
constexpr int kMaxNewSide = 30000;

// The resolution as the picture keeps it, 16.16 fixed point: 1 to 32767 dpi, 72 for a value that
// is no number.
int32_t fixed_resolution(double dpi)
{
    // std::clamp cannot bring a NaN into range, and casting one to an integer is undefined, so it
    // is replaced first; infinities take the same 72.
    if (!std::isfinite(dpi))
        dpi = 72;
    // Adding 0.5 before the cast rounds to the nearest step: 72 gives 72 * 65536 = 4718592. The
    // upper limit keeps the result in 32 bits, as 32767 * 65536 = 2147418112 still fits and 32768
    // * 65536 would not.
    return static_cast<int32_t>(std::clamp(dpi, 1.0, 32767.0) * 65536 + 0.5);
}

enum class reader { none, psd, raster };

reader reader_for(const std::string& path)
{
    const std::string ext = to_lower(extract_file_ext(path));
    if (ext == ".psd")
        return reader::psd;
    if (ext == ".bmp" || ext == ".jpg" || ext == ".jpeg" || ext == ".png")
        return reader::raster;
    return reader::none;
}

// The PSD reader's picture with its tiles composited once; its exceptions go to the caller.
Pic* read_psd(const std::string& path)
{
    c_read_stream in(new t_file_stream(path, 0), 1024);
    std::unique_ptr<Pic> pic(load_psd(get_tile_mgr(), in));
    pic->initial_composite();
    return pic.release();
}

std::string folder_and_name(const Pic* pic)
{
    return ensure_trailing_char(pic->folder, '\\') + pic->file_name;
}

}  // namespace

// Expands the path first, so that a relative path finds the picture opened by its full one. The
// match is an exact string comparison, and the first in list order wins.
Pic* c_app0::find_open_picture_by_path(const std::string& path) const
{
    const std::string full = get_full_path(path);
    for (int i = 0; i < open_pictures.size(); ++i)
        if (folder_and_name(open_pictures[i]) == full)
            return open_pictures[i];
    return nullptr;
}

// Returns the picture already open under this path as it is, without a new view; otherwise loads
// it, lists it and opens a view on it. Null means a missing file, an extension without a reader or
// an image that did not load. Exceptions of the PSD reader pass through; open_picture_reporting
// turns them into messages.
Pic* c_app0::open_picture(const std::string& path)
{
    if (Pic* open = find_open_picture_by_path(path))
        return open;
    if (path.empty() || !file_exists(path))
        return nullptr;
    // Holds the picture until release below, so an exception in the steps between frees it and
    // leaves open_pictures unchanged.
    std::unique_ptr<Pic> pic;
    switch (reader_for(path)) {
    case reader::none:
        return nullptr;
    case reader::psd:
        pic.reset(read_psd(path));
        break;
    case reader::raster: {
        std::string reason;
        pic.reset(open_image_file(path, &reason));
        if (!pic) {
            show_message_box(kvplatform::shown_path(path) + "\r\n" + (reason.empty() ? ui_text("画像を読めません", "The image cannot be read") : reason), 0);
            return nullptr;
        }
        break;
    }
    }
    if (!pic->current_layer() && pic->layer_count() > 0)
        pic->set_current_layer(pic->layer_at(0));
    // The folder of the full path: a bare file name keeps the folder it was found in.
    const std::string full = get_full_path(path);
    pic->folder = ensure_trailing_char(extract_file_path(full), '\\');
    pic->file_name = extract_file_name(full);
    pic->id = ++next_id;
    Pic* opened = pic.release();
    open_pictures.push_back(opened);
    opened->restore_work_buffers();
    pic_add_listener(opened, app_impl.get());
    open_view(opened, 0);
    add_recent_file(full);
    return opened;
}

// Starts in the folder kept under parameter 30701 and writes the newly chosen folder back before
// loading, so it is remembered even if the file then fails to open. Cancelling changes nothing and
// returns null.
Pic* c_app0::open_picture_dialog()
{
    kvplatform::file_dialog_request request;
    request.title = ui_text("開く", "Open File");
    request.initial_folder = config_get_string_by_id(30701, "");
    request.filters.push_back({ui_text("画像", "Images"), "*.psd;*.kvi;*.jpg;*.png;*.bmp"});
    request.filter_index = 1;
    const std::optional<std::string> chosen = kvplatform::run_file_dialog(request);
    if (!chosen)
        return nullptr;
    const std::string folder_text = chosen_folder(QString::fromStdString(kvplatform::to_native_path(*chosen)));
    config_set_string_by_id(30701, folder_text);
    add_recent_folder(folder_text);
    return open_picture_reporting(*this, *chosen);
}

// Makes a picture with one layer, lists it and opens its view. Both sides must be 1 to 30000, or
// null is returned; running out of memory while building also gives null, after a message.
Pic* c_app0::new_picture(int width, int height, double resolution, const std::string& name)
{
    if (width == 0) {
        show_message_box(ui_text("幅が0です", "Width is 0"), 0);
        return nullptr;
    }
    if (height == 0)
        show_message_box(ui_text("高さが0です", "Height is 0"), 0);
    if (width <= 0 || width > kMaxNewSide || height < 1 || height > kMaxNewSide)
        return nullptr;
    std::unique_ptr<Pic> pic;
    try {
        pic = std::make_unique<Pic>(get_tile_mgr(), width, height);
        Layer* layer = pic->layers.insert_new_layer(0);
        layer->name = ui_text("レイヤー1", "layer1");
        pic->rebuild_tree();
        pic->set_current_layer(layer);
    } catch (const kv_bad_alloc&) {
        // The half-built picture is still held by pic, so returning frees it; it was not yet in
        // open_pictures.
        show_message_box(ui_text("メモリが足りないので新しい画像を作れません", "Not enough memory for a new picture"), 0);
        return nullptr;
    }
    const int32_t fixed = fixed_resolution(resolution);
    pic->resolution[0] = fixed;
    pic->resolution[3] = fixed;
    pic->id = ++next_id;
    pic->file_name = name;
    Pic* made = pic.release();
    open_pictures.push_back(made);
    pic_add_listener(made, app_impl.get());
    open_view(made, 0);
    return made;
}

Pic* c_app0::new_picture_dialog()
{
    int width = 0, height = 0, resolution = 0;
    {
        // The inner block ends the dialog and its modal guard before new_picture runs, which may
        // show a message box of its own.
        const c_modal_topmost modal;
        c_new_image_dialog form(params::new_pic_width, params::new_pic_height,
                                static_cast<int>(params::new_pic_resolution));
        if (!run_dialog(form))
            return nullptr;
        // toInt gives 0 for text that is not a whole number, so an empty width field ends in
        // new_picture's message about width 0.
        width = form.width_edit->text().toInt(nullptr, 10);
        height = form.height_edit->text().toInt(nullptr, 10);
        resolution = form.resolution_edit->text().toInt(nullptr, 10);
    }
    params::new_pic_width = width;
    params::new_pic_height = height;
    params::new_pic_resolution = resolution;
    return new_picture(width, height, resolution, "");
}

// Takes the remembered sides but a fixed 72 dpi, not the remembered resolution.
Pic* c_app0::new_picture_quick()
{
    return new_picture(params::new_pic_width, params::new_pic_height, 72, "");
}

void c_app0::open_view(Pic* pic, int kind)
{
    if (!pic)
        return;
    c_windows* windows = get_windows();
    // A view needs a main window to appear in, so one is opened first when there is none.
    if (windows && windows->main_form_count() == 0)
        windows->open_window();
    // The holder shows itself in the current main window as it is made.
    c_view* view = new c_view(pic, kind);
    // The view is listed before it is made current, because set_current_view reorders only views
    // it finds in open_views.
    open_views.push_back(view);
    set_current_view(view);
    view->set_cursor(view_cursor_for(pic, tool_cursor_id(get_current_tool())));
}

// Moves the view from open_views to closed_views without deleting it, and moves its picture to
// closed_pictures when no other open view shows it. Null is ignored.
void c_app0::close_view(c_view* view)
{
    if (!view)
        return;
    open_views.remove(view);
    closed_views.push_back(view);
    if (c_windows* windows = get_windows())
        windows->remove_view_page(view);
    // The closing view is already off the list, so 0 means it was the last one. Testing the result
    // of remove keeps a picture that is no longer listed from being added to closed_pictures
    // again.
    if (count_views_of_picture(view->picture) == 0 && open_pictures.remove(view->picture) > 0)
        closed_pictures.push_back(view->picture);
    unlink_views_of(*this, view);
}

int c_app0::count_views_of_picture(const Pic* pic) const
{
    int count = 0;
    for (int i = 0; i < open_views.size(); ++i)
        if (open_views[i]->picture == pic)
            ++count;
    return count;
}

void c_app0::set_current_view(c_view* view)
{
    Pic* pic = view ? view->picture : nullptr;
    // These two broadcasts come before the equality test, so they go out even when the view is
    // already current; plug-ins get -1 for no picture.
    notify_app_current_pic_changed(pic);
    plugin_notify_active_picture(pic ? pic->handle : -1);
    if (view == current_view_)
        return;
    c_view* old = current_view_;
    if (old)
        set_view_tool_mode(old, 0);
    Pic* old_pic = old ? old->picture : nullptr;
    // Two views of one picture share its work buffers, so they are released and restored only when
    // the picture itself changes.
    if (old_pic != pic) {
        // A stroke still open on the picture left behind keeps its sheet to the stroke's end.
        if (old_pic && open_pictures.index_of(old_pic) >= 0 && !pic_is_painting(old_pic))
            old_pic->release_work_buffers();
        if (pic)
            pic->restore_work_buffers();
    }
    current_view_ = view;
    set_current_pic(pic);
    set_current_canvas_view(c_view_canvas_view(view));
    // The picture's current view is the one that redraws its changed tiles during a stroke.
    if (pic)
        set_pic_current_view(pic, c_view_canvas_view(view));
    native_hosts_set_target_view(view);
    if (!view)
        return;
    // Keeps open_views in order of use with the current view last: with A, B and C open, making A
    // current gives B, C, A.
    if (open_views.remove(view) > 0)
        open_views.push_back(view);
    if (c_windows* windows = get_windows())
        windows->show_view_page(view);
    set_view_tool_mode(view, get_current_tool());
}

void c_app0::set_tool(int tool)
{
    if (tool_data)
        tool_data->set_tool(tool);
    set_cursor_id(tool_cursor_id(tool));
    if (current_view_ && current_view_->picture) {
        // A float is committed while the old tool mode is still set on the view, before the new
        // mode replaces it.
        current_view_->picture->commit_float();
        set_view_tool_mode(current_view_, tool);
    }
    notify_app_tool_changed(tool);
}

void c_app0::set_selection_visible(bool visible)
{
    params::view_option_30403 = visible;
    if (visible)
        return;
    for (int i = 0; i < open_views.size(); ++i)
        redraw_view(open_views[i]);
}

Pic* open_picture_reporting(c_app0& app, const std::string& path)
{
    try {
        return app.open_picture(path);
    } catch (const char* what) {
        // The reader has said why already.
        if (what == kPsdErrorTold)
            return nullptr;
        // The text "nop" stands for an unsupported format and other text for damage. The null test
        // comes first because a std::string must not be built from a null pointer.
        const bool unsupported = what && std::string(what) == "nop";
        show_message_box(unsupported ? ui_text("対応していない形式です: ", "Kovral does not support this file: ") + kvplatform::shown_path(path)
                                     : ui_text("ファイルが壊れています: ", "The file is damaged: ") + kvplatform::shown_path(path),
                         0);
    } catch (const std::exception&) {
        show_message_box(ui_text("ファイルを読めません: ", "The file cannot be read: ") + kvplatform::shown_path(path), 0);
    }
    return nullptr;
}

Pic* open_picture_for_plugin(const std::string& path)
{
    c_app0* app = get_c_app0();
    return app ? app->open_picture(path) : nullptr;
}

// Without a description the picture gets 72 dpi and no name. A description's folder is set only
// after new_picture has succeeded, since that function takes none.
Pic* new_picture_for_plugin(int width, int height, const new_picture_description* description)
{
    c_app0* app = get_c_app0();
    if (!app)
        return nullptr;
    if (!description)
        return app->new_picture(width, height, 72, "");
    Pic* pic = app->new_picture(width, height, description->resolution, description->name);
    if (pic && !description->folder.empty()) {
        // The folder keeps the separator it is written with.
        const char separator = description->folder.find('/') != std::string::npos ? '/' : '\\';
        pic->folder = ensure_trailing_char(description->folder, separator);
    }
    return pic;
}

}  // namespace paint
