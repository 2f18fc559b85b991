/*
 * Relays layer events to four functions kept in one shared sink. Callers raise an event without
 * knowing whether anyone listens, and the host assigns its functions through the returned
 * reference. Each is tested before its call, since an empty std::function would throw.
 */
#include "paint/seams/plugin_layer_notify.h"

plugin_layer_sink& plugin_layer_listener()
{
    static plugin_layer_sink sink;
    return sink;
}

void plugin_notify_current_layer(int new_handle, int old_handle)
{
    if (plugin_layer_listener().current_layer)
        plugin_layer_listener().current_layer(new_handle, old_handle);
}

void plugin_notify_current_channel(int new_handle, int old_handle)
{
    if (plugin_layer_listener().current_channel)
        plugin_layer_listener().current_channel(new_handle, old_handle);
}

void plugin_notify_layer_section(int handle)
{
    if (plugin_layer_listener().layer_section)
        plugin_layer_listener().layer_section(handle);
}

void plugin_notify_layer_property(int handle, int bits)
{
    if (plugin_layer_listener().layer_property)
        plugin_layer_listener().layer_property(handle, bits);
}
