#include "app/seams/later_services.h"

namespace paint {

static key_tables_loader& installed_key_loader()
{
    static key_tables_loader loader;
    return loader;
}

void load_key_tables()
{
    if (installed_key_loader())
        installed_key_loader()();
}

key_tables_loader set_key_tables_loader(key_tables_loader loader)
{
    std::swap(installed_key_loader(), loader);
    return loader;
}

void save_key_tables() {}
void show_key_settings_window() {}

}  // namespace paint
