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
//
// Loading. run_program makes the manager after the Qt application and before the application
// object. It tries "kv_devu_qt" and "kv_ex" (the debug switches move a library to the
// "plugin_debug" folder and skip the other one with the traces "skip kv_ex" or "skip kv_devu") as
// folder + "/" + name + ".so" from the program's folder: a missing file is silent; LoadLibraryA
// (dlopen, RTLD_NOW | RTLD_LOCAL, the loader's error to the debug trace) and GetProcAddress; a
// version other than 1 shows "Error: kv_devu_qt.dllのバージョンが異なります" and leaves the object inert;
// otherwise the block gets null entries, its five trailing pointers (the shared factory record is a
// process-lifetime zeroed record, because the plug-in's objects keep using it) and both tables, and
// kv_devu_init fills the entries. A library without init is loaded and offers nothing.
//
// Program to plug-in. Every call goes through the block's entry table, tested slot by slot, and
// only for loaded plug-ins. The engine's notifications (current layer and channel, a folder's
// state, layer properties, brush parameters, colours and colour states) are seams in paint/seams
// (plugin_layer_notify, plugin_brush_notify, plugin_color_notify) whose sinks the manager installs
// while it lives; plugin_notify_active_picture (from set_current_view) also makes every loaded
// plug-in object a listener of that picture once, which passes layer added, removed and moved (with
// the picture's id, -1 without one) and the two preview rebuilds on; plugin_notify_idle (from the
// idle step) passes the deadline sign-extended with flag 0; the layer-mask edit command calls
// notify_app_state_changed (4). The main window asks panel_count, panel_title, panel_dock_areas and
// panel_takes_focus afresh into a zeroed descriptor for its docks. A root widget writes its binding
// (panel index, itself, the six program functions), asks the plug-in to bind it and to create its
// root, and forwards mouse, wheel (always accepted), key (with the Windows virtual key from the
// platform), enter, leave, resize (always followed by a repaint of the whole widget) and paint
// (native mode: the window handle, the dirty rectangle, no painter; the plug-in draws through the
// platform's Direct2D stand-in during the paint event), each stamping the message time
// (kvplatform::stamp_message_time) so that GetMessageTime in the plug-in reads it;
// on_window_destroyed comes first in its destructor.
//
// Plug-in to program. The host operations resolve ids against the handle tables (an invalid or
// destroyed handle, or a layer of another picture than the one named, gives the neutral result),
// never throw (a setting that is no number gives the default), cut strings to the buffer and write
// nothing into a buffer without room, bring hues into 0..359, answer 0 for tile records outside the
// grid and -1 for a refused new picture, and hand out tiles decoded into the caller's scratch
// (one-bit and eight-bit planes expanded, compressed tiles decoded) or a raw tile's own pixels. The
// UI operations make popups (frameless tool windows above the others, shown without activation,
// bound with index -2 before they are returned), hide the recorded popup without telling the
// plug-in, and answer the current main window's platform handle. The event filter calls
// hide_plugin_popups_on_deactivate with the newly active window when a program window loses the
// activation: the recorded popup hides and hears on_popup_closed, unless the activation went into
// that popup itself.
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

