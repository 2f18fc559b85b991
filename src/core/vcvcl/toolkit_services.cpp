/*
 * Holds the toolkit's shared state in function-local statics, made at first use, and answers from
 * an installed hook or else from a built-in default.
 */
#include "core/vcvcl/toolkit_services.h"

#include "platform/win32_gdi.h"
#include "platform/win32_trace.h"

pointer_library& pointer_input() {
    static pointer_library library;
    return library;
}

int& current_pen_pressure() {
    static int pressure = 1024;
    return pressure;
}

pen_info fetch_pen_info() {
    pen_info info;
    // Without the export the record stays zeroed and the current pen pressure keeps its last
    // value.
    if (!pointer_input().get_pen_info) return info;
    pointer_input().get_pen_info(&info);
    current_pen_pressure() = info.pressure;
    OutputDebugStringA(("pen pressure " + std::to_string(info.pressure) + "\n").c_str());
    return info;
}

toolkit_settings& toolkit_config() {
    static toolkit_settings settings;
    return settings;
}

int number_param(int id) {
    // An installed hook answers for every id, so the defaults below no longer count; its double is
    // cut toward zero, 150.9 becoming 150.
    if (toolkit_config().get_number_param) return static_cast<int>(toolkit_config().get_number_param(id));
    switch (id) {
    case kParamPickerSize: return 150;
    case kParamPickerStyle: return 1;
    default: return 0;
    }
}

int ui_config_int(const std::string& key, int fallback) {
    return toolkit_config().ui_config_int ? toolkit_config().ui_config_int(key, fallback) : fallback;
}

std::string ui_config_string(const std::string& key, const std::string& fallback) {
    return toolkit_config().ui_config_string ? toolkit_config().ui_config_string(key, fallback) : fallback;
}
