/*
 * Blends a mixing brush's paint load with the canvas and with the brush's own colour, in integers
 * weighted out of 256. In mix mode 2 the dab square is filled at stroke start, then mix_pickup_row
 * takes in the canvas before the kernel and supplement_row refills the load; in mode 5
 * pick_up_canvas does both once, at pen-down. The two row steps share the picked plane's fourth
 * value, which holds the canvas alpha between them and the stroke's stamp afterwards, so their
 * order matters.
 */
#include "paint/brush_engine/brush_color_data.h"

#include <algorithm>

#include "paint/brush/brush.h"
#include "paint/brush/brush_span.h"
#include "paint/brush_engine/dab_helpers.h"
#include "paint/brush_engine/dab_inputs.h"
#include "paint/picture/pic.h"
#include "paint/seams/color_services.h"

namespace paint {

namespace {

// The cap keeps 256 - weight from wrapping around in the unsigned blends, whose results then stay
// within u16.
uint32_t weight256(const c_brush& brush, int n) { return std::min<uint32_t>(brush.param(n).as_unsigned, 256); }

// The load keeps B, G, R; the colours arrive as R, G, B.
void set_bgr(uint16_t* pixel, const uint16_t colour[3]) {
    pixel[0] = colour[2];
    pixel[1] = colour[1];
    pixel[2] = colour[0];
}

}  // namespace

// The planes start at zero: a paint load picked up before any fill mixes with black, not with
// whatever the allocator left.
c_brush_color_data::c_brush_color_data(int side)
    : colors(4 * side, side, zero_filled), picked(4 * side, side, zero_filled), side_x(side), side_y(side),
      row_stride(4 * side) {}

bool c_brush_color_data::used_by(const c_brush* brush) {
    return brush && (brush->mix_mode() == 2 || brush->mix_mode() == 5);
}

void c_brush_color_data::set_dab_size(int side) {
    // The square starts at half the unused side: 100 in a buffer of 150 begins at row 25, column
    // 25, so dab_colors points 100 values into that row.
    dab_side = std::min(std::max(side, 0), std::min(side_x, side_y));
    const int64_t column = (side_x - dab_side) / 2, row = (side_y - dab_side) / 2;
    dab_colors = colors.row(static_cast<int>(row)) + 4 * column;
    dab_picked = picked.row(static_cast<int>(row)) + 4 * column;
}

void c_brush_color_data::fill_colour(const c_brush& brush, const uint16_t colour[3]) {
    const double size = brush.size();
    // last_fill starts as {1, 0, 0}, which no byte x 256 equals, so the first call gets past this
    // test. A later match keeps the load as earlier strokes mixed it.
    if (std::equal(colour, colour + 3, last_fill) && last_fill_size == size) return;
    if (!filled_once) {
        filled_once = 1;
        for (int y = 0; y < side_y; ++y)
            for (int x = 0; x < side_x; ++x) set_bgr(colors.row(y) + 4 * x, colour);
    }
    std::copy(colour, colour + 3, last_fill);
    last_fill_size = size;
    set_dab_size(size > 0.0 && size < side_x ? static_cast<int>(size) : side_x);
    for (int y = 0; y < dab_side; ++y)
        for (int x = 0; x < dab_side; ++x) set_bgr(colour_at(x, y), colour);
}

void c_brush_color_data::pick_up_canvas(Pic& picture, double x, double y, const c_brush& brush,
                                        const uint16_t colour[3]) {
    const double d = brush.size(), h = d / 2.0;
    set_dab_size(d > 0.0 && d < side_x ? static_cast<int>(d) : side_x);
    const double left = x - h, top = y - h, right = x + h, bottom = y + h;
    // The negated form makes NaN return too; casting it or an out-of-range value to int below
    // would be undefined.
    if (!(left > -1e9 && top > -1e9 && right < 1e9 && bottom < 1e9)) return;
    const int x0 = static_cast<int>(left), y0 = static_cast<int>(top);
    const int col0 = std::max(0, x0), row0 = std::max(0, y0);
    const int col1 = std::min(static_cast<int>(right), picture.width);
    const int row1 = std::min(static_cast<int>(bottom), picture.height);
    if (col1 <= col0 || row1 <= row0) return;
    picture.touch_rect(col0, row0, col1 - col0, row1 - row0 + 1);
    be_bitmap* sheet = picture.sheet_bitmap();
    if (!sheet) return;
    const uint32_t t = weight256(brush, 13), o = weight256(brush, 14);
    const uint32_t fill[3] = {colour[2], colour[1], colour[0]};  // B, G, R
    // The rectangle reaches trunc(x + h), a column and a row past the dab square when x - h has
    // a fraction; the square is centred in the planes, so those stay inside them, and only a
    // square as large as the planes clips there.
    const int64_t last_col = x0 + int64_t{side_x} - (side_x - dab_side) / 2;
    // The picture row just past the plane: with y0 = 10, a plane of 150 and a dab of 100 it is 10
    // + 150 - 25 = 135, and row 134 lands on the plane's last, 149.
    const int64_t last_row = y0 + int64_t{side_y} - (side_y - dab_side) / 2;
    for (int row = row0; row < row1 && row < last_row; ++row) {
        const be_cell* cells = sheet->row(row);
        for (int col = col0; col < col1 && col < last_col; ++col) {
            const be_cell& cell = cells[col];
            uint16_t* p = colour_at(col - x0, row - y0);
            const uint32_t canvas[4] = {cell.b, cell.g, cell.r, cell.alpha};
            for (int c = 0; c < 4; ++c) {
                // Canvas first, brush colour second: with t = 64 and o = 128, a load of 20000 over
                // canvas 40000 becomes 25000, then 45140 toward a fill of 65280.
                const uint32_t mixed = (t * canvas[c] + (256 - t) * p[c]) / 256;
                const uint32_t target = c < 3 ? fill[c] : 65280u;
                p[c] = static_cast<uint16_t>((o * target + (256 - o) * mixed) / 256);
            }
        }
    }
}

void c_brush_color_data::mix_pickup_row(brush_span& span, const c_brush& brush) const {
    const uint32_t f = weight256(brush, 14), k = weight256(brush, 13);
    const uint32_t constant[3] = {span.const_b, span.const_g, span.const_r};
    // The stamp is signed but the plane holds u16: stroke 40000 is kept as -25536 and would never
    // compare equal without the cast.
    const uint16_t seen = static_cast<uint16_t>(stamp);
    for (int i = 0; i < span.count; ++i) {
        uint16_t* p = span.colors + 4 * int64_t{i};
        uint16_t* q = span.picked + 4 * int64_t{i};
        const be_cell& cell = span.cells[i];
        const uint32_t w = k * cell.alpha >> 16;
        const uint32_t canvas[3] = {cell.b, cell.g, cell.r};
        // An unseen pixel moves toward the constant by f, then toward the canvas by w: 0 with
        // constant 51200 and f = 128 gives 25600, and canvas 51200 at w = 64 makes it 32000.
        if (q[3] != seen)
            for (int c = 0; c < 3; ++c)
                p[c] = static_cast<uint16_t>(((p[c] * (256 - f) + f * constant[c]) / 256 * (256 - w) + w * canvas[c]) / 256);
        // Seen pixels are stored too, since supplement_row blends in the canvas under this very
        // dab.
        q[0] = cell.b;
        q[1] = cell.g;
        q[2] = cell.r;
        q[3] = cell.alpha;
    }
}

void c_brush_color_data::supplement_row(brush_span& span, const c_brush& brush, const dab_texture* texture) const {
    const uint32_t s5 = weight256(brush, 5), s4 = weight256(brush, 4);
    const int n6 = brush.param(6).as_unsigned > 256 ? 256 : static_cast<int>(brush.param(6).as_unsigned);
    const bool ramp = brush.param(21).as_int == 2 && texture && texture->pixels;
    const uint32_t constant[3] = {span.const_b, span.const_g, span.const_r};
    for (int i = 0; i < span.count; ++i) {
        uint16_t* p = span.colors + 4 * int64_t{i};
        uint16_t* q = span.picked + 4 * int64_t{i};
        const uint32_t w = s4 * q[3] >> 16;
        uint32_t target[3] = {constant[0], constant[1], constant[2]};
        if (ramp) {
            // Remainders of negative coordinates count as 0.
            const int64_t tx = std::max<int64_t>(0, (int64_t{span.x} + i) % texture->width);
            const int64_t ty = std::max<int64_t>(0, int64_t{span.y} % texture->height);
            const color_ramp_entry& entry = color_ramp()[texture_ramp_entry(texture->pixels[ty * texture->stride + tx], n6)];
            target[0] = entry[2];
            target[1] = entry[1];
            target[2] = entry[0];
        }
        for (int c = 0; c < 3; ++c) {
            // The refill comes first and the picked colour last: 25600 toward 51200 at s5 = 64
            // gives 32000, then picked 64000 at w = 128 gives 48000.
            const uint32_t refilled = (s5 * target[c] + (256 - s5) * p[c]) / 256;
            p[c] = static_cast<uint16_t>((refilled * (256 - w) + w * q[c]) >> 8);
        }
        q[3] = static_cast<uint16_t>(stamp);
    }
}

}  // namespace paint
