#pragma once
// The plug-in host and the script host until they land: the plug-in manager loads nothing, its
// notifications reach nobody and there are no plug-in popups.
#include <cstdint>
#include <string>
#include <vector>

#include "paint/base/ptrvector.h"

struct tagMSG;

namespace paint {

// One plug-in library as the main window sees it: its base file name and its panels. One that
// is not loaded offers no panel.
class NPlugin {
public:
    virtual ~NPlugin() = default;
    virtual int panel_count() const { return 0; }
    // The panel's title (8-bit); empty when unavailable.
    virtual std::string panel_title(int index) const { (void)index; return {}; }
    // The Qt dock areas the panel's dock allows; 0 when unavailable.
    virtual int panel_dock_areas(int index) const { (void)index; return 0; }
    // Non-zero: the panel's dock takes the keyboard focus on a click.
    virtual int panel_takes_focus(int index) const { (void)index; return 0; }

    std::string name;
};

class NPluginManager {
public:
    // Would load the plug-in libraries (from "plugin_debug" with the debug switches).
    NPluginManager();
    ~NPluginManager();
    NPluginManager(const NPluginManager&) = delete;
    NPluginManager& operator=(const NPluginManager&) = delete;

    // The plug-ins in load order; owned.
    ptrvector<NPlugin> plugins;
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
