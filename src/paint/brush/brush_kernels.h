#pragma once
// Dab kernels: functions that blend one row of a dab (a brush_span) into the working sheet,
// identified by their address. A brush keeps two of them, chosen by its blend name and mix
// mode. Coverage and alpha count 65280 as full (the normal family 65536), colour channels are
// a byte x 256. Every formula kernel has a plain reference twin in paint::dab_reference that
// computes the same bits one pixel at a time with branches and integer division; the kernels
// themselves run vectorised copies for the processor's instruction set.
#include <cstdint>
#include <string>

namespace paint {

struct brush_span;
using brush_kernel = void (*)(brush_span&);

// Blend kernels.
void brush_px_normal(brush_span& span);
void brush_px_multiply(brush_span& span);
void brush_px_screen(brush_span& span);
void brush_px_add(brush_span& span);
void brush_px_darken(brush_span& span);
void brush_px_lighten(brush_span& span);
void brush_px_difference(brush_span& span);
void brush_px_linear_burn(brush_span& span);
void brush_px_linear_light(brush_span& span);
void brush_px_hardlight(brush_span& span);
void brush_px_overlay(brush_span& span);
void brush_px_pinlight(brush_span& span);
void brush_px_hsv(brush_span& span);
void brush_px_beta(brush_span& span);
void brush_px_alpha_add(brush_span& span);
void brush_px_none(brush_span& span);
// Mix mode 5: the colour source is the colour work buffer's paint load (stride 4), which the
// kernels exchange with the cells.
void brush_px_mix_normal(brush_span& span);
void brush_px_mix_multiply(brush_span& span);
void brush_px_mix_screen(brush_span& span);
// Erasing, the stroke eraser (cells of erase_target_stamp only), layer masks (the colour
// manager's mask grey) and the two passes of the border effect.
void brush_px_erase(brush_span& span);
void brush_px_erase_marked(brush_span& span);
void brush_px_mask(brush_span& span);
void brush_px_border_inner(brush_span& span);
void brush_px_border(brush_span& span);

// The kernel of a blend name (exact bytes; unknown names give brush_px_normal).
brush_kernel kernel_by_name(const std::string& name);
// Mix mode 5 has kernels of its own; any other mode uses kernel_by_name.
brush_kernel mix_kernel_by_name(const std::string& name, int mix_mode);

// The running alpha-mix record of a stroke. The rows of one dab may run on several threads:
// each row adds its totals once, atomically.
struct alpha_mix_state {
    int64_t sum = 0;      // alpha total of the cells seen since the last fold
    int32_t count = 0;    // cells seen since the last fold
    int32_t level = 0;    // the alpha the dabs pull toward
    int32_t a1 = 0;       // the brush's n49
    int32_t a2 = 0;       // the brush's n50
    // Before each dab: level = (26 level + a1 a2 + 5 mean) / 32 when cells were seen; then the
    // totals restart.
    void fold();
};

// Row operations that the brush types run before or after the kernel.
// Pulls each cell's alpha toward the level by cv x a2 >> 16 (weight at most 256) and adds the
// cells' alphas to the totals.
void alpha_mix_row(brush_span& span, alpha_mix_state& mix);
// Erases by pressure: strength is an erase-curve value (0 to 4096, clamped), amount the brush's
// n51 (0 to 256, clamped); the erase strength of a pixel is min(65535, strength x cv x 2 / 4096).
void pressure_erase_row(brush_span& span, int strength, int amount);
// A dab's coverage from its tip, rows of count values each (the strides between rows in values):
// each value times the opacity (0 to 256, clamped), kept to 16 bits.
void tip_coverage_rows(const uint16_t* tip, int64_t tip_stride, uint16_t* out, int64_t out_stride, int count,
                       int rows, int opacity);

// One output of a box filter along an axis whose input i lands at phase p = phase + i step (step
// 0 to 256, in 1/256 of an output; f = p & 255) and adds its value times w1 to output p >> 8 and
// times w2 to the one after: w1 = step and w2 = 0 while f + step < 256, else w1 = 256 - f and
// w2 = f + step - 256. Over the running sums S of the inputs (S[i] the sum of inputs 0 .. i - 1),
// output = step (S[last] - S[first]) + w_last (S[after] - S[last]) + w_before (S[first] - S[before]);
// every index lies in 0 .. inputs, and sums taken modulo 2^32 give the exact value.
struct box_span {
    int32_t before = 0, first = 0, last = 0, after = 0;
    uint32_t w_before = 0, w_last = 0;
};
// The spans of outputs first .. first + count - 1, into spans.
void box_spans(int step, int phase, int inputs, int first, int count, box_span* spans);

// The horizontal pass of a tip's box filter, one row of the source's summed areas at a time: the
// spans of its columns (box_spans from output 0), one array per field, each `count` long. Where a
// weight is not 0, a column's first input is the previous column's after and its input before the
// previous column's last, so the pass reads the last and after of each column and the first of
// column 0.
struct pass_columns {
    const int32_t* last = nullptr;
    const int32_t* after = nullptr;
    const uint32_t* w_last = nullptr;
    const uint32_t* w_before = nullptr;
    int32_t first = 0;
    uint32_t step = 0;
    int count = 0;
};
// For each of the listed rows k of the summed areas (areas_stride values apart), row k of out
// (out_stride apart) receives out[x] = step (S[last] - S[first]) + w_last (S[after] - S[last]) +
// w_before (S[first] - S[before]) for each column x, S that row (taken modulo 2^32, as the sums wrap).
struct pass_rows_job {
    const uint32_t* areas = nullptr;
    int64_t areas_stride = 0;
    const int32_t* rows = nullptr;
    int row_count = 0;
    uint32_t* out = nullptr;
    int64_t out_stride = 0;
};
void box_pass_rows(const pass_rows_job& job, const pass_columns& columns);

// The vertical pass of a tip's box filter (the axis of box_spans, over the rows of the
// horizontal pass). The job holds the running sums of the pass down its rows: row y is the sum
// of pass rows 0 .. y - 1, rows + 1 of them (only their differences count, so they may wrap).
// Tip row r (0 <= r < side) receives its sums >> 16 in its first `columns` values (at most
// side), 0 in the rest. Columns are worked eight at a time: each sums row may be read up to
// columns rounded up to 8 (the values past `columns` are not used). The work grows with the
// tip, not with the pass's rows.
struct tip_rows_job {
    const uint32_t* sums = nullptr;
    int64_t sums_stride = 0;
    int rows = 0;
    int step = 0;
    int phase = 0;
    uint16_t* tip = nullptr;
    int64_t tip_stride = 0;
    int side = 0;
    int columns = 0;
    // The spans of the tip rows (box_spans of step, phase and rows, from 0) when the caller has
    // them, else null.
    const box_span* row_spans = nullptr;
};
void box_filter_rows(const tip_rows_job& job);
void selection_add_row(brush_span& span);
void selection_subtract_row(brush_span& span);
// Cells with coverage get the low byte of stroke_stamp.
void stamp_row(brush_span& span);

// The copies of the kernels, by instruction set; best is the fastest the processor runs.
enum class dab_kernel_copy { baseline, avx2, avx512, best };
// Whether the processor runs the copy.
bool processor_runs(dab_kernel_copy copy);
// Test seam: the kernels run the given copy (one the processor runs), so that every copy can be
// checked. Returns the previous setting.
dab_kernel_copy use_dab_kernel_copy(dab_kernel_copy copy);

namespace dab_reference {
void brush_px_normal(brush_span& span);
void brush_px_multiply(brush_span& span);
void brush_px_screen(brush_span& span);
void brush_px_add(brush_span& span);
void brush_px_darken(brush_span& span);
void brush_px_lighten(brush_span& span);
void brush_px_difference(brush_span& span);
void brush_px_linear_burn(brush_span& span);
void brush_px_linear_light(brush_span& span);
void brush_px_hardlight(brush_span& span);
void brush_px_overlay(brush_span& span);
void brush_px_pinlight(brush_span& span);
void brush_px_beta(brush_span& span);
void brush_px_alpha_add(brush_span& span);
void brush_px_mix_normal(brush_span& span);
void brush_px_mix_multiply(brush_span& span);
void brush_px_mix_screen(brush_span& span);
void brush_px_erase(brush_span& span);
void brush_px_erase_marked(brush_span& span);
void brush_px_mask(brush_span& span);
void brush_px_border_inner(brush_span& span);
void brush_px_border(brush_span& span);
void pressure_erase_row(brush_span& span, int strength, int amount);
void tip_coverage_rows(const uint16_t* tip, int64_t tip_stride, uint16_t* out, int64_t out_stride, int count,
                       int rows, int opacity);
void box_filter_rows(const tip_rows_job& job);
// The pass over the spans as box_spans gives them, each column from its own four inputs.
void box_pass_row(const uint32_t* areas, const box_span* spans, int count, int step, uint32_t* out);
}  // namespace dab_reference

}  // namespace paint
