/*
 * Passes colour events to a shared pair of functions. Each is tested separately, so a listener may
 * fill in just one of them.
 */
#include "paint/seams/plugin_color_notify.h"

plugin_color_sink& plugin_color_listener()
{
    static plugin_color_sink sink;
    return sink;
}

void plugin_notify_color(int slot)
{
    if (plugin_color_listener().color_changed)
        plugin_color_listener().color_changed(slot);
}

void plugin_notify_color_state(int kind)
{
    if (plugin_color_listener().color_state)
        plugin_color_listener().color_state(kind);
}
