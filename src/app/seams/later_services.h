#pragma once
// Services of later parts of the program that the application core calls, each a plain
// stand-in until its owner lands: the key-settings window and the new-image form, which
// answers through a replaceable runner so that no test waits.
#include <cstdint>
#include <functional>
#include <optional>

#include <QString>

namespace paint {

// Shows the key-settings window; nothing until it exists.
void show_key_settings_window();

// The new-image form: shown with the width, height and resolution texts; answers the three
// texts on OK and nothing on Cancel.
struct new_image_values {
    QString width, height, resolution;
};
using new_image_runner = std::function<std::optional<new_image_values>(const new_image_values& shown)>;
// Installs a runner (empty: the stand-in, which answers Cancel) and returns the one replaced.
new_image_runner set_new_image_runner(new_image_runner runner);
std::optional<new_image_values> run_new_image_form(const new_image_values& shown);

}  // namespace paint
