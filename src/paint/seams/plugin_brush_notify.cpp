/*
 * Passes brush changes to one stored function, which the host assigns through the returned
 * reference; an empty one is skipped.
 */
#include "paint/seams/plugin_brush_notify.h"

std::function<void(paint::c_brush* brush, int code)>& plugin_brush_listener()
{
    static std::function<void(paint::c_brush*, int)> sink;
    return sink;
}

void plugin_notify_brush_param(paint::c_brush* brush, int code)
{
    if (plugin_brush_listener())
        plugin_brush_listener()(brush, code);
}
