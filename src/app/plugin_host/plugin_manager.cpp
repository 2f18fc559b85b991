/*
 * Loads the two plug-in libraries, gives each a block of host functions, and passes engine events
 * on to the functions the libraries supply in return. NPluginManager publishes itself, installs
 * the event hooks and then creates the NPlugin objects, whose constructors load and initialise the
 * libraries. Events reach the plug-ins by two ways: hooks that broadcast to them, and the picture
 * listener interface, which a plug-in joins when a picture becomes active. The destructor unhooks
 * everything, but keeps objects whose block a library has received.
 */
#include "app/plugin_host/plugin_manager.h"

#include <vector>

#include <cstring>

#include "app/base/app_text.h"
#include "app/plugin_host/host_ops.h"
#include "app/plugin_host/plugin_window.h"
#include "paint/layer/layer.h"
#include "paint/picture/pic.h"
#include "paint/picture/pic_handles.h"
#include "paint/seams/app_registry.h"
#include "paint/seams/app_services.h"
#include "paint/seams/plugin_brush_notify.h"
#include "paint/seams/plugin_color_notify.h"
#include "paint/seams/plugin_layer_notify.h"
#include "platform/cp932.h"
#include "platform/win32_files.h"
#include "platform/win32_library.h"
#include "platform/win32_trace.h"

// These flags are read while the manager is constructed, so setting them later has no effect on
// what is loaded.
bool plugin_debug_kv_devu = false;
bool plugin_debug_kv_ex = false;

namespace paint {

namespace {

// Does not own the manager: the constructor sets it and the destructor clears it, so callers must
// be ready for null.
NPluginManager* published_manager = nullptr;

// The graphics factories of every loaded library. The libraries' objects live until the process
// ends and keep using the factories, so the record does too: it is zero from the start and never
// reset or freed.
KvDevuFactories shared_factories{};

int picture_id_of(const Layer* layer)
{
    const Pic* pic = layer ? layer->picture() : nullptr;
    return pic ? pic->handle : -1;
}

}  // namespace

// Makes a plug-in object without a library: its block is set up, but no factories are attached and
// nothing is loaded.
NPlugin::NPlugin(const std::string& name) : PicListener("NPlugin"), name(name)
{
    prepare_block(nullptr);
}

NPlugin::NPlugin(const std::string& name, const std::string& folder, KvDevuFactories* factories)
    : PicListener("NPlugin"), name(name)
{
    OutputDebugStringA("NPlugin::NPlugin0");
    prepare_block(factories);
    load(folder + "\\" + name + ".so");
    OutputDebugStringA("NPlugin::NPlugin0");
}

void NPlugin::prepare_block(KvDevuFactories* factories)
{
    // Clearing first makes the entries the library does not fill read as null, which the calls
    // below test for. The pointers set afterwards lead into this same object, so it must stay at
    // its address once a library holds the block.
    std::memset(&api, 0, sizeof api);
    api.host_context = this;
    api.factories = factories;
    api.self = &api.entries;
    api.host_ops = &api.host_op_table;
    api.host_ui_ops = &api.host_ui_op_table;
}

void NPlugin::load(const std::string& path)
{
    // A library that is not there is no error: the object stays unloaded and no message appears.
    if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES)
        return;
    module = LoadLibraryA(path.c_str());
    if (!module)
        return;
    auto version = reinterpret_cast<kv_devu_get_api_version_fn>(GetProcAddress(module, "kv_devu_get_api_version"));
    // The version is compared before the block is handed over, because both sides must agree on
    // its layout. After a mismatch block_given is still false, so the manager's destructor may
    // delete the object.
    if (!version || version() != kv_devu_api_version) {
        show_message_box("Error: kv_devu_qt.dll" + kvplatform::utf8_to_cp932("のバージョンが異なります"), 0);
        return;
    }
    if (auto init = reinterpret_cast<kv_devu_init_fn>(GetProcAddress(module, "kv_devu_init"))) {
        // Both tables are filled before init runs, so the library can call the host from inside
        // it. block_given is also set beforehand, as the library may keep the pointer from that
        // call on.
        fill_host_ops(api.host_op_table);
        fill_host_ui_ops(api.host_ui_op_table);
        block_given = true;
        init(&api);
    }
    loaded = true;
}

bool NPlugin::panel_info(int index, KvDevuPanelDesc& desc) const
{
    // The record is cleared first, so fields the library leaves alone read as zero.
    std::memset(&desc, 0, sizeof desc);
    const KvDevuEntry* entry = entries();
    return entry && entry->get_panel_info && entry->get_panel_info(index, &desc) != 0;
}

