// Plain versions of the dab kernels: one pixel at a time, branches and integer division,
// straight from the formulas. The kernels must agree with them bit for bit.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "paint/brush/brush.h"
#include "paint/brush/brush_kernels.h"
#include "paint/brush/brush_span.h"
#include "paint/brush/stroke_stamps.h"
#include "paint/seams/color_services.h"

namespace paint::dab_reference {

namespace {

// Blends one row of a dab into its cells, a pixel at a time. A row function reads coverage, source
// colour and cell, usually hands them to a per-pixel helper such as normal_pixel, common_pixel or
// erased, and stores the result in the cell; the mix rows go through mix_exchange, which rewrites
// the source as well. The last three functions work on tips instead, turning summed areas into tip
// values and tip values into coverage. Blend arithmetic is unsigned 32-bit and fits only because
// of the clamps to 65280 and 256.
constexpr uint32_t kFull = 65280;

// Divides by 65280 through a multiply and shift, rounding down: 65280 x 65280 gives 65279, not
// 65280. Callers that need full to come out as full add kFull to x first.
uint32_t D(uint32_t x) { return ((x >> 8) * 257 + 255) >> 16; }

const uint16_t* source_of(const brush_span& span, int i) { return span.colors + int64_t{i} * span.color_stride; }

// The clamp to 0..256 lets callers compute 256 - value without unsigned wrap. Parameter 38 is read
// as signed, so a negative setting becomes 0.
uint32_t brush_value(const brush_span& span, int n, uint32_t fallback) {
    if (!span.brush) return fallback;
    const int64_t v = n == 38 ? span.brush->param(n).as_int : span.brush->param(n).as_unsigned;
    return static_cast<uint32_t>(std::min<int64_t>(std::max<int64_t>(v, 0), 256));
}

// The normal rule. Coverage above 65280 counts as 65280; the colour is at most 65535.
struct normal_result {
    // When set, alpha and colour are left at 0 and must not be written to the cell.
    bool skip;
    uint32_t alpha;
    uint32_t colour[3];
};
normal_result normal_pixel(uint32_t cv, uint32_t a, const uint32_t s[3], const uint32_t t[3]) {
    normal_result r{};
    cv = std::min(cv, kFull);
    // Coverage becomes a byte weight: 254 gives 0 and is skipped, 255 gives 1, 65280 gives 255.
    // Other rows test for 254 directly to share this threshold.
    const uint32_t hc = (cv * 257 + 127) >> 16;
    r.skip = hc == 0;
    if (r.skip) return r;
    r.alpha = ((65536 - cv) * a + cv * 65536) >> 16;
    const uint32_t ha = (a * 257 + 127) >> 16;
    for (int c = 0; c < 3; ++c) r.colour[c] = t[c];
    // A cell with almost no alpha has no colour worth mixing, so the source colour is taken whole.
    if (ha == 0) {
        for (int c = 0; c < 3; ++c) r.colour[c] = s[c];
    } else if (r.alpha != 0) {
        // p is the product of the two weights, den their union and wd the share the cell keeps,
        // each scaled by 256. With ha = hc = 255, p is 65279, den 65281 and wd 1, so the source
        // nearly replaces the cell.
        const uint32_t p = (ha * hc * 257 + 128) >> 8, den = (ha + hc) * 256 - p, wd = ha * 256 - p;
        // Adding 65534 rounds up, which can overshoot when den is small: both colours 65535 with
        // ha = hc = 1 give den 511 and a quotient of 65663, which would wrap in a 16-bit cell
        // without the limit.
        for (int c = 0; c < 3; ++c) r.colour[c] = std::min<uint32_t>(65535, (s[c] * hc * 256 + t[c] * wd + 65534) / den);
    }
    return r;
}

using blend_fn = uint32_t (*)(uint32_t s, uint32_t t);

// The first argument picks the branch: below half it multiplies, from 32640 up it screens. Hard
// light passes the source first and overlay the cell, which is their only difference.
uint32_t hard(uint32_t p, uint32_t q) {
    if (p > 32639) return 2 * (32640 - D((kFull - q) * (kFull - p)));
    return 2 * D(p * q);
}
// Works on the high bytes, so results are multiples of 256 and full times full is exactly 65280,
// where D of the 16-bit product would give 65279.
uint32_t f_multiply(uint32_t s, uint32_t t) { return 256 * (((t >> 8) * (s >> 8) * 257 + 255) >> 16); }
uint32_t f_screen(uint32_t s, uint32_t t) { return kFull - D((kFull - t) * (kFull - s)); }
uint32_t f_add(uint32_t s, uint32_t t) { return std::min(kFull, s + t); }
uint32_t f_darken(uint32_t s, uint32_t t) { return std::min(s, t); }
uint32_t f_lighten(uint32_t s, uint32_t t) { return std::max(s, t); }
uint32_t f_difference(uint32_t s, uint32_t t) { return static_cast<uint32_t>(std::abs(static_cast<int>(t) - static_cast<int>(s))); }
uint32_t f_linear_burn(uint32_t s, uint32_t t) { return s + t > kFull ? s + t - kFull : 0; }
uint32_t f_linear_light(uint32_t s, uint32_t t) {
    // Signed, because a dark source and cell take the sum below zero before the clamp.
    const int v = static_cast<int>(t) + 2 * static_cast<int>(s) - 65280;
    return static_cast<uint32_t>(std::min(65280, std::max(0, v)));
}
uint32_t f_hardlight(uint32_t s, uint32_t t) { return hard(s, t); }
uint32_t f_overlay(uint32_t s, uint32_t t) { return hard(t, s); }
uint32_t f_pinlight(uint32_t s, uint32_t t) { return s > 32639 ? std::max(t, 2 * s - kFull) : std::min(t, 2 * s); }

// The common formula. Values above 65280 read as 65280; a full cell stays as it is.
struct common_result {
    uint32_t alpha;
    uint32_t colour[3];
};
common_result common_pixel(blend_fn f, uint32_t cv, uint32_t a0, const uint32_t s0[3], const uint32_t t0[3]) {
    common_result r{};
    cv = std::min(cv, kFull);
    const uint32_t a = std::min(a0, kFull);
    // A cell at 65280 or more keeps its exact alpha, though its colour still changes. Below that,
    // full coverage yields 65279 because D rounds down.
    r.alpha = a0 >= kFull ? a0 : D((kFull - cv) * a + cv * kFull);
    for (int c = 0; c < 3; ++c) r.colour[c] = t0[c];
    if (a0 == 0) {
        for (int c = 0; c < 3; ++c) r.colour[c] = s0[c];
    } else if (r.alpha != 0) {
        // What remains of the cell's alpha under the dab. Half coverage (32640) on a full cell
        // gives 65280 - 32639 = 32641, so the divisor below is 65281.
        const uint32_t w = a - D(cv * a);
        for (int c = 0; c < 3; ++c) {
            const uint32_t s = std::min(s0[c], kFull), t = std::min(t0[c], kFull);
            // The blend formula counts only as far as the cell is opaque; over a transparent part
            // the source shows plain. The added kFull offsets D's rounding, so full inputs give
            // 65280.
            const uint32_t m = D(a * f(s, t) + (kFull - a) * s + kFull);
            r.colour[c] = (w * t + cv * m) / (cv + w);
        }
    }
    return r;
}

// Channel order is blue, green, red, matching the source colours and the array in
// brush_px_mix_normal.
void read_cell(const be_cell& cell, uint32_t t[3]) {
    t[0] = cell.b;
    t[1] = cell.g;
    t[2] = cell.r;
}
void write_cell(be_cell& cell, const uint32_t colour[3], uint32_t alpha) {
    cell.b = static_cast<uint16_t>(colour[0]);
    cell.g = static_cast<uint16_t>(colour[1]);
    cell.r = static_cast<uint16_t>(colour[2]);
    cell.alpha = static_cast<uint16_t>(alpha);
}
void read_source(const brush_span& span, int i, uint32_t s[3]) {
    const uint16_t* p = source_of(span, i);
    for (int c = 0; c < 3; ++c) s[c] = p[c];
}

void common_row(brush_span& span, blend_fn f) {
    for (int i = 0; i < span.count; ++i) {
        const uint32_t cv = span.coverage[i];
        // Uncovered cells must be left alone: the formula would give a transparent cell the source
        // colour and lower an alpha of 32768 to 32767.
        if (cv == 0) continue;
        be_cell& cell = span.cells[i];
        uint32_t s[3], t[3];
        read_source(span, i, s);
        read_cell(cell, t);
        const common_result r = common_pixel(f, cv, cell.alpha, s, t);
        write_cell(cell, r.colour, r.alpha);
    }
}

// Composites the inverse alpha toward full, then drops anything under 256 to 0. Erasing 65280 at
// strength 65280 leaves 255, which the cut clears. Strength 0 would also clear such faint cells,
// so callers skip it.
uint32_t erased(uint32_t e, uint32_t a) {
    const uint32_t v = 65535 - (((65535 - a) * (65536 - e) + (e << 16)) >> 16);
    return v >= 256 ? v : 0;
}

// Pulls a byte toward full by coverage: from 0, coverage 32768 gives 128 and 65280 gives 255.
uint32_t border_byte(uint32_t b, uint32_t cv) { return (b * 256 * (65536 - cv) + (cv << 16)) >> 24; }

// Mix mode 5: pull the cell toward the mixed colour by n5, then exchange it with the load.
void mix_exchange(brush_span& span, int i, const uint32_t mixed[3], uint32_t alpha) {
    be_cell& cell = span.cells[i];
    uint16_t* load = span.colors + int64_t{i} * span.color_stride;
    // k5 sets how far the cell moves toward the mixed colour, hc how much then changes places with
    // the load. With n4 at 256, coverage 32768 gives hc = 128, an even split.
    const uint32_t k5 = brush_value(span, 5, 0), hc = brush_value(span, 4, 0) * span.coverage[i] >> 16;
    uint32_t t[3], c1[3];
    read_cell(cell, t);
    for (int c = 0; c < 3; ++c) c1[c] = (k5 * mixed[c] + (256 - k5) * t[c]) >> 8;
    const uint32_t a1 = ((256 - k5) * cell.alpha + k5 * alpha) >> 8;
    uint32_t out[3];
    for (int c = 0; c < 3; ++c) {
        // The old load must be kept, since the cell's new value needs it after the load is
        // overwritten.
        const uint32_t old_load = load[c];
        load[c] = static_cast<uint16_t>((hc * c1[c] + (256 - hc) * old_load) / 256);
        out[c] = ((256 - hc) * c1[c] + hc * old_load) / 256;
    }
    // The load's fourth value is its alpha, exchanged by the same weights, so each pixel needs
    // four values of its own.
    const uint32_t old_x = load[3];
    load[3] = static_cast<uint16_t>((hc * a1 + (256 - hc) * old_x) / 256);
    write_cell(cell, out, ((256 - hc) * a1 + hc * old_x) / 256);
}

void mix_common_row(brush_span& span, blend_fn f) {
    // Without a brush there is no n4 or n5 to exchange by, so the row falls back to the normal
    // blend and f is not used.
    if (!span.brush) return dab_reference::brush_px_normal(span);
    for (int i = 0; i < span.count; ++i) {
        if (span.coverage[i] == 0) continue;
        uint32_t s[3], t[3];
        read_source(span, i, s);
        read_cell(span.cells[i], t);
        const common_result r = common_pixel(f, span.coverage[i], span.cells[i].alpha, s, t);
        mix_exchange(span, i, r.colour, r.alpha);
    }
}

// Beta and alpha add: from coverage 255 the cell takes the source colour and a new alpha.
uint32_t beta_alpha(uint32_t cv, uint32_t a) { return ((cv << 16) + (65536 - cv) * a) >> 16; }
uint32_t added_alpha(uint32_t cv, uint32_t a) { return std::min<uint32_t>(65535, cv + a); }
// The colour is replaced outright even at low coverage; only the alpha function sees how strong
// the dab is.
void copy_row(brush_span& span, uint32_t (*alpha)(uint32_t cv, uint32_t a)) {
    for (int i = 0; i < span.count; ++i) {
        const uint32_t cv = span.coverage[i];
        if (cv <= 254) continue;
        be_cell& cell = span.cells[i];
        uint32_t s[3];
        read_source(span, i, s);
        write_cell(cell, s, alpha(cv, cell.alpha));
    }
}

}  // namespace

void brush_px_normal(brush_span& span) {
    for (int i = 0; i < span.count; ++i) {
        be_cell& cell = span.cells[i];
        uint32_t s[3], t[3];
        read_source(span, i, s);
        read_cell(cell, t);
        const normal_result r = normal_pixel(span.coverage[i], cell.alpha, s, t);
        if (!r.skip) write_cell(cell, r.colour, r.alpha);
    }
}

void brush_px_multiply(brush_span& span) { common_row(span, f_multiply); }
void brush_px_screen(brush_span& span) { common_row(span, f_screen); }
void brush_px_add(brush_span& span) { common_row(span, f_add); }
void brush_px_darken(brush_span& span) { common_row(span, f_darken); }
void brush_px_lighten(brush_span& span) { common_row(span, f_lighten); }
void brush_px_difference(brush_span& span) { common_row(span, f_difference); }
void brush_px_linear_burn(brush_span& span) { common_row(span, f_linear_burn); }
void brush_px_linear_light(brush_span& span) { common_row(span, f_linear_light); }
void brush_px_hardlight(brush_span& span) { common_row(span, f_hardlight); }
void brush_px_overlay(brush_span& span) { common_row(span, f_overlay); }
void brush_px_pinlight(brush_span& span) { common_row(span, f_pinlight); }

void brush_px_beta(brush_span& span) { copy_row(span, beta_alpha); }
void brush_px_alpha_add(brush_span& span) { copy_row(span, added_alpha); }

void brush_px_mix_normal(brush_span& span) {
    if (!span.brush) return dab_reference::brush_px_normal(span);
    // The paint blended in is the span's constant colour; the load takes part only in the
    // exchange.
    const uint32_t colour[3] = {span.const_b, span.const_g, span.const_r};
    for (int i = 0; i < span.count; ++i) {
        uint32_t t[3];
        read_cell(span.cells[i], t);
        const normal_result r = normal_pixel(span.coverage[i], span.cells[i].alpha, colour, t);
        if (!r.skip) mix_exchange(span, i, r.colour, r.alpha);
    }
}

void brush_px_mix_multiply(brush_span& span) { mix_common_row(span, f_multiply); }
void brush_px_mix_screen(brush_span& span) { mix_common_row(span, f_screen); }

void brush_px_erase(brush_span& span) {
    for (int i = 0; i < span.count; ++i)
        if (span.coverage[i] != 0) span.cells[i].alpha = static_cast<uint16_t>(erased(span.coverage[i], span.cells[i].alpha));
}

void brush_px_erase_marked(brush_span& span) {
    for (int i = 0; i < span.count; ++i) {
        be_cell& cell = span.cells[i];
        if (span.coverage[i] == 0 || cell.alpha == 0 || cell.stamp != erase_target_stamp) continue;
        cell.alpha = static_cast<uint16_t>(erased(span.coverage[i], cell.alpha));
    }
}

void brush_px_mask(brush_span& span) {
    const uint32_t g = get_layer_mask_color();
    for (int i = 0; i < span.count; ++i) {
        const uint32_t h = span.coverage[i] >> 8;
        if (h == 0) continue;
        be_cell& cell = span.cells[i];
        // Moves alpha toward the mask grey by h / 255, 65025 being 255 x 255. The final 1 keeps
        // the result above 0: grey 0 at h = 255 gives 1, grey 255 gives 65281.
        cell.alpha = static_cast<uint16_t>(((65025 - 255 * h) * cell.alpha + h * g * 65280) / 65025 + 1);
    }
}

void brush_px_border_inner(brush_span& span) {
    for (int i = 0; i < span.count; ++i)
        if (span.coverage[i] > 254) span.cells[i].inner = static_cast<uint8_t>(border_byte(span.cells[i].inner, span.coverage[i]));
}

void brush_px_border(brush_span& span) {
    const uint32_t b = brush_value(span, 38, 140);
    for (int i = 0; i < span.count; ++i) {
        const uint32_t cv = std::min<uint32_t>(span.coverage[i], kFull);
        if (cv <= 254) continue;
        be_cell& cell = span.cells[i];
        uint32_t s[3], t[3];
        read_source(span, i, s);
        read_cell(cell, t);
        const normal_result r = normal_pixel(cv, cell.alpha, s, t);
        const uint32_t outer = border_byte(cell.outer, cv);
        // The border is where the outer coverage exceeds the inner, so brush_px_border_inner has
        // to have updated the inner bytes first.
        const uint32_t h = outer > cell.inner ? outer - cell.inner : 0;
        // The normal alpha is capped to leave room for the border's share, so the sum fits 16
        // bits: with b = 140 it is at most 29695 + 140 x 255 = 65395.
        write_cell(cell, r.colour, std::min((256 - b) * 65535 / 256, r.alpha) + b * h);
        cell.outer = static_cast<uint8_t>(outer);
    }
}

void pressure_erase_row(brush_span& span, int strength, int amount) {
    const uint32_t p = static_cast<uint32_t>(std::min(std::max(strength, 0), 4096));
    const uint32_t k = static_cast<uint32_t>(std::min(std::max(amount, 0), 256));
    for (int i = 0; i < span.count; ++i) {
        // The doubling makes full strength erase completely from coverage 32768 up. The limit
        // matters because 65536 would overflow the shift in erased.
        const uint32_t e = std::min<uint32_t>(65535, p * span.coverage[i] * 2 / 4096);
        if (e == 0) continue;
        be_cell& cell = span.cells[i];
        // The amount mixes the erased alpha with the old one: 0 leaves the cell as it was, 256
        // applies the erasure in full.
        cell.alpha = static_cast<uint16_t>((erased(e, cell.alpha) * k + (256 - k) * cell.alpha) >> 8);
    }
}

void tip_coverage_rows(const uint16_t* tip, int64_t tip_stride, uint16_t* out, int64_t out_stride, int count,
                       int rows, int opacity) {
    // At opacity 256 a tip value of 255 becomes 65280, full coverage.
    const uint32_t k = static_cast<uint32_t>(std::min(std::max(opacity, 0), 256));
    for (int r = 0; r < rows; ++r)
        for (int i = 0; i < count; ++i) out[r * out_stride + i] = static_cast<uint16_t>(tip[r * tip_stride + i] * k);
}

void box_filter_rows(const tip_rows_job& job) {
    std::vector<uint32_t> sums(static_cast<size_t>(job.side + 1) * job.columns);
    for (int y = 0; y < job.rows; ++y) {
        const int p = job.phase + y * job.step, f = p & 255, r = p >> 8;
        // An input that crosses into the next output is split, its weights still totalling step.
        // With step 100 and phase 0, input 2 starts at 200 and gives 56 to output 0 and 44 to
        // output 1.
        const uint32_t w1 = static_cast<uint32_t>(f + job.step < 256 ? job.step : 256 - f);
        const uint32_t w2 = static_cast<uint32_t>(f + job.step < 256 ? 0 : f + job.step - 256);
        for (int x = 0; x < job.columns; ++x) {
            // Neighbouring running sums differ by one pass row, and unsigned subtraction stays
            // right when the sums have wrapped.
            const uint32_t v = job.sums[(y + 1) * job.sums_stride + x] - job.sums[y * job.sums_stride + x];
            // Contributions past the tip's last row are dropped. The row is tested only against
            // side, so phase must not be negative.
            if (r < job.side) sums[static_cast<size_t>(r) * job.columns + x] += v * w1;
            if (r + 1 < job.side) sums[static_cast<size_t>(r + 1) * job.columns + x] += v * w2;
        }
    }
    for (int r = 0; r < job.side; ++r)
        for (int x = 0; x < job.side; ++x)
            job.tip[r * job.tip_stride + x] =
                static_cast<uint16_t>(x < job.columns ? sums[static_cast<size_t>(r) * job.columns + x] >> 16 : 0);
}

void box_pass_row(const uint32_t* areas, const box_span* spans, int count, int step, uint32_t* out) {
    const uint32_t e = static_cast<uint32_t>(step);
    for (int x = 0; x < count; ++x) {
        const box_span& s = spans[x];
        const uint32_t before = areas[s.before], first = areas[s.first], last = areas[s.last], after = areas[s.after];
        // Inputs wholly inside the column weigh step, the two at its edges their partial weights.
        // With step 100 and phase 0, column 1 takes 44 of input 2, 100 each of inputs 3 and 4, and
        // 12 of input 5, 256 in total.
        out[x] = e * (last - first) + s.w_last * (after - last) + s.w_before * (first - before);
    }
}

}  // namespace paint::dab_reference
