#pragma once
// Integer helpers shared by the blend kernels.
#include <cstddef>
#include <cstdint>
#include <cstring>

// Internal linkage: the kernels are compiled once per instruction set, and each copy must keep
// its own version of these helpers.
namespace paint {
namespace {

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
inline int imin(int a, int b) { return a < b ? a : b; }
inline int imax(int a, int b) { return a > b ? a : b; }

// A BGRA pixel as one word, blue in the low byte; word-wide loads let the loops vectorise
// cleanly.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "pixels are read as little-endian words");
inline uint32_t load_pixel(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline void store_pixel(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }
inline int channel(uint32_t pixel, int c) { return static_cast<int>((pixel >> (8 * c)) & 255); }

}  // namespace
}  // namespace paint