int NPlugin::panel_count() const
{
    const KvDevuEntry* entry = entries();
    return entry && entry->panel_count ? entry->panel_count() : 0;
}

int NPlugin::panel_dock_areas(int index) const
{
    KvDevuPanelDesc desc;
    return panel_info(index, desc) ? desc.dock_areas : 0;
}

std::string NPlugin::panel_title(int index) const
{
    KvDevuPanelDesc desc;
    if (!panel_info(index, desc))
        return {};
    const char* title = interface_language_english ? desc.title_en : desc.title_local;
    return std::string(title, strnlen(title, sizeof desc.title_en));
}

std::string NPlugin::panel_id(int index) const
{
    KvDevuPanelDesc desc;
    if (!panel_info(index, desc))
        return {};
    // The length is limited to the field, since an id that fills it completely has no terminating
    // zero.
    return std::string(desc.id, strnlen(desc.id, sizeof desc.id));
}

int NPlugin::panel_takes_focus(int index) const
{
    KvDevuPanelDesc desc;
    return panel_info(index, desc) ? desc.takes_focus : 0;
}

void NPlugin::bind_window(KvpWindowBinding* record, int panel_index) const
{
    const KvDevuEntry* entry = entries();
    if (entry && entry->bind_window)
        entry->bind_window(record, panel_index);
}

void NPlugin::layer_added(Layer* layer)
{
    const KvDevuEntry* entry = entries();
    if (entry && entry->on_layer_added)
        entry->on_layer_added(picture_id_of(layer));
}

void NPlugin::layer_removed(Layer* layer)
{
    const KvDevuEntry* entry = entries();
    if (entry && entry->on_layer_removed)
        entry->on_layer_removed(picture_id_of(layer));
}

void NPlugin::layer_moved(Layer* layer)
{
    const KvDevuEntry* entry = entries();
    if (entry && entry->on_layer_moved)
        entry->on_layer_moved(picture_id_of(layer));
}

void NPlugin::layer_thumbnail_updated(Layer* layer)
{
    const KvDevuEntry* entry = entries();
    // Here the layer's own handle is sent, so a null layer is ruled out first. The second argument
    // is 0 for the layer's thumbnail and 1 for its mask's.
    if (layer && entry && entry->on_preview_updated)
        entry->on_preview_updated(layer->handle, 0);
}

void NPlugin::mask_thumbnail_updated(Layer* layer)
{
    const KvDevuEntry* entry = entries();
    if (layer && entry && entry->on_preview_updated)
        entry->on_preview_updated(layer->handle, 1);
}

namespace {

// The folder a library loads from: the application folder, or its "plugin_debug" folder.
std::string plugin_folder(const std::string& app_folder, bool debug)
{
    return debug ? app_folder + "\\plugin_debug" : app_folder;
}

// A picture keeps its listeners by address: a plug-in object that goes leaves every picture.
void leave_pictures(NPlugin* plugin)
{
    HandleTables* tables = app_handle_tables();
    // The loop runs over the whole handle table and skips numbers that no longer name a picture.
    for (int i = 0; tables && i < tables->pictures.size(); ++i)
        if (Pic* pic = pic_by_handle(i))
            pic_remove_listener(pic, plugin);
}

void install_engine_notifications(NPluginManager* manager)
{
    // These hooks hold the manager as a bare pointer and must be replaced before it goes, which
    // the destructor does first. The inner functions refer to the hook's arguments, so broadcast
    // has to finish calling them before it returns.
    plugin_layer_listener().current_layer = [manager](int now, int old) {
        manager->broadcast([&](const KvDevuEntry& e) {
            if (e.on_active_layer_changed)
                e.on_active_layer_changed(now, old);
        });
    };
    plugin_layer_listener().current_channel = [manager](int now, int old) {
        manager->broadcast([&](const KvDevuEntry& e) {
            if (e.on_active_channel_changed)
                e.on_active_channel_changed(now, old);
        });
    };
    plugin_layer_listener().layer_section = [manager](int handle) {
        manager->broadcast([&](const KvDevuEntry& e) {
            if (e.on_folder_state_changed)
                e.on_folder_state_changed(handle);
        });
    };
    plugin_layer_listener().layer_property = [manager](int handle, int bits) {
        manager->broadcast([&](const KvDevuEntry& e) {
            if (e.on_layer_property_changed)
                e.on_layer_property_changed(handle, bits);
        });
    };
    plugin_brush_listener() = [manager](c_brush* brush, int code) {
        manager->broadcast([&](const KvDevuEntry& e) {
            if (e.on_brush_param_changed)
                e.on_brush_param_changed(brush, code);
        });
    };
    plugin_color_listener().color_changed = [manager](int slot) {
        manager->broadcast([&](const KvDevuEntry& e) {
            if (e.on_color_changed)
                e.on_color_changed(slot);
        });
    };
    plugin_color_listener().color_state = [manager](int kind) {
        manager->broadcast([&](const KvDevuEntry& e) {
            if (e.on_color_state_changed)
                e.on_color_state_changed(kind);
        });
    };
}

void tell_active_picture(int picture_id)
{
    paint::NPluginManager* manager = paint::get_plugin_manager();
    if (!manager)
        return;
    // An id without a picture is still reported, so plug-ins learn that none is active; only
    // joining the picture's listeners is left out.
    paint::Pic* pic = paint::pic_by_handle(picture_id);
    for (int i = 0; i < manager->plugins.size(); ++i) {
        paint::NPlugin* plugin = manager->plugins[i];
        const KvDevuEntry* entry = plugin->entries();
        if (!entry)
            continue;
        if (entry->on_active_picture_changed)
            entry->on_active_picture_changed(picture_id);
        if (pic)
            paint::pic_add_listener(pic, plugin);
    }
}

void tell_idle(uint32_t deadline_ms)
{
    paint::NPluginManager* manager = paint::get_plugin_manager();
    if (!manager)
        return;
    // The record lives on the stack, so a library may read it only during the call.
    KvDevuIdleRecord record{};
    record.deadline_ms = static_cast<int32_t>(deadline_ms);
    record.flag = 0;
    manager->broadcast([&](const KvDevuEntry& e) {
        if (e.on_idle)
            e.on_idle(&record);
    });
}

}  // namespace

