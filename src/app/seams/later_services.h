#pragma once
// Services of later parts of the program that the application core calls, each a plain
// stand-in until its owner lands: the key-binding tables and the key-settings window.
#include <cstdint>
#include <functional>

namespace paint {

// Reads the key-binding tables from "\config\key2.dat" at start and writes them at exit;
// empty tables until the keys land. The reading goes through a replaceable loader (tests make it
// fail as a damaged file would); it throws what the loader throws.
void load_key_tables();
void save_key_tables();
using key_tables_loader = std::function<void()>;
key_tables_loader set_key_tables_loader(key_tables_loader loader);

// Shows the key-settings window; nothing until it exists.
void show_key_settings_window();

}  // namespace paint
