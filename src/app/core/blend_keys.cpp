/*
 * Looks up a blend function by comparing the first four bytes of its name with a numeric key.
 */
#include "app/core/blend_keys.h"

namespace paint {

c_blend_func_data* find_blend_func_by_key(const ptrvector<c_blend_func_data>& list, int32_t key)
{
    for (int i = 0; i < list.size(); ++i) {
        const std::string& text = list[i] ? list[i]->name : std::string();
        if (text.size() < 4)
            continue;
        uint32_t value = 0;
        // Going from the fourth byte down leaves the first lowest: "abcd" gives 0x64636261.
        for (int b = 3; b >= 0; --b)
            value = (value << 8) | static_cast<unsigned char>(text[b]);
        if (value == static_cast<uint32_t>(key))
            return list[i];
    }
    return nullptr;
}

c_blend_func_data* find_blend_func_by_key(int32_t key)
{
    return find_blend_func_by_key(registered_blend_funcs(), key);
}

}  // namespace paint
