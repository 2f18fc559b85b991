#pragma once
// The colour work buffer of mixing brushes: per pixel of the largest dab square, the paint load
// (B, G, R and its alpha) and the canvas colour last seen under it. Colours given to it are
// three u16 in R, G, B order, each a byte x 256.
#include <cstdint>

#include "paint/bitmap/bitmap.h"

namespace paint {

class c_brush;
class Pic;
struct brush_span;
struct dab_texture;

class c_brush_color_data {
public:
    // Both planes of side rows x 4 side u16 from the locked allocator, all zero; kv_bad_alloc when
    // they cannot be had (the first one is released again).
    explicit c_brush_color_data(int side);

    // Whether strokes of the brush read or write the buffer: mix modes 2 and 5.
    static bool used_by(const c_brush* brush);

    // Mix mode 2 at stroke start: the dab square of the brush's size takes the colour; the very
    // first fill colours the whole plane. Nothing when colour and size are those of the last fill.
    void fill_colour(const c_brush& brush, const uint16_t colour[3]);
    // The current dab square: centred in the buffer, its side at most the buffer's.
    void set_dab_size(int side);
    uint16_t* colour_at(int x, int y) const { return dab_colors + int64_t{y} * row_stride + 4 * int64_t{x}; }
    uint16_t* picked_at(int x, int y) const { return dab_picked + int64_t{y} * row_stride + 4 * int64_t{x}; }
    // Mix mode 5 at pen-down: the load takes up the canvas under the dab at (x, y) by n13 and is
    // refilled toward the colour by n14. The picture loads those tiles for the stroke first.
    void pick_up_canvas(Pic& picture, double x, double y, const c_brush& brush, const uint16_t colour[3]);
    // Mix mode 2 before the kernel: cells not yet seen in this stroke mix into the load.
    void mix_pickup_row(brush_span& span, const c_brush& brush) const;
    // Mix mode 2: the load is refilled toward the constant colour (or, with n21 = 2, toward the
    // colour ramp through the texture) and the picked colour marked as seen.
    void supplement_row(brush_span& span, const c_brush& brush, const dab_texture* texture) const;

    c_bitmap<uint16_t> colors;
    c_bitmap<uint16_t> picked;
    uint16_t* dab_colors = nullptr;
    uint16_t* dab_picked = nullptr;
    int32_t dab_side = 0;
    int32_t side_x = 0;
    int32_t side_y = 0;
    int32_t row_stride = 0;
    int16_t stamp = 0;
    uint16_t last_fill[3] = {1, 0, 0};
    double last_fill_size = 0.0;
    uint8_t filled_once = 0;
};

}  // namespace paint
