/*
 * Publishes the plug-in manager through a file-local pointer for as long as it lives, and
 * remembers the last application state told. The other notifications have no effect.
 */
#include "app/seams/plugin_host.h"

bool plugin_debug_kv_devu = false;
bool plugin_debug_kv_ex = false;

namespace paint {

namespace {

NPluginManager* published_manager = nullptr;

}  // namespace

NPluginManager::NPluginManager()
{
    published_manager = this;
}

NPluginManager::~NPluginManager()
{
    // The list holds plain pointers, so the plug-ins are deleted here; the manager stays published
    // until they are gone.
    for (int i = 0; i < plugins.size(); ++i)
        delete plugins[i];
    plugins.resize(0);
    published_manager = nullptr;
}

NPluginManager* get_plugin_manager()
{
    return published_manager;
}

}  // namespace paint

void plugin_notify_active_picture(int) {}
void plugin_notify_idle(uint32_t) {}
void hide_plugin_popups_on_deactivate(bool) {}
namespace {
int last_app_state_notice = -1;
}  // namespace

void plugin_notify_app_state(int state) { last_app_state_notice = state; }
int plugin_last_app_state_notice() { return last_app_state_notice; }
