/*
 * Builds the application's services in dependency order and publishes most of them through global
 * setters, so that later steps can reach earlier ones. The lists and the configuration come first,
 * the window manager after the services, and the object is announced as complete only then; the
 * command dispatcher and the script host follow. The destructor takes those last steps back in
 * reverse, before the base class is destroyed.
 */
#include "app/start/paint_app.h"

#include "app/base/app_dirs.h"
#include "app/commands/save_commands.h"
#include "app/core/app_listener.h"
#include "app/commands/command_dispatcher.h"
#include "app/core/list_steps.h"
#include "app/panels/layer/layer_list.h"
#include "paint/tools/tool_data.h"
#include "app/window/window_manager.h"
#include "app/core/toolkit_hooks.h"
#include "paint/color/color_mgr.h"
#include "paint/base/file_util.h"
#include "paint/brush/brush_mgr.h"
#include "paint/brush_engine/brush_engine.h"
#include "paint/seams/app_services.h"
#include "paint/settings/config.h"
#include "paint/tiles/tile_mgr.h"
#include "paint/undo/temp_files.h"
#include "platform/cp932.h"

namespace paint {

namespace {

// The list file when it exists, else the built-in text.
void load_list(TStringList& list, const std::string& path, const char* fallback)
{
    // A file replaces the built-in text altogether. With neither a file nor a fallback, as for the
    // recent lists on a first run, nothing is added.
    if (file_exists(path))
        list.load_from_file(path);
    else if (fallback)
        list.append_text(fallback);
}

QPixmap icon(const char* name)
{
    // A file that cannot be read gives a null pixmap, not an exception, so a missing icon does not
    // stop start-up.
    return QPixmap(get_app_dir() + "/icon/" + name);
}

}  // namespace

c_paint_app::c_paint_app()
{
    const std::string config_dir = get_settings_dir_string() + "\\config\\";
    load_list(*zoom_steps, config_dir + "scale.txt", kDefaultZoomSteps);
    load_list(*brush_sizes, config_dir + "brush_size.txt", kDefaultBrushSizes);
    load_list(*recent_files, config_dir + "recent_files.txt", nullptr);
    load_list(*recent_folders, config_dir + "recent_folders.txt", nullptr);
    // The recent lists come from files written by earlier runs, so blank lines and repeated
    // folders are removed before anything uses them.
    drop_empty_entries(*recent_files);
    drop_empty_entries(*recent_folders);
    drop_repeated_folders(*recent_folders);

    config = std::make_unique<c_config>();
    set_config(config.get());
    config->load();
    install_toolkit_settings(config.get());
    tool_data = std::make_unique<c_tool_data>();
    set_tool_data(tool_data.get());
    tool_data->init_default_key_data();
    color_mgr = std::make_unique<ColorMgr>();
    set_color_mgr(color_mgr.get());
    auto brushes = std::make_unique<c_brush_mgr>();
    set_brush_mgr(brushes.get());
    // release() gives up ownership before init runs, so an exception in init does not delete a
    // manager that is already published.
    brushes.release()->init();
    sc_tile_mgr = get_sc_tile_mgr();
    temp_files = std::make_unique<c_temp_files>();
    set_temp_files(temp_files.get());
    apply_temp_dir_setting();
    brush_engine = std::make_unique<BrushEngine>();
    set_brush_engine(brush_engine.get());
    init_key_tables(*this);
    app_impl = std::make_unique<c_app_impl>(this);
    app_impl->load_cursors(get_app_dir_string() + "\\cursor");
    color_mgr->add_listener(app_impl.get());
    brush_engine->set_stroke_color(color_mgr->get_select_rgb());
    // The deleter is supplied here, where the full definition of c_ui_mgr is known, as delete
    // needs it to run the destructor.
    ui_mgr = {new c_ui_mgr, [](c_ui_mgr* windows) { delete windows; }};

    layer_visible0 = icon("layer_visible0.bmp");
    layer_visible1 = icon("layer_visible1.bmp");
    folder_open = icon("folder_open.bmp");
    folder_close = icon("folder_close.bmp");
    set_complete_app(this);
    install_command_dispatcher(true);
    script_host = std::make_unique<nas::n_angel_script>();
    // The layer list is given the addresses of these members, not copies, so they must be
    // withdrawn before this object goes.
    set_layer_list_icons({&layer_visible0, &layer_visible1, &folder_open, &folder_close});
}

c_paint_app::~c_paint_app()
{
    // The script host goes first, while the services that scripts reach are still there; they are
    // released only after this body ends.
    script_host.reset();
    install_command_dispatcher(false);
    set_complete_app(nullptr);
    layer_visible0 = layer_visible1 = folder_open = folder_close = QPixmap();
    set_layer_list_icons({});
}

}  // namespace paint
