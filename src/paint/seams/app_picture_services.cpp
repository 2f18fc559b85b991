#include "paint/app_picture_services.h"

#include "paint/app_services.h"
#include "paint/cmd_info_list.h"
#include "paint/config.h"

paint::Pic* get_current_pic()
{
    return nullptr;
}

std::string command_name(int id)
{
    if (id == 0)
        return std::string();
    const paint::c_config* config = get_config();
    const paint::c_cmd_info_list* table = config ? config->command_table() : nullptr;
    for (int i = 0; table && i < table->items.size(); ++i)
        if (table->items[i]->id == id)
            return table->items[i]->name;
    return std::to_string(id);
}
