/*
 * Runs the program from its arguments to its exit status. run_program makes the Qt application,
 * then start_application builds an AppRoot, which brings up the toolkit, the application object
 * and the first window in that order. A failure on the way is shown as a message and becomes a
 * null root and status 1.
 */
#include "app/start/app_root.h"

#include <cstring>

#include "app/base/app_text.h"
#include "app/start/paint_app.h"
#include "app/start/event_filter.h"
#include "app/window/main_window.h"
#include "app/plugin_host/plugin_manager.h"
#include "app/base/paint_shown_window.h"
#include "app/window/window_manager.h"
#include "core/vcvcl/tapplication.h"
#include "paint/seams/app_services.h"
#include "paint/settings/config_params.h"
#include "platform/cp932.h"
#include "platform/win32_dialogs.h"
#include "platform/win32_msgbox.h"
#include "platform/win32_window.h"

namespace paint {

AppRoot::AppRoot()
{
    TApplication::create_global(GetModuleHandleA(nullptr));
    try {
        app = std::make_unique<c_paint_app>();
        app->ui_mgr->new_main_form(-1);
    } catch (...) {
        // The destructor does not run for a constructor that throws, and the member would be freed
        // only after this block, so the application object is dropped here while the toolkit still
        // exists.
        app.reset();
        TApplication::destroy_global();
        throw;
    }
    if (params::gui_scale != 100)
        broadcast_gui_scale();
}

AppRoot::~AppRoot()
{
    // Explicit, because a member is otherwise destroyed after the destructor's body, when the
    // toolkit is already gone.
    app.reset();
    TApplication::destroy_global();
}

void read_debug_switches(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "debug_kv_devu") == 0)
            plugin_debug_kv_devu = true;
        if (std::strcmp(argv[i], "debug_kv_ex") == 0)
            plugin_debug_kv_ex = true;
    }
}

namespace {

// The reason an exception gives, as code page 932 text.
std::string reason_of(std::exception_ptr error)
{
    // Rethrows to sort by type: a thrown C string is used as it is (null gives empty text), what()
    // is converted from UTF-8.
    try {
        std::rethrow_exception(error);
    } catch (const char* text) {
        return text ? text : "";
    } catch (const std::exception& e) {
        return kvplatform::utf8_to_cp932(e.what());
    } catch (...) {
        return "unknown";
    }
}

}  // namespace

std::unique_ptr<AppRoot> start_application()
{
    try {
        return std::make_unique<AppRoot>();
    } catch (...) {
        show_message_box(ui_text("起動できません: ", "Kovral cannot start: ") + reason_of(std::current_exception()), 0);
        return nullptr;
    }
}

int run_program(int argc, char** argv)
{
    read_debug_switches(argc, argv);
    // QApplication keeps a reference to this count, so it must outlive qt_app.
    int qt_argc = argc;
    QKVApplication qt_app(qt_argc, argv);
    kvplatform::set_message_box_handler(kvplatform::show_qt_message_box);
    kvplatform::set_file_dialog_handler(kvplatform::show_qt_file_dialog);
    NPluginManager plugins;
    // Set before start_application, whose failure message has a text for each language.
    ui_language_japanese = 1;
    std::unique_ptr<AppRoot> root = start_application();
    if (!root)
        return 1;
    auto filter = std::make_unique<EventFilter>();
    qt_app.installEventFilter(filter.get());
    // The window paints before the pictures load: a big one holds the GUI thread a while.
    if (argc > 1)
        paint_shown_window(get_ui_mgr()->current_form);
    for (int i = 1; i < argc; ++i)
        open_picture_reporting(*root->app, kvplatform::from_native_path(argv[i]));
    const int status = QApplication::exec();
    // Deleting the filter also uninstalls it, so events sent while the root is torn down no longer
    // pass through it.
    filter.reset();
    root.reset();
    return status;
}

}  // namespace paint
