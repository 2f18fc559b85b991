#pragma once
// The row record that every dab kernel and row operation takes: one row of dab coverage, the
// working-sheet cells under it and where its colour comes from.
#include <cstdint>

#include "paint/bitmap/be_bitmap.h"

namespace paint {

class c_brush;

struct brush_span {
    const uint16_t* coverage = nullptr;  // coverage of each pixel, 65280 full
    be_cell* cells = nullptr;            // the sheet cells of the row
    const uint16_t* floor = nullptr;     // texture-floor row (textured eraser only)
    uint8_t* selection_row = nullptr;    // 8-bit selection row (selection brush and eraser)
    int32_t count = 0;                   // pixels in the row
    int32_t x = 0;                       // picture coordinates of the first pixel
    int32_t y = 0;
    uint16_t const_r = 0;                // the row's constant colour
    uint16_t const_g = 0;
    uint16_t const_b = 0;
    // B, G, R (and a fourth value) of the first pixel; color_stride u16 lie between two pixels:
    // 0 one colour for the row, 3 gradient rows, 4 the colour work buffer (whose fourth value
    // the mix kernels write back).
    uint16_t* colors = nullptr;
    uint16_t* picked = nullptr;          // picked-colour row (mix mode 2)
    int32_t color_stride = 0;
    const c_brush* brush = nullptr;      // the stroke brush; may be null
};

}  // namespace paint
