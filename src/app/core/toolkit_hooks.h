#pragma once
// Points the toolkit's settings hooks at the configuration (numbered parameters and "ui.cfg"),
// and back at the toolkit's defaults.
namespace paint {

class c_config;

void install_toolkit_settings(c_config* config);
void remove_toolkit_settings();

}  // namespace paint
