#pragma once
// What the colour manager tells the loaded plug-ins: a slot's colour changed, or the colour
// state did (1 active slot switched, 2 transparent mode, 3 mask grey). The plug-in host is not
// built yet: without an installed listener nobody is told.
#include <functional>

void plugin_notify_color(int slot);
void plugin_notify_color_state(int kind);

// The plug-in host's side (and the tests' stand-in); empty functions remove it.
struct plugin_color_sink {
    std::function<void(int slot)> color_changed;
    std::function<void(int kind)> color_state;
};
plugin_color_sink& plugin_color_listener();
