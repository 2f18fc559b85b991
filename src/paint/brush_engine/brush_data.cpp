/*
 * Works out how strongly a dab paints each pixel: the tip value times opacity, lowered by the
 * selection mask and the brush's texture. prepare_dab chooses between the plain, selected and
 * textured row routines, cuts the result to hard edges for a brush without aa, and fills
 * texture_floor when texture mode 1 meets tool 2 or 3. texture_floor_row then works on a span's
 * coverage and floor rows to lower the cells' alpha.
 */
#include "paint/brush_engine/brush_data.h"

#include <algorithm>

#include "paint/brush/brush.h"
#include "paint/brush/brush_kernels.h"
#include "paint/brush/brush_span.h"

namespace paint {

namespace {

// A full selection byte leaves full coverage full: 255 counts as 256, every other byte as itself.
uint32_t selection_weight(uint8_t sel) { return sel == 255 ? 256u : sel; }

bool paints_layers(int32_t tool) { return tool == 2 || tool == 3; }

}  // namespace

c_brush_data::c_brush_data(int buffer_side) : coverage(buffer_side), texture_floor(buffer_side) {}

bool c_brush_data::prepare_dab(const BrushBitmap* tip_, const Pic& picture, int x, int y, int opacity,
                               const c_brush& brush, bool use_selection) {
    const dab_texture texture = dab_texture_of(brush);
    return prepare_dab(tip_, dab_canvas_of(picture), x, y, opacity, brush, use_selection, &texture);
}

bool c_brush_data::prepare_dab(const BrushBitmap* tip_, const dab_canvas& canvas, int x, int y, int opacity_,
                               const c_brush& brush, bool use_selection, const dab_texture* texture) {
    // A refused tip leaves the members as the previous dab set them, so the result must be checked
    // before coverage is used.
    if (!tip_ || tip_->side > coverage.capacity()) return false;
    tip = tip_;
    const int side = tip_->side;
    const uint32_t opacity = static_cast<uint32_t>(std::min(std::max(opacity_, 0), 256));
    const int32_t n21 = brush.param(21).as_int;
    const uint32_t n6 = std::min<uint32_t>(brush.param(6).as_unsigned, 256);
    // Mode 2 uses the texture for the colour ramp in supplement_row instead, and a zero n6 would
    // take nothing off, so both go the untextured way.
    if (n21 == 2 || n6 == 0 || (texture && !texture->pixels)) texture = nullptr;
    if (!canvas.selection) use_selection = false;
    coverage.side = side;

    if (!use_selection && !texture)
        tip_coverage_rows(tip_->row(0), tip_->stride, coverage.row(0), coverage.stride, side, side,
                          static_cast<int>(opacity));
    for (int r = 0; r < side && (use_selection || texture); ++r) {
        const int py = y + r;
        const uint16_t* tip_row = tip_->row(r);
        uint16_t* out = coverage.row(r);
        const bool inside_rows = py >= 0 && py < canvas.height;
        if (use_selection) {
            if (!inside_rows || (!texture && !(x < canvas.width && int64_t{x} + side >= 0))) continue;
            selected_row(tip_row, out, canvas, x, py, side, opacity, texture, n6);
        } else if (inside_rows) {
            textured_row(tip_row, out, x, py, side, opacity, *texture, n6);
        }
    }
    if (!brush.aa()) {
        for (int r = 0; r < side; ++r) {
            uint16_t* out = coverage.row(r);
            // The cut falls at a quarter of full coverage: at opacity 256 anything above 16384
            // becomes 65280. It comes after selection and texture, so a half-selected full pixel,
            // 32640, is painted at full strength.
            for (int c = 0; c < side; ++c) out[c] = static_cast<uint16_t>(out[c] > opacity * 64 ? opacity * 255 : 0);
        }
    }
    texture_mode = n21;
    // With -1 the floor plane is not refilled and may still hold an earlier dab's values, so
    // texture_mode has to be read before it.
    if (!texture || n21 != 1 || !paints_layers(canvas.painting_tool)) {
        texture_mode = -1;
        return true;
    }
    fill_floor(x, y, side, *texture, n6);
    return true;
}

void c_brush_data::selected_row(const uint16_t* tip_row, uint16_t* out, const dab_canvas& canvas, int x, int py,
                                int side, uint32_t opacity, const dab_texture* texture, uint32_t n6) const {
    // Columns outside the picture are unselected: only [first, last) reads the mask.
    const int first = static_cast<int>(std::min<int64_t>(std::max<int64_t>(-int64_t{x}, 0), side));
    // For x = -3, side 10 and a picture 5 wide, first is 3 and last is 8, which are picture
    // columns 0 to 4. A dab wholly to the right gets last = first = 0 and is all zero.
    const int last = static_cast<int>(std::min<int64_t>(std::max<int64_t>(int64_t{canvas.width} - x, first), side));
    std::fill(out, out + first, uint16_t{0});
    std::fill(out + last, out + side, uint16_t{0});
    const uint8_t* sel = canvas.selection + int64_t{py} * canvas.selection_stride;
    for (int c = first; c < last; ++c) {
        const uint32_t m = (tip_row[c] * selection_weight(sel[int64_t{x} + c]) * opacity) >> 8;
        if (!texture) {
            out[c] = static_cast<uint16_t>(m);
            continue;
        }
        const uint32_t t = texture->at(int64_t{x} + c, py);
        // With t = 55, m = 25600 and n6 = 128 the texture takes off 10000 and leaves 15600. The
        // largest product, 255 * 65280 * 256, still just fits in 32 bits.
        out[c] = static_cast<uint16_t>(m - ((255 - t) * m * n6 >> 16));
    }
}

void c_brush_data::textured_row(const uint16_t* tip_row, uint16_t* out, int x, int py, int side, uint32_t opacity,
                                const dab_texture& texture, uint32_t n6) const {
    const bool plain_product = n6 == 256 && texture.pow2;
    for (int c = 0; c < side; ++c) {
        const uint32_t t = texture.at(int64_t{x} + c, py), v = opacity * tip_row[c];
        // The two forms differ slightly at the ends: for v = 65280, t = 0 gives 0 by the plain
        // product but 255 by the subtraction at n6 = 256.
        out[c] = static_cast<uint16_t>(plain_product ? t * v >> 8 : v - ((255 - t) * v * n6 >> 16));
    }
}

void c_brush_data::fill_floor(int x, int y, int side, const dab_texture& texture, uint32_t n6) {
    texture_floor.side = side;
    const bool scaled = texture.pow2 && n6 == 256;
    for (int r = 0; r < side; ++r) {
        uint16_t* out = texture_floor.row(r);
        for (int c = 0; c < side; ++c) {
            const int t = texture.at(int64_t{x} + c, int64_t{y} + r);
            // The negative value wraps in u16 to 65535 - n6 * (255 - t): n6 = 128 and t = 155 give
            // 52735, and t = 255 gives 65535.
            out[c] = static_cast<uint16_t>(scaled ? t * 256 : static_cast<int>(n6) * (t - 255) - 1);
        }
    }
}

void texture_floor_row(brush_span& span) {
    for (int i = 0; i < span.count; ++i) {
        const uint32_t c = span.coverage[i], f = span.floor[i];
        be_cell& cell = span.cells[i];
        // Cells already at or below the floor are skipped, as the max below would otherwise raise
        // their alpha.
        if (c == 0 || f >= cell.alpha) continue;
        // Signed 64-bit keeps a coverage larger than the alpha from wrapping: alpha 60000 less
        // 20000 is 40000, which a floor of 52735 lifts to 52735.
        cell.alpha = static_cast<uint16_t>(std::max<int64_t>(f, int64_t{cell.alpha} - c));
    }
}

}  // namespace paint
