#pragma once
// Blend modes supplied by plug-ins. A layer bound to one carries the key "qass" and a pointer to
// the record, which replaces the kernel of its key.
#include "paint/base/ptrvector.h"

#include <cstdint>
#include <string>

namespace paint {

// (backdrop, source, weights, pixel step, weight step, channels, count, user value)
using blend_row_func = void (*)(uint8_t*, const uint8_t*, const uint8_t*, int, int, int, int, int32_t);
// (output, top, backdrop, top weights, backdrop weights, pixel step, top weight step,
//  backdrop weight step, channels, count, user value)
using blend_tile_func = void (*)(uint8_t*, const uint8_t*, const uint8_t*, const uint8_t*,
                                 const uint8_t*, int, int, int, int, int, int32_t);

struct c_blend_func_data {
    std::string name;  // the first four characters are its key
    blend_row_func row = nullptr;
    blend_tile_func tile = nullptr;  // may be none
    int32_t user = 0;                // passed back to both functions
};

// The blend functions that plug-ins registered, not owned; empty until a plug-in host adds some.
ptrvector<c_blend_func_data>& registered_blend_funcs();

// The registered function whose name equals name exactly, or null.
c_blend_func_data* find_blend_func_by_name(const std::string& name);

}  // namespace paint
