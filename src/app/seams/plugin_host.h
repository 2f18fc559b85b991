#pragma once
// The plug-in host and the script host until they land: the plug-in manager loads nothing, its
// notifications reach nobody and there are no plug-in popups.
#include <cstdint>

struct tagMSG;

namespace paint {

class NPluginManager {
public:
    // Would load the plug-in libraries (from "plugin_debug" with the debug switches).
    NPluginManager();
    ~NPluginManager();
    NPluginManager(const NPluginManager&) = delete;
    NPluginManager& operator=(const NPluginManager&) = delete;
};

// The manager, or null outside its life.
NPluginManager* get_plugin_manager();

}  // namespace paint

// Set by main from the command-line switches; the plug-in manager reads them.
extern bool plugin_debug_kv_devu;
extern bool plugin_debug_kv_ex;

// The active picture (its handle index, -1 for none) and the idle tick (deadline in ms) for
// every loaded plug-in; nothing while none is loaded.
void plugin_notify_active_picture(int picture_handle);
void plugin_notify_idle(uint32_t deadline);
// Hides every open plug-in popup unless the window is being activated.
void hide_plugin_popups_on_deactivate(bool activating);
// An application state of the plug-ins changed (4: the layer-mask edit mode); the stand-in
// remembers the last state told, -1 before any.
void plugin_notify_app_state(int state);
int plugin_last_app_state_notice();
