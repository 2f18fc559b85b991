#include "paint/settings/cmd_info_list.h"

#include <memory>

namespace paint {

c_cmd_info_list::~c_cmd_info_list() {
    for (int i = 0; i < items.size(); ++i) delete items[i];
    items.resize(0);
}

c_cmd_info* c_cmd_info_list::set_command(std::int32_t id, const std::string& name,
                                         const key_binding& k1, const key_binding& k2,
                                         const key_binding& k3) {
    c_cmd_info* info = nullptr;
    for (int i = 0; i < items.size() && !info; ++i)
        if (items[i]->id == id) info = items[i];
    if (!info) {
        auto fresh = std::make_unique<c_cmd_info>();
        fresh->id = id;
        items.push_back(fresh.get());
        info = fresh.release();
    }
    info->name = name;
    info->key[0] = k1;
    info->key[1] = k2;
    info->key[2] = k3;
    return info;
}

c_cmd_info* c_cmd_info_list::find_by_key(const key_binding& key) const {
    if (key.vk == 0) return nullptr;
    for (int i = 0; i < items.size(); ++i) {
        c_cmd_info* info = items[i];
        for (const key_binding& k : info->key)
            if (k == key) return info;
    }
    return nullptr;
}

}  // namespace paint
