/*
 * Derives all folders from get_app_dir_string.
 */
#include "app/base/app_dirs.h"

#include "paint/seams/app_services.h"
#include "platform/cp932.h"

QString get_app_dir()
{
    // Slashes are replaced after decoding, because a code page 932 character can contain the
    // backslash byte as its second byte.
    return QString::fromStdString(kvplatform::cp932_to_utf8(get_app_dir_string())).replace('\\', '/');
}

QString get_settings_dir()
{
    return get_app_dir();
}

std::string get_settings_dir_string()
{
    return get_app_dir_string();
}

std::string get_plugin_dir_string()
{
    return get_app_dir_string() + "\\plugin";
}

std::string get_temp_base_dir_string()
{
    return get_app_dir_string();
}
