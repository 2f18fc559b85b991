/*
 * Keeps one process-wide list of plug-in blend functions and searches it by name.
 */
#include "paint/blend/blend_func_data.h"

namespace paint {

ptrvector<c_blend_func_data>& registered_blend_funcs() {
    static ptrvector<c_blend_func_data> funcs;
    return funcs;
}

c_blend_func_data* find_blend_func_by_name(const std::string& name) {
    const ptrvector<c_blend_func_data>& funcs = registered_blend_funcs();
    // Null entries are skipped; among equal names the earliest in the list wins.
    for (int i = 0; i < funcs.size(); ++i)
        if (funcs[i] && funcs[i]->name == name) return funcs[i];
    return nullptr;
}

}  // namespace paint
