/*
 * Finds the entry points of two optional libraries by export name and keeps them in function-local
 * statics, returned by reference so that all callers share them. load_snavi binds straight into
 * the shared table, while load_tabletpc fills a local one and publishes it only once the pen
 * reader is found. read_pen_info calls through that table and passes the pressure on.
 */
#include "paint/base/input_devices.h"

#include "paint/base/file_util.h"
#include "platform/win32_library.h"
#include "platform/win32_trace.h"

namespace paint {

namespace {

// A missing export leaves the entry null, so callers test it before the call. The signature comes
// from the field's type and is not checked against the library.
template <typename F>
void bind(HMODULE library, const char* name, F& entry) {
    entry = reinterpret_cast<F>(GetProcAddress(library, name));
}

HMODULE open_library(const std::string& app_dir, const char* file) {
    const std::string path = app_dir + "\\plugin\\" + file;
    if (!file_exists(kvplatform::library_file_path(path)))
        return nullptr;
    return LoadLibraryExA(path.c_str(), nullptr, 0);
}

}  // namespace

snavi_entry_points& snavi_api()
{
    static snavi_entry_points api;
    return api;
}

tabletpc_entry_points& tabletpc_api()
{
    static tabletpc_entry_points api;
    return api;
}

int& pointer_pressure()
{
    static int pressure = 1024;
    return pressure;
}

pen_info read_pen_info()
{
    pen_info info;
    // Without the library the record returned has pressure 0, but pointer_pressure keeps its
    // value, 1024 at start.
    if (!tabletpc_api().get_pen_info)
        return info;
    tabletpc_api().get_pen_info(&info);
    pointer_pressure() = info.pressure;
    OutputDebugStringA((std::to_string(info.pressure) + "\n").c_str());
    return info;
}

bool& tabletpc_api_setting()
{
    static bool on = false;
    return on;
}

bool load_snavi(const std::string& app_dir, HWND window)
{
    const HMODULE library = open_library(app_dir, "kv_snavi.dll");
    if (!library)
        return false;
    snavi_entry_points& api = snavi_api();
    bind(library, "snavi_init", api.init);
    bind(library, "snavi_event_filter", api.event_filter);
    bind(library, "snavi_get_event_type", api.get_event_type);
    bind(library, "snavi_get_motion_data", api.get_motion_data);
    bind(library, "snavi_get_button_number", api.get_button_number);
    if (api.init)
        api.init(window);
    // True even if some entries were not found; present() tells whether the message entries are
    // usable.
    return true;
}

bool load_tabletpc(const std::string& app_dir, HWND window)
{
    const HMODULE library = open_library(app_dir, "kv_tabletpc.dll");
    if (!library)
        return false;
    tabletpc_entry_points api;
    bind(library, "tabletpc_init", api.init);
    bind(library, "wm_pointerdown", api.pointer_down);
    bind(library, "wm_pointerupdate", api.pointer_update);
    bind(library, "wm_pointerup", api.pointer_up);
    bind(library, "get_pen_info", api.get_pen_info);
    // Taking pointer messages without a way to read the pen would lose them: not bound.
    if (!api.get_pen_info) {
        // The pointers bound so far die with the library, but they are only in the local table;
        // the shared one is untouched.
        FreeLibrary(library);
        return false;
    }
    // Stored before init runs, so a pointer message arriving during init already finds the hooks.
    tabletpc_api() = api;
    if (api.init)
        api.init(window);
    return true;
}

}  // namespace paint
