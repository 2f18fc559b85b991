#pragma once
// Integer helpers shared by the blend kernels.
#include <cstdint>

namespace paint {

// Division by 255, rounded: exact for x = 255 * k, used wherever pixel arithmetic scales by 255.
inline int div255(int x) { return (x * 257 + 255) >> 16; }

// Truncated n / d through one float division, so that the loops around it vectorise (there is no
// vector integer division). Exact for 0 <= n <= 255 * d and 1 <= d <= 65025: n and d are exact
// in a float, the quotient is below 256 where a float's rounding error stays under 2^-17, and a
// quotient that is not a whole number lies at least 1/d > 2^-16 from the next one. Rounding is
// monotonic, so a larger quotient still gives at least 255 (callers clamp it), and a negative n
// gives some value that callers discard.
inline int div_trunc(int n, int d) {
    return static_cast<int>(static_cast<float>(n) / static_cast<float>(d));
}

// All ones when the flag is set, else zero: lets loops select without branching.
inline int mask_if(bool flag) { return -static_cast<int>(flag); }
inline int select_mask(int mask, int a, int b) { return (a & mask) | (b & ~mask); }

}  // namespace paint
