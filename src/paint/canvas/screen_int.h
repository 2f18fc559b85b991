#pragma once
// A window or picture coordinate truncated to an int, as the tools hand points to the window and
// the picture; beyond the int range it clamps to it, and a NaN gives 0.
#include <algorithm>
#include <limits>

namespace paint {

inline int clamped_int(double v)
{
    if (!(v == v))
        return 0;
    constexpr double lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    return static_cast<int>(std::max(lo, std::min(hi, v)));
}

}  // namespace paint
