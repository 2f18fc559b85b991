#pragma once
// Tells every loaded plug-in that a brush parameter changed (change code as the brush
// listeners get it). Without a plug-in manager nothing happens.
namespace paint {
class c_brush;
}

void plugin_notify_brush_param(paint::c_brush* brush, int code);
