#include "app/seams/later_services.h"

namespace paint {

namespace {

new_image_runner& installed_runner()
{
    static new_image_runner runner;
    return runner;
}

}  // namespace

void show_key_settings_window() {}

new_image_runner set_new_image_runner(new_image_runner runner)
{
    std::swap(installed_runner(), runner);
    return runner;
}

std::optional<new_image_values> run_new_image_form(const new_image_values& shown)
{
    const new_image_runner& runner = installed_runner();
    if (!runner)
        return std::nullopt;
    return runner(shown);
}

}  // namespace paint
