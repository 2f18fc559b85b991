#include "paint/seams/plugin_layer_notify.h"

void plugin_notify_current_layer(int, int) {}
void plugin_notify_current_channel(int, int) {}
void plugin_notify_layer_section(int) {}
void plugin_notify_layer_property(int, int) {}
