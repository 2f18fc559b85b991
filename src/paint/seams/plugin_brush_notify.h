#pragma once
// Tells every loaded plug-in that a brush parameter changed (change code as the brush
// listeners get it). The plug-in host above the engine installs its broadcast while it exists;
// without it nothing happens.
#include <functional>

namespace paint {
class c_brush;
}

void plugin_notify_brush_param(paint::c_brush* brush, int code);

// The plug-in host's side; an empty function removes it.
std::function<void(paint::c_brush* brush, int code)>& plugin_brush_listener();
