#pragma once
// The program's folders. The application folder is the folder of the executable, kept as the
// system reports it (paths are case-sensitive here, so its letters are never changed); the
// settings folder is the same folder, the plug-ins live in its "\plugin" folder and the
// temporary-file store makes its files in it.
#include <QString>
#include <string>

// The application folder as Qt reports it, with forward slashes.
QString get_app_dir();
// The settings folder, the same as the application folder.
QString get_settings_dir();
std::string get_settings_dir_string();
std::string get_plugin_dir_string();
std::string get_temp_base_dir_string();
