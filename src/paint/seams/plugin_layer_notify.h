#pragma once
// What the picture tells the loaded plug-ins about its layers. The plug-in host lives in the
// application above the engine: while it exists it installs its broadcasts here; without them
// every notification does nothing.
#include <functional>

// The current layer changed; handles are the layers' handle indices, -1 for none.
void plugin_notify_current_layer(int new_handle, int old_handle);
// The current channel layer changed; -1 for none.
void plugin_notify_current_channel(int new_handle, int old_handle);
// A folder's section type (open or closed) changed.
void plugin_notify_layer_section(int handle);
// Properties of a layer changed; bits as the picture listeners' layer_changed.
void plugin_notify_layer_property(int handle, int bits);

// The plug-in host's side; empty functions remove it.
struct plugin_layer_sink {
    std::function<void(int new_handle, int old_handle)> current_layer;
    std::function<void(int new_handle, int old_handle)> current_channel;
    std::function<void(int handle)> layer_section;
    std::function<void(int handle, int bits)> layer_property;
};
plugin_layer_sink& plugin_layer_listener();
