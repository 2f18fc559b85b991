#pragma once
// What the picture tells the loaded plug-ins about its layers. The plug-in host is not built
// into this library: without a plug-in manager every notification does nothing.

// The current layer changed; handles are the layers' handle indices, -1 for none.
void plugin_notify_current_layer(int new_handle, int old_handle);
// The current channel layer changed; -1 for none.
void plugin_notify_current_channel(int new_handle, int old_handle);
// A layer's section type changed.
void plugin_notify_layer_section(int handle);
// Properties of a layer changed; bits as the picture listeners' layer_changed.
void plugin_notify_layer_property(int handle, int bits);
