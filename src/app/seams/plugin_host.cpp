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
void run_script_menu_command(int) {}

namespace {

const std::vector<std::string>* installed_script_titles = nullptr;

}  // namespace

const std::vector<std::string>* script_menu_titles()
{
    return installed_script_titles;
}

void set_script_menu_titles(const std::vector<std::string>* titles)
{
    installed_script_titles = titles;
}
