#pragma once
// Holds plugin_event_hooks: what the application object and the commands tell the plug-ins.
// The plug-in manager (app/plugin_host) installs its answers while it exists; without it
// nothing is told.
#include <cstdint>

struct plugin_event_hooks {
    void (*active_picture)(int picture_id) = nullptr;
    void (*idle)(uint32_t deadline_ms) = nullptr;
    void (*app_state_changed)(int state) = nullptr;
};
// The installed answers; the plug-in manager fills them and empties them at its end.
plugin_event_hooks& plugin_event_services();

// The broadcasts the rest of the program calls; each does nothing without a manager. (The
// picture's layer and channel notifications and the brush and colour ones come through the
// engine's seams, which the manager fills.)
void plugin_notify_active_picture(int picture_id);
void plugin_notify_idle(uint32_t deadline_ms);
// A state of the application changed (4: the layer-mask edit mode).
void plugin_notify_app_state_changed(int state);
