#pragma once
// Windows .cur files made in memory for the cursor tests: one 32-bit image whose alpha is its
// mask (the AND mask shows everything).
#include <cstdint>
#include <string>

// pixel(col, row) gives the BGRA word of each pixel, row 0 at the top; the hotspot is (0, 0).
template <class Pixel>
std::string make_cursor_file(int width, int height, Pixel pixel)
{
    std::string f;
    auto u16 = [&](unsigned v) { f += static_cast<char>(v & 0xFF), f += static_cast<char>(v >> 8); };
    auto u32 = [&](uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
    const uint32_t mask_bytes = static_cast<uint32_t>((width + 31) / 32 * 4 * height);
    u16(0), u16(2), u16(1);
    f += static_cast<char>(width), f += static_cast<char>(height), f += '\0', f += '\0';
    u16(0), u16(0);
    u32(40 + static_cast<uint32_t>(width * height * 4) + mask_bytes), u32(22);
    u32(40), u32(static_cast<uint32_t>(width)), u32(static_cast<uint32_t>(2 * height)), u16(1), u16(32);
    u32(0), u32(0), u32(0), u32(0), u32(0), u32(0);
    for (int row = height - 1; row >= 0; --row)  // bottom-up
        for (int col = 0; col < width; ++col) u32(pixel(col, row));
    f.append(mask_bytes, '\0');
    return f;
}
