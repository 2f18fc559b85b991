/*
 * Builds and takes down the application object, and answers the global lookups through which other
 * code reaches it. The constructor publishes the object and installs hooks that lead back to it;
 * the destructor removes them and withdraws the published pointer as its last step. A second
 * pointer marks the object as complete and is cleared first, so idle and timed calls stop before
 * any member goes. The step and colour lookups fall back to a neutral value when there is nothing
 * to ask.
 */
#include "app/core/app_object.h"

#include "paint/seams/app_view_services.h"

#include "app/base/app_dirs.h"
#include "app/core/app_listener.h"
#include "app/base/idle_handler.h"
#include "app/forms/progress_form.h"
#include "app/forms/name_forms.h"
#include "app/forms/picture_size_forms.h"
#include "app/core/list_steps.h"
#include "app/core/form_services.h"
#include "paint/tools/tool_data.h"
#include "app/core/windows.h"
#include "paint/canvas/c_view.h"
#include "app/core/toolkit_hooks.h"
#include "paint/color/color_mgr.h"
#include "paint/base/utility.h"
#include "paint/brush/brush_mgr.h"
#include "paint/brush_engine/brush_engine.h"
#include "paint/layer/image_object.h"
#include "paint/picture/pic.h"
#include "paint/seams/app_listener.h"
#include "paint/seams/app_picture_services.h"
#include "paint/seams/app_services.h"
#include "paint/seams/app_tool_services.h"
#include "paint/seams/zoom_steps.h"
#include "paint/view/view_devices.h"
#include "paint/view/view_services.h"
#include "paint/settings/config.h"
#include "paint/undo/temp_files.h"

