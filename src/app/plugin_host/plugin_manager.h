#pragma once
// Area app/plugin_host: the plug-in manager and its plug-ins, the host operations they call and
// the windows they draw on. It may use app/scripts and the areas below it.
//
// Holds NPluginManager and NPlugin.
// The plug-in host: the manager that loads the panel plug-in libraries at start-up ("kv_devu_qt"
// and "kv_ex", from the program's folder or its "plugin_debug" folder with the debug switches),
// one NPlugin per library with the interface block it hands over, the queries the main window
// asks when it docks the plug-ins' panels, and the broadcasts of the program's events to every
// loaded plug-in. Libraries are never unloaded; plug-in objects and their blocks live until the
// process ends. GUI thread only.
#include <string>

#include "app/core/plugin_events.h"
#include "paint/base/ptrvector.h"
#include "paint/picture/pic_listener.h"
#include "platform/win32_window.h"
#include "plugin_api/kv_devu_api.h"

class KvpRootWidget;

namespace paint {

// One plug-in library with its interface block. It listens to every picture made current while
// it is loaded and passes the layer notifications on.
class NPlugin : public PicListener {
public:
    // Loads folder + "/" + name + ".so" and hands it the block (see the source for the steps);
    // a missing library, a wrong version or a missing init leaves the object inert.
    NPlugin(const std::string& name, const std::string& folder, KvDevuFactories* factories);
    // An object that loads nothing (a library that is not there).
    explicit NPlugin(const std::string& name);
    ~NPlugin() override = default;
    NPlugin(const NPlugin&) = delete;
    NPlugin& operator=(const NPlugin&) = delete;

    // The panel queries, asked of the plug-in afresh each time; the defaults when the plug-in
    // is not loaded or does not offer the entry.
    virtual int panel_count() const;
    virtual int panel_dock_areas(int index) const;
    // The English title when interface_language_english is set, else the local one (8-bit).
    virtual std::string panel_title(int index) const;
    virtual int panel_takes_focus(int index) const;
    // The panel's identifier ("layer", "layer_mask", "color" for kv_devu_qt); empty when unknown.
    std::string panel_id(int index) const;
    void bind_window(KvpWindowBinding* record, int panel_index) const;

    // The entry table when the plug-in is loaded, else null; every call into the plug-in goes
    // through it and tests the slot.
    const KvDevuEntry* entries() const { return loaded ? api.self : nullptr; }

    void layer_added(Layer* layer) override;
    void layer_removed(Layer* layer) override;
    void layer_moved(Layer* layer) override;
    void layer_thumbnail_updated(Layer* layer) override;
    void mask_thumbnail_updated(Layer* layer) override;

    std::string name;
    KvDevuApi api{};
    HMODULE module = nullptr;
    bool loaded = false;
    // Set once kv_devu_init has the block: from then on the library may reach this object.
    bool block_given = false;

private:
    void prepare_block(KvDevuFactories* factories);
    void load(const std::string& path);
    bool panel_info(int index, KvDevuPanelDesc& desc) const;
};

class NPluginManager {
public:
    // Publishes itself, installs the engine's plug-in notifications and loads the two libraries
    // from the application folder (code page 932; get_app_dir_string() by default).
    NPluginManager();
    explicit NPluginManager(const std::string& app_folder);
    // Clears the global pointer and the notifications and empties the lists; the plug-in
    // objects (their blocks are in the plug-ins' hands) and the popups stay alive.
    ~NPluginManager();
    NPluginManager(const NPluginManager&) = delete;
    NPluginManager& operator=(const NPluginManager&) = delete;

    // Each calls the entry in every loaded plug-in, in load order.
    template <class Fn>
    void broadcast(Fn fn) const
    {
        for (int i = 0; i < plugins.size(); ++i)
            if (const KvDevuEntry* entry = plugins[i]->entries())
                fn(*entry);
    }
    void notify_app_state_changed(int state) const;

    // The open popup windows (at most one in practice).
    ptrvector<KvpRootWidget> popups;
    // Every library tried, loaded or not, in load order; never deleted.
    ptrvector<NPlugin> plugins;
};

// The manager, or null outside its life.
NPluginManager* get_plugin_manager();

}  // namespace paint

// Set by main from the command-line switches; the plug-in manager reads them.
extern bool plugin_debug_kv_devu;
extern bool plugin_debug_kv_ex;

