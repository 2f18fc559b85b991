#pragma once
// What the toolkit uses of the application core and the settings before those subsystems exist:
// the optional pointer-input library, the current pen pressure, the numbered parameters and
// user-interface settings the controls read. Each is a plain global or a replaceable hook; the
// owning subsystems install theirs when they are built.
#include <functional>
#include <string>

#include "paint/base/hsv.h"
#include "paint/base/modifier_keys.h"  // the held modifier keys the key messages write
#include "platform/win32_window.h"

// The pointer-input library's exports; null while the library (or the export) is missing.
struct pen_info {
    int32_t screen_x = 0;
    int32_t screen_y = 0;
    int32_t pressure = 0;
    HWND window = nullptr;
};
using pointer_hook = int (*)(HWND, UINT, WPARAM, LPARAM);
struct pointer_library {
    pointer_hook pointer_down = nullptr;
    pointer_hook pointer_update = nullptr;
    pointer_hook pointer_up = nullptr;
    void (*get_pen_info)(pen_info* info) = nullptr;
};
pointer_library& pointer_input();
// The current pen pressure (1024 at start).
int& current_pen_pressure();
// Fills the record from the library and keeps its pressure as the current pen pressure; an
// empty record without the library.
pen_info fetch_pen_info();

// The settings the toolkit reads. Without installed hooks the numbered parameters answer their
// registry defaults, there is no configuration store to write to, and the user-interface
// settings answer the defaults given.
struct toolkit_settings {
    std::function<double(int id)> get_number_param;
    std::function<void(int id, double value)> set_number_param;  // empty: no configuration store
    std::function<int(const std::string& key, int fallback)> ui_config_int;
    std::function<std::string(const std::string& key, const std::string& fallback)> ui_config_string;
};
toolkit_settings& toolkit_config();
// The parameter's value through the hook, or its default: 30305 picker size 150, 30306 picker
// style 1, 30480 inverted value axis 0; 0 for others.
int number_param(int id);
int ui_config_int(const std::string& key, int fallback);
std::string ui_config_string(const std::string& key, const std::string& fallback);

constexpr int kParamPickerSize = 30305;
constexpr int kParamPickerStyle = 30306;
constexpr int kParamValueInverted = 30480;
