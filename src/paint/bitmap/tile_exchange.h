#pragma once
// Rectangles between RGBA tile grids and DIB bitmaps. The grid side is opened through tile
// views; the bitmap side is addressed through pixel_ptr. The operations themselves are
// TileMgr::import_dib24/32/8, c_dib24_base::put_tiles_on_white and c_dib32b_base::put_tiles_raw;
// this header gives their row kernels, each with a plain reference that must agree bit for bit.
#include <cstdint>

namespace paint {

// Blue, green, red from 24 bits, alpha 255.
void import24_row(uint8_t* bgra, const uint8_t* bgr, int n);
void import24_row_reference(uint8_t* bgra, const uint8_t* bgr, int n);
// All four bytes, or alpha 255 without alpha.
void import32_row(uint8_t* bgra, const uint8_t* src, int n, bool with_alpha);
// The grey byte into blue, green and red, alpha 255.
void import8_row(uint8_t* bgra, const uint8_t* grey, int n);
// Every channel composited on white: ((c - 255) * alpha + 65025) / 255, truncated.
void on_white_row(uint8_t* __restrict bgr, const uint8_t* __restrict bgra, int n);
void on_white_row_reference(uint8_t* bgr, const uint8_t* bgra, int n);

}  // namespace paint