NPluginManager::NPluginManager() : NPluginManager(get_app_dir_string())
{
}

NPluginManager::NPluginManager(const std::string& app_folder)
{
    // Published before the libraries load, so that code running inside their init already finds
    // the manager.
    published_manager = this;
    plugin_event_services().active_picture = tell_active_picture;
    plugin_event_services().idle = tell_idle;
    plugin_event_services().app_state_changed = [](int state) {
        if (NPluginManager* manager = get_plugin_manager())
            manager->notify_app_state_changed(state);
    };
    install_engine_notifications(this);
    // A single debug flag loads just that library, from the debug folder, and skips the other.
    // With both flags set both load from there; with neither, both load from the application
    // folder.
    if (plugin_debug_kv_ex && !plugin_debug_kv_devu)
        OutputDebugStringA("skip kv_devu");
    else
        plugins.push_back(new NPlugin("kv_devu_qt", plugin_folder(app_folder, plugin_debug_kv_devu), &shared_factories));
    if (plugin_debug_kv_devu && !plugin_debug_kv_ex)
        OutputDebugStringA("skip kv_ex");
    else
        plugins.push_back(new NPlugin("kv_ex", plugin_folder(app_folder, plugin_debug_kv_ex), &shared_factories));
}

namespace {

// The plug-in objects whose blocks their libraries hold, kept for the rest of the process.
std::vector<NPlugin*>& kept_plugins()
{
    // The vector is allocated and never freed, so no destructor takes it away at process exit
    // while libraries still hold the blocks.
    static auto* kept = new std::vector<NPlugin*>();
    return *kept;
}

}  // namespace

NPluginManager::~NPluginManager()
{
    // The hooks that hold this manager go first, so no event can reach a plug-in while the objects
    // are being taken apart.
    plugin_layer_listener() = plugin_layer_sink{};
    plugin_brush_listener() = nullptr;
    plugin_color_listener() = plugin_color_sink{};
    // A library that was given its block (inside the plug-in object) keeps it for the rest of
    // the process; an object whose block no library holds is nobody's and goes.
    for (int i = 0; i < plugins.size(); ++i) {
        // A kept object also stays registered with its pictures, which is possible because its
        // address remains valid. An object about to be deleted must leave them first.
        if (plugins[i]->block_given) {
            kept_plugins().push_back(plugins[i]);
            continue;
        }
        leave_pictures(plugins[i]);
        delete plugins[i];
    }
    plugins.resize(0);
    popups.resize(0);
    plugin_event_services() = plugin_event_hooks{};
    published_manager = nullptr;
}

void NPluginManager::notify_app_state_changed(int state) const
{
    broadcast([&](const KvDevuEntry& e) {
        if (e.on_app_state_changed)
            e.on_app_state_changed(state);
    });
}

NPluginManager* get_plugin_manager()
{
    return published_manager;
}

}  // namespace paint
