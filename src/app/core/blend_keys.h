#pragma once
// The blend functions that plug-ins register (paint/blend/blend_func_data.h), looked up by the
// four-character key the plug-in host passes as a number.
#include <cstdint>

#include "paint/base/ptrvector.h"
#include "paint/blend/blend_func_data.h"

namespace paint {

// The first record whose key (the first four bytes of its name) is at least four bytes long and,
// read little-endian (first byte lowest), equals the key.
c_blend_func_data* find_blend_func_by_key(const ptrvector<c_blend_func_data>& list, int32_t key);
c_blend_func_data* find_blend_func_by_key(int32_t key);

}  // namespace paint
