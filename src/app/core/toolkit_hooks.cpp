/*
 * Lets the toolkit read and write its numbered parameters and read "ui.cfg" values through
 * function hooks held in one shared settings object. The number hooks capture the raw config
 * pointer, so the configuration must outlive them: remove_toolkit_settings has to run before it is
 * destroyed.
 */
#include "app/core/toolkit_hooks.h"

#include "core/vcvcl/toolkit_services.h"
#include "paint/settings/config.h"
#include "paint/settings/config_param.h"

namespace paint {

namespace {

// The parameter's value, or the toolkit's default for it when the registry has no such id.
double parameter_value(const c_config* config, int id)
{
    if (const c_i_param* p = config->find_i_param(id); p && p->variable)
        return *p->variable;
    if (const c_d_param* p = config->find_d_param(id); p && p->variable)
        return *p->variable;
    if (const c_b_param* p = config->find_b_param(id); p && p->variable)
        return *p->variable ? 1 : 0;
    // The toolkit's own default comes from number_param with the hooks empty. Swapping them out
    // first keeps number_param from coming back here through the installed hook; the second swap
    // restores them.
    toolkit_settings saved;
    std::swap(saved, toolkit_config());
    const double fallback = number_param(id);
    std::swap(saved, toolkit_config());
    return fallback;
}

}  // namespace

void install_toolkit_settings(c_config* config)
{
    toolkit_settings& hooks = toolkit_config();
    hooks.get_number_param = [config](int id) { return parameter_value(config, id); };
    hooks.set_number_param = [config](int id, double value) {
        try {
            config->set_number_param(id, value);
        } catch (...) {
        }
    };
    hooks.ui_config_int = [](const std::string& key, int fallback) { return uicfg_get_int(key, fallback); };
    hooks.ui_config_string = [](const std::string& key, const std::string& fallback) {
        return uicfg_get_string(key, fallback);
    };
}

void remove_toolkit_settings()
{
    toolkit_config() = toolkit_settings{};
}

}  // namespace paint
