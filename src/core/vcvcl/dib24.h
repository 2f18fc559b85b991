#pragma once
// A 24-bit bottom-up image in blue, green, red order with rows padded to four bytes, as the
// toolkit's pickers build and blit them.
#include <cstdint>
#include <vector>

#include "platform/win32_gdi.h"

struct toolkit_dib {
    toolkit_dib(int w, int h);

    int stride() const { return (width * 3 + 3) & ~3; }
    // The pixel at (x, y) with y counted from the top.
    uint8_t* at(int px, int py) { return &bits[static_cast<size_t>(height - 1 - py) * stride() + px * 3]; }
    const uint8_t* at(int px, int py) const {
        return &bits[static_cast<size_t>(height - 1 - py) * stride() + px * 3];
    }
    BITMAPINFO info() const;

    int width;
    int height;
    std::vector<uint8_t> bits;
};
