#pragma once
// The library's one plug-in object: it owns the panel registry, every root control made for a
// program window, the three managers the toolkit reaches (input routing with the idle handlers,
// popups, timers), the listener list and the holder of the shared graphics factories.
// kv_devu_init makes it; the program never unloads the library, so it lives until the process
// ends (tests end it with end_plugin).
//
// The library kv_devu_qt.so is built beside the program and loaded at run time. It is compiled with
// hidden visibility, links only the shared kvplatform, resolves every symbol at link time and shows
// only its two C exports, kv_devu_get_api_version and kv_devu_init (kv_devu_qt.map keeps everything
// else local). The same objects form the static library kvdevu that tests/plugin and bench/plugin
// link. The folder panels holds the exports, this object, the bridge of the entry points
// (kv_devu_bridge.h, each swallowing what a control raises), the listener fan-out, the guarded host
// calls and the panels colour+, layer mask+ and layer+; toolkit holds the control toolkit they are
// made of; icons the build's generator of the command and layer-tree icons.
//
// A program window gets a panel. The program binds each window it makes for the plug-in
// (bind_window writes the callbacks), then create_root asks KVPlugin::create_control: a panel index
// makes a root that the registry's factory fills (the panel docked fill), -2 a popup root put into
// the popup manager's pool, anything else an empty root. When the program destroys the window,
// on_window_destroyed detaches the root: it forgets the binding, drops its children (their
// listeners and idle handlers unregister) and leaves the roots and the popup lists.
//
// A program notification reaches the panels. An entry point broadcasts over a copy of the listener
// list: each IKV1Listener adapter forwards to its control while the control lives (the KV1Listener
// destructor unregisters and cuts its adapter loose, so a control destroyed during a broadcast is
// skipped). A colour change of the active slot is followed by on_refresh of every listener. The
// panels never keep program state: each control reads the program through the guarded host calls
// when it refreshes or paints, writes every change straight back (a slider then shows the value the
// program kept), and polls its scale setting and command states on the idle tick.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kv_devu_qt/panels/kv1_listener.h"
#include "kv_devu_qt/toolkit/d2d.h"
#include "kv_devu_qt/toolkit/lcontrol_manager.h"
#include "kv_devu_qt/toolkit/lroot_control.h"
#include "kv_devu_qt/toolkit/ltimer.h"
#include "kv_devu_qt/toolkit/popup_manager.h"
#include "plugin_api/kv_devu_api.h"

namespace kvdevu {

// A panel the program docks: its texts, where it may dock and what fills its window.
struct PanelInfo {
    std::string id;
    std::string title_local;  // code page 932
    std::string title_en;
    int dock_areas = 3;  // left or right
    int takes_focus = 0;
    std::function<void(std::shared_ptr<LRootControl>)> factory;
};

class KVPlugin {
public:
    explicit KVPlugin(KvDevuApi* block);
    // Clears the process-wide pointers first, then lets the members go in the reverse order.
    virtual ~KVPlugin();
    KVPlugin(const KVPlugin&) = delete;
    KVPlugin& operator=(const KVPlugin&) = delete;

    // The object while it exists, else null.
    static KVPlugin* instance();

    // A panel root for a registry index, a pooled popup root for -2, else an empty root.
    // Raises what a factory raises (std::bad_function_call for an empty one).
    virtual std::shared_ptr<LRootControl> create_control(KvpWindowBinding* binding);
    virtual int panel_count() { return static_cast<int>(panel_registry.size()); }

    void register_panel(std::shared_ptr<PanelInfo> info) { panel_registry.push_back(std::move(info)); }
    // The program destroyed the window of this root: the root forgets its binding, loses its
    // children (whose listeners and idle handlers unregister as they go) and leaves roots and
    // the popup manager's lists, so that nothing reaches the freed record afterwards.
    void detach_root(LRootControl* root);

    std::vector<std::shared_ptr<PanelInfo>> panel_registry;
    std::vector<std::shared_ptr<LRootControl>> roots;
    KvDevuApi* api;
    LControlManager control_manager;
    PopupManager popup_manager;
    LTimerManager timer_manager;
    std::vector<std::shared_ptr<IKV1Listener>> listeners;
    std::shared_ptr<D2d> d2d;  // empty until the first window is drawn
};

class KVDevuPlugin : public KVPlugin {
public:
    using KVPlugin::KVPlugin;
};

// What kv_devu_init does: the 22 entry points written, the plug-in object made with the host
// tables at their places in the block, the three panels registered, the start line logged.
void init_plugin(KvDevuApi* block);
// Ends the plug-in object (which the program never does; tests start each case afresh).
void end_plugin();

// The three panels of the library, in registry order.
void register_builtin_panels(KVPlugin& plugin);

}  // namespace kvdevu
