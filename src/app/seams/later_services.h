#pragma once
// Services of later parts of the program that the application core calls, each a plain
// stand-in until its owner lands: the key-settings window.

namespace paint {

// Shows the key-settings window; nothing until it exists.
void show_key_settings_window();

}  // namespace paint