namespace paint {

namespace {

// Not owned. It is set from the constructor's body to the end of the destructor's, so it can
// answer an object that is only partly built or partly taken down.
c_app0* published_app = nullptr;

// The zoom steps over the application's list, which the engine's wheel and commands use.
double app_next_zoom_step(double x)
{
    const TStringList* list = get_zoom_list();
    return list ? next_zoom_step(*list, x) : x;
}

double app_prev_zoom_step(double x)
{
    const TStringList* list = get_zoom_list();
    return list ? prev_zoom_step(*list, x) : x;
}

double app_max_zoom_step()
{
    const TStringList* list = get_zoom_list();
    // Without the list the zoom range is 0.0625 (1/16) to 8.
    return list ? max_zoom_step(*list) : 8.0;
}

double app_min_zoom_step()
{
    const TStringList* list = get_zoom_list();
    return list ? min_zoom_step(*list) : 0.0625;
}
// Unlike published_app, this is not set by the constructor here, so code that needs every service
// must ask for this one.
c_app0* complete_app = nullptr;

}  // namespace

c_app0::c_app0()
    : canvas_size_form(std::make_unique<c_canvas_size_form>()),
      select_expand_form(std::make_unique<c_select_expand_form>()),
      brush_set_form(std::make_unique<c_brush_set_form>()),
      custom_brush_form(std::make_unique<c_custom_brush_form>()),
      layer_option_form(std::make_unique<c_layer_option_form>()),
      channel_option_form(std::make_unique<c_channel_option_form>()),
      zoom_steps(std::make_unique<TStringList>()),
      recent_files(std::make_unique<TStringList>()),
      recent_folders(std::make_unique<TStringList>()),
      brush_sizes(std::make_unique<TStringList>())
{
    // The lists already exist at this point, because the initializer list runs before the body;
    // code that finds the published object can use them at once.
    set_c_app0(this);
    // This hook holds the object itself, while the ones below look it up on each call, so it must
    // be emptied before the object is gone.
    app_recent_file_hook() = [this](const std::string& path) { add_recent_file(path); };
    set_zoom_step_source(zoom_step_source{app_next_zoom_step, app_prev_zoom_step, app_max_zoom_step, app_min_zoom_step});
    set_view_transform_hook(on_view_transform_changed_in_app);
    app_view_services().open_view = [](Pic* pic, int kind) {
        if (c_app0* app = get_c_app0())
            app->open_view(pic, kind);
    };
    app_view_services().open_view_count = [] {
        c_app0* app = get_c_app0();
        return app ? app->open_views.size() : 0;
    };
    set_views_cursor_sink([](int id) {
        if (c_app0* app = get_c_app0())
            app->set_cursor_id(id);
    });
    install_psd_form_window();
}

c_app0::~c_app0()
{
    // From here on app_run_idle_step and app_tick_timed_ui do nothing, so a timer tick during the
    // teardown cannot reach half-deleted members.
    set_complete_app(nullptr);
    uninstall_psd_form_window();
    key_form.reset();
    ui_mgr.reset();
    // Views and pictures go before the services they use; whoever follows the current picture
    // lets it go first.
    set_current_view(nullptr);
    delete_all(closed_views);
    delete_all(open_views);
    delete_all(closed_pictures);
    delete_all(open_pictures);
    delete_all(app_messages);
    // The colour manager outlives the listener by several steps, so it has to forget the listener
    // before app_impl is deleted.
    if (color_mgr && app_impl)
        color_mgr->remove_listener(app_impl.get());
    app_impl.reset();
    close_key_tables(*this);
    // The global pointer is cleared before its object is deleted, so code that asks during the
    // deletion gets null and not a dying object. The temporary files, colour manager and tool data
    // follow the same order.
    set_brush_engine(nullptr);
    brush_engine.reset();
    clip_source.reset();
    set_temp_files(nullptr);
    temp_files.reset();
    // The brush manager has no owning member here, so it is deleted through its global pointer.
    delete get_brush_mgr();
    set_brush_mgr(nullptr);
    set_color_mgr(nullptr);
    color_mgr.reset();
    set_tool_data(nullptr);
    tool_data.reset();
    remove_toolkit_settings();
    if (config) {
        try {
            config.reset();
        } catch (...) {
            debug_print_line("error: the settings were not written");
        }
    }
    set_config(nullptr);
    // Adding an entry moves it to the end, so the newest are last and trimming drops from the
    // front: of 13 files the first 3 go.
    trim_to_newest(*recent_files, 10);
    write_list(*recent_files, get_settings_dir_string() + "\\config\\recent_files.txt");
    trim_to_newest(*recent_folders, 6);
    write_list(*recent_folders, get_settings_dir_string() + "\\config\\recent_folders.txt");
    app_recent_file_hook() = nullptr;
    set_zoom_step_source(zoom_step_source{});
    set_views_cursor_sink(nullptr);
    app_view_services().open_view = nullptr;
    app_view_services().open_view_count = nullptr;
    set_view_transform_hook(nullptr);
    // Comes last so that the steps above can still find the object. The zoom and brush-size lists
    // are still alive here, as members are destroyed only after this body.
    set_c_app0(nullptr);
}

// A false result and an exception both end as a trace line; the destructor calls this, and an
// exception leaving it would end the program.
void c_app0::write_list(const TStringList& list, const std::string& path)
{
    try {
        if (!list.save_to_file(path))
            debug_print_line("error: not written: " + path);
    } catch (...) {
        debug_print_line("error: not written: " + path);
    }
}

HDC c_app0::create_compatible_dc()
{
    // A null argument gives a memory context compatible with the screen. The caller must free it
    // with DeleteDC, and must select a bitmap into it before drawing, since a new one holds a
    // single monochrome pixel.
    return CreateCompatibleDC(nullptr);
}

void c_app0::add_recent_file(const std::string& path)
{
    move_to_end(*recent_files, path);
    if (c_windows* windows = get_windows())
        windows->add_recent_file(path);
}

void c_app0::add_recent_folder(const std::string& folder)
{
    move_folder_to_end(*recent_folders, folder);
    if (c_windows* windows = get_windows())
        windows->add_recent_folder(folder);
}

void c_app0::toggle_tool_windows()
{
    c_windows* windows = get_windows();
    // Returning before the flag flips keeps it in step with what the docks really show.
    if (!windows || !windows->current_window())
        return;
    if (tool_windows_hidden)
        windows->show_all_docks();
    else
        windows->hide_all_docks();
    tool_windows_hidden = !tool_windows_hidden;
}

void c_app0::show_tool_windows()
{
    if (c_windows* windows = get_windows())
        windows->show_all_docks();
}

c_app0* get_c_app0()
{
    return published_app;
}

c_app0* get_complete_app()
{
    return complete_app;
}

void set_c_app0(c_app0* app)
{
    published_app = app;
    // The listener registry is open exactly while an application is published, so both change in
    // this one place.
    set_app_listener_registry_open(app != nullptr);
}

void set_complete_app(c_app0* app)
{
    complete_app = app;
}

CanvasView* get_current_canvas_view_fwd()
{
    return get_current_canvas_view();
}

CPicture* get_current_cpicture()
{
    return get_current_pic();
}

Rgb app_get_select_color()
{
    const ColorMgr* colours = get_color_mgr();
    return colours ? colours->get_select_rgb() : Rgb{0, 0, 0};
}

Rgb app_get_back_color()
{
    const ColorMgr* colours = get_color_mgr();
    return colours ? colours->get_back_rgb() : Rgb{255, 255, 255};
}

Layer* current_layer_of(Pic* pic)
{
    return pic ? pic->current_layer() : nullptr;
}

TStringList* get_zoom_list()
{
    c_app0* app = get_c_app0();
    // The list stays the application's; a caller must not keep the pointer beyond its life.
    return app ? app->zoom_steps.get() : nullptr;
}

namespace {

const TStringList* brush_size_list()
{
    c_app0* app = get_c_app0();
    return app ? app->brush_sizes.get() : nullptr;
}

}  // namespace

double next_brush_size(double x)
{
    const TStringList* list = brush_size_list();
    return list ? next_brush_size(*list, x) : x;
}

double prev_brush_size(double x)
{
    const TStringList* list = brush_size_list();
    return list ? prev_brush_size(*list, x) : x;
}

}  // namespace paint

void app_run_idle_step(uint8_t* done)
{
    if (paint::c_app0* app = paint::get_complete_app())
        app->on_idle(done);
}

bool app_view_in_motion()
{
    return paint::gamepad_view_moved || paint::mouse3d_view_moved;
}

bool app_stroke_in_progress()
{
    paint::Pic* pic = get_current_pic();
    // No current picture counts as no stroke.
    return pic && paint::pic_is_painting(pic);
}

void app_tick_timed_ui()
{
    if (paint::c_app0* app = paint::get_complete_app())
        app->tick_timed_ui();
}
