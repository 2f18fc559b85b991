/*
 * Makes, publishes and ends the single plug-in object, and handles the start and end of each root
 * control. init_plugin must publish the object and the host tables before the panels are
 * registered. create_control picks the kind of root from the panel index, and detach_root removes
 * every reference the managers hold to it.
 */
#include "kv_devu_qt/panels/kv_plugin.h"

#include <algorithm>

#include "kv_devu_qt/panels/kv_devu_bridge.h"
#include "kv_devu_qt/toolkit/debug_log.h"
#include "kv_devu_qt/toolkit/host_tables.h"

namespace kvdevu {

namespace {

KVPlugin* g_plugin = nullptr;
// Owns the object made by init_plugin.
std::unique_ptr<KVPlugin>& plugin_holder() {
    static std::unique_ptr<KVPlugin> holder;
    return holder;
}

template <class T>
void erase_shared(std::vector<std::shared_ptr<T>>& list, const LControl* item) {
    // Compares addresses only, so a root that is not in the list, such as a docked one in the
    // popup pool, changes nothing.
    list.erase(std::remove_if(list.begin(), list.end(), [item](const std::shared_ptr<T>& e) { return e.get() == item; }),
               list.end());
}

// Lets go of a capture or hover that lies in the root's tree.
void release_if_inside(std::shared_ptr<LControl>& held, LControl* root) {
    if (held && (held.get() == root || held->root() == root)) held.reset();
}

}  // namespace

KVPlugin::KVPlugin(KvDevuApi* block) : api(block), popup_manager(block ? block->host_context : nullptr) {}

KVPlugin::~KVPlugin() {
    // Cleared before the members go, so a listener destroyed along with the roots gets null from
    // instance() and leaves the listener list alone.
    if (g_plugin == this) g_plugin = nullptr;
    set_host_tables(nullptr, nullptr);
    d2d.reset();
    release_shared_d2d();
    listeners.clear();
}

KVPlugin* KVPlugin::instance() { return g_plugin; }

std::shared_ptr<LRootControl> KVPlugin::create_control(KvpWindowBinding* binding) {
    const int index = binding->panel_index;
    if (index >= 0 && index < panel_count()) {
        auto root = std::make_shared<LRootControl>(binding);
        panel_registry[size_t(index)]->factory(root);
        return root;
    }
    if (index == -2) {
        auto root = std::make_shared<LPopupRootControl>(binding);
        // The pool shares ownership with roots, which is why detach_root erases the root from
        // both.
        popup_manager.pool.push_back(root);
        return root;
    }
    debug_log("error create_control");
    return std::make_shared<LRootControl>(binding);
}

void KVPlugin::detach_root(LRootControl* root) {
    if (!root) return;
    // The erasures below may drop the last other owner; this reference keeps the root valid until
    // the function ends.
    const std::shared_ptr<LControl> keep = root->shared_from_this();
    // The record is cleared only if it still names this root, so one already given another root
    // keeps it.
    if (root->binding && root->binding->root_control == root) root->binding->root_control = nullptr;
    root->binding = nullptr;
    release_if_inside(control_manager.hover, root);
    release_if_inside(control_manager.left_captured, root);
    release_if_inside(control_manager.right_captured, root);
    release_if_inside(control_manager.middle_captured, root);
    release_if_inside(control_manager.drop_target, root);
    std::vector<OpenPopup>& open = popup_manager.open;
    // Popup content is unparented before its entry is erased, so it does not keep a parent pointer
    // to the departing root.
    for (OpenPopup& entry : open)
        if (entry.root.get() == root) entry.content->set_parent(nullptr);
    open.erase(std::remove_if(open.begin(), open.end(), [root](const OpenPopup& e) { return e.root.get() == root; }),
               open.end());
    erase_shared(popup_manager.pool, root);
    root->remove_all_children();
    root->graphics.reset();
    erase_shared(roots, root);
}

void init_plugin(KvDevuApi* block) {
    write_entry_points(&block->entries);
    plugin_holder() = std::make_unique<KVDevuPlugin>(block);
    g_plugin = plugin_holder().get();
    // Must follow the assignment above: replacing an earlier object runs its destructor, which
    // clears g_plugin and the host tables.
    set_host_tables(&block->host_op_table, &block->host_ui_op_table);
    set_factory_record(block->factories);
    register_builtin_panels(*g_plugin);
    debug_log("//" + std::string(51, '=') + "kv_devu_qt" + std::string(85, '='));
}

void end_plugin() {
    plugin_holder().reset();
    set_factory_record(nullptr);
}

}  // namespace kvdevu
