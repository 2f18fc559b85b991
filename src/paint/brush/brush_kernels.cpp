// The dab kernels' entry points: each gathers what its row needs besides the cells and runs
// the copy of the kernel for the best instruction set the processor has (baseline copy here,
// AVX2 copy in brush_kernels_avx2.cpp). The kernels without formulas to vectorise (hsv, none)
// and the small row operations are plain loops here.
#define KV_DAB_ISA dab_baseline
#include "paint/base/cpu_features.h"
#include "paint/brush/dab_kernel_loops.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "paint/brush/brush.h"
#include "paint/brush/brush_kernels.h"
#include "paint/brush/stroke_stamps.h"
#include "paint/seams/color_services.h"

namespace paint {

namespace {

// The requested copy; "best" leaves the choice to the processor tests in kernel_set.
std::atomic<dab_kernel_copy> g_copy{dab_kernel_copy::best};

// The processor is tested once, on the first call, and the answers are kept. An explicitly
// requested copy is returned without consulting them, so it must be one that processor_runs
// accepts, or the processor will meet instructions it lacks.
const dab_kernel_set& kernel_set() {
    static const bool avx512 = processor_runs(dab_kernel_copy::avx512);
    static const bool avx2 = processor_runs(dab_kernel_copy::avx2);
    switch (g_copy.load(std::memory_order_relaxed)) {
    case dab_kernel_copy::baseline: return dab_baseline::kernel_set();
    case dab_kernel_copy::avx2: return dab_avx2::kernel_set();
    case dab_kernel_copy::avx512: return dab_avx512::kernel_set();
    default:
        return avx512 ? dab_avx512::kernel_set() : avx2 ? dab_avx2::kernel_set() : dab_baseline::kernel_set();
    }
}

uint32_t clamp256(int64_t v) { return static_cast<uint32_t>(std::min<int64_t>(std::max<int64_t>(v, 0), 256)); }

dab_kernel_params params_of(const brush_span& span) {
    dab_kernel_params params;
    if (span.brush) {
        // The 64-bit argument of clamp256 keeps the sign or size of the chosen view: as_unsigned
        // 4294967295 becomes 256, while an as_int of -1, as parameter 38 is read, becomes 0.
        params.mix = clamp256(span.brush->param(4).as_unsigned);
        params.supplement = clamp256(span.brush->param(5).as_unsigned);
        params.border = clamp256(span.brush->param(38).as_int);
    }
    params.mask_grey = get_layer_mask_color();
    params.target_stamp = erase_target_stamp;
    params.const_b = span.const_b;
    params.const_g = span.const_g;
    params.const_r = span.const_r;
    return params;
}

// The part of a span between its first and last covered pixel (count 0 when nothing is
// covered). Every vectorised kernel leaves a cell without coverage as it is, so a round dab's
// empty row ends need not be worked.
brush_span covered_part(const brush_span& span) {
    int first = 0, last = 0;
    if (span.count > 0) kernel_set().covered(span.coverage, span.count, first, last);
    return span_part(span, first, last);
}

// The kernel is named by table member, not by address, so each call takes it from the copy
// selected at that moment. The narrowed span is a local copy: the caller's span keeps its count
// and pointers, and only the cells it points to change.
void run(dab_row_kernel dab_kernel_set::*kernel, brush_span& span) {
    brush_span part = covered_part(span);
    if (part.count <= 0) return;
    (kernel_set().*kernel)(part, params_of(part));
}

// The normal kernel reads no parameters, and finds a row's covered part itself.
void run_normal(brush_span& span) {
    if (span.count > 0) kernel_set().normal(span, dab_kernel_params{});
}

// The mix kernels need the brush's mix and supplement; without a brush they paint as normal.
void run_mix(dab_row_kernel dab_kernel_set::*kernel, brush_span& span) {
    if (!span.brush) return run_normal(span);
    run(kernel, span);
}

}  // namespace

// Moves coverage, cells, x and colours together so that index 0 of the part is pixel first of the
// row. For first 3 and last 10 the count is 7 and the colours advance by 3 * color_stride, which
// is nothing when the stride is 0. selection_row is not moved; the selection operations work on
// whole spans.
brush_span span_part(const brush_span& span, int first, int last) {
    brush_span part = span;
    part.count = last - first;
    if (part.count <= 0) return part;
    part.coverage += first;
    part.cells += first;
    part.x += first;
    if (part.colors) part.colors += int64_t{first} * span.color_stride;
    return part;
}

bool processor_runs(dab_kernel_copy copy) {
    switch (copy) {
    case dab_kernel_copy::avx512: return cpu_has_avx512();
    case dab_kernel_copy::avx2: return cpu_has_avx2();
    default: return true;
    }
}

// Returns the previous request, so a caller can put it back afterwards.
dab_kernel_copy use_dab_kernel_copy(dab_kernel_copy copy) { return g_copy.exchange(copy); }

// These are plain functions with fixed addresses because a brush stores them as brush_kernel
// pointers, and because code such as mix_kernel_by_name and is_param_active recognises a blend by
// comparing those addresses.
void brush_px_normal(brush_span& span) { run_normal(span); }
void brush_px_multiply(brush_span& span) { run(&dab_kernel_set::multiply, span); }
void brush_px_screen(brush_span& span) { run(&dab_kernel_set::screen, span); }
void brush_px_add(brush_span& span) { run(&dab_kernel_set::add, span); }
void brush_px_darken(brush_span& span) { run(&dab_kernel_set::darken, span); }
void brush_px_lighten(brush_span& span) { run(&dab_kernel_set::lighten, span); }
void brush_px_difference(brush_span& span) { run(&dab_kernel_set::difference, span); }
void brush_px_linear_burn(brush_span& span) { run(&dab_kernel_set::linear_burn, span); }
void brush_px_linear_light(brush_span& span) { run(&dab_kernel_set::linear_light, span); }
void brush_px_hardlight(brush_span& span) { run(&dab_kernel_set::hardlight, span); }
void brush_px_overlay(brush_span& span) { run(&dab_kernel_set::overlay, span); }
void brush_px_pinlight(brush_span& span) { run(&dab_kernel_set::pinlight, span); }
void brush_px_beta(brush_span& span) { run(&dab_kernel_set::beta, span); }
void brush_px_alpha_add(brush_span& span) { run(&dab_kernel_set::alpha_add, span); }
void brush_px_mix_normal(brush_span& span) { run_mix(&dab_kernel_set::mix_normal, span); }
void brush_px_mix_multiply(brush_span& span) { run_mix(&dab_kernel_set::mix_multiply, span); }
void brush_px_mix_screen(brush_span& span) { run_mix(&dab_kernel_set::mix_screen, span); }
void brush_px_erase(brush_span& span) { run(&dab_kernel_set::erase, span); }
void brush_px_erase_marked(brush_span& span) { run(&dab_kernel_set::erase_marked, span); }
void brush_px_mask(brush_span& span) { run(&dab_kernel_set::mask, span); }
void brush_px_border_inner(brush_span& span) { run(&dab_kernel_set::border_inner, span); }
void brush_px_border(brush_span& span) { run(&dab_kernel_set::border, span); }

void brush_px_none(brush_span&) {}

// Source and cell colours meet in HSV: the hue by the shorter way round the circle, weighted by
// coverage and alpha; the alpha is the union of both.
void brush_px_hsv(brush_span& span) {
    for (int i = 0; i < span.count; ++i) {
        be_cell& cell = span.cells[i];
        const uint32_t cv = span.coverage[i], a = cell.alpha;
        // Union of two 16-bit opacities: 32768 over 32768 gives 65536 - 16384 = 49152. The + 1
        // makes full coverage over full alpha come out at exactly 65535, and the largest product,
        // 65536 * 65535, still fits in 32 bits.
        const uint32_t l = a + cv - (cv + 1) * a / 65536;
        // The union is 0 only when coverage and alpha are both 0, so this also keeps den below
        // from being 0.
        if (l == 0) continue;
        // The colour is read through colors for each pixel, never from the constant colour fields,
        // so colors must be set here.
        const uint16_t* s = span.colors + int64_t{i} * span.color_stride;
        const Hsv hs = rgb_to_hsv(Rgb{static_cast<uint8_t>(s[2] >> 8), static_cast<uint8_t>(s[1] >> 8),
                                      static_cast<uint8_t>(s[0] >> 8)});
        const Hsv ht = rgb_to_hsv(Rgb{static_cast<uint8_t>(cell.r >> 8), static_cast<uint8_t>(cell.g >> 8),
                                      static_cast<uint8_t>(cell.b >> 8)});
        uint32_t hue_s = hs.hue, hue_t = ht.hue;
        // The smaller hue is raised by a full turn when the gap exceeds 180. Hues 350 and 10
        // become 350 and 370, whose even mix is 360, or 0 after the modulo, not 180. The 64-bit
        // operand keeps a negative difference from wrapping.
        if (int64_t{hue_s} - hue_t > 180) hue_t += 360;
        if (int64_t{hue_t} - hue_s > 180) hue_s += 360;
        const uint32_t den = cv + a;
        Hsv out;
        out.hue = static_cast<int>((a * hue_t + cv * hue_s) / den % 360);
        out.saturation = static_cast<uint8_t>((cv * hs.saturation + a * ht.saturation) / den);
        out.value = static_cast<uint8_t>((cv * hs.value + a * ht.value) / den);
        const Rgb rgb = hsv_to_rgb(out);
        cell.b = static_cast<uint16_t>(rgb.b << 8);
        cell.g = static_cast<uint16_t>(rgb.g << 8);
        cell.r = static_cast<uint16_t>(rgb.r << 8);
        cell.alpha = static_cast<uint16_t>(l);
    }
}

void alpha_mix_state::fold() {
    if (count <= 0) return;
    // The weights are 26 for the old level, 1 for a1 * a2 and 5 for the mean alpha gathered since
    // the last fold. With level 32000, a1 0 and mean 16000 the new level is 912000 / 32 = 28500.
    // The sums are read and cleared without atomics, so no row may be adding to them meanwhile.
    level = static_cast<int32_t>((26 * int64_t{level} + int64_t{a1} * a2 + 5 * (sum / count)) / 32);
    sum = 0;
    count = 0;
}

void alpha_mix_row(brush_span& span, alpha_mix_state& mix) {
    if (span.count <= 0) return;
    const int64_t level = std::min<int64_t>(std::max<int64_t>(mix.level, 0), 65535), a2 = mix.a2;
    int64_t sum = 0;
    for (int i = 0; i < span.count; ++i) {
        be_cell& cell = span.cells[i];
        const int64_t a = cell.alpha, h = std::min<int64_t>(std::max<int64_t>(span.coverage[i] * a2 >> 16, 0), 256);
        // h is the weight of the level out of 256. Coverage 32768 with a2 256 gives 128, so level
        // 60000 over alpha 20000 writes 40000. The sum takes the alpha from before this write.
        sum += a;
        cell.alpha = static_cast<uint16_t>((h * level + (256 - h) * a) / 256);
    }
    // Rows running in parallel may share one state, so each gathers its own sum and adds it once,
    // atomically. Pixels without coverage count towards the mean too.
    __atomic_fetch_add(&mix.sum, sum, __ATOMIC_RELAXED);
    __atomic_fetch_add(&mix.count, span.count, __ATOMIC_RELAXED);
}

void pressure_erase_row(brush_span& span, int strength, int amount) {
    if (span.count <= 0) return;
    const uint32_t e = static_cast<uint32_t>(std::min(std::max(strength, 0), 4096));
    brush_span part = covered_part(span);
    if (part.count <= 0) return;
    kernel_set().pressure_erase(part, e, clamp256(amount));
}

void tip_coverage_rows(const uint16_t* tip, int64_t tip_stride, uint16_t* out, int64_t out_stride, int count,
                       int rows, int opacity) {
    const uint32_t k = static_cast<uint32_t>(std::min(std::max(opacity, 0), 256));
    // Fetched once, so all rows of the tip are scaled by the same kernel copy.
    const auto scale = kernel_set().tip_coverage;
    for (int r = 0; r < rows; ++r) scale(tip + r * tip_stride, out + r * out_stride, count, k);
}

namespace {

// The span of an output whose inputs are begin .. end - 1.
box_span span_between(int step, int phase, int output, int begin, int end) {
    // Lengths are in 1/256 of an output: input i starts at phase + i * step and belongs to the
    // output it starts in. With step 100 and phase 0, inputs 0 to 2 start in output 0, and input 2
    // has only 256 - 200 = 56 inside it. Output 1 takes the other 44 as w_before, so the two
    // weights add up to the step.
    box_span s;
    s.before = s.first = s.last = s.after = begin;
    if (end > begin) {
        s.last = end - 1;
        s.after = end;
        const int f = (phase + s.last * step) & 255;
        s.w_last = static_cast<uint32_t>(f + step < 256 ? step : 256 - f);
    }
    // The input before the first reaches into this output when it lies across the boundary.
    const int p = phase + (begin - 1) * step;
    if (begin >= 1 && (p >> 8) == output - 1 && (p & 255) + step > 256) {
        s.before = begin - 1;
        s.w_before = static_cast<uint32_t>((p & 255) + step - 256);
    }
    return s;
}

// The first input that lands on output o or later, for outputs first, first + 1, ... in turn
// (outputs are tip sides, far below 2^23, so nothing overflows): once an output's need is
// positive, the next quotient follows from this one by the whole and part of 256 / step, without
// a division.
class box_starts {
public:
    box_starts(int step, int phase, int inputs, int first)
        : step_(step), phase_(phase), inputs_(inputs), output_(first) {
        if (step > 0) whole_ = 256 / step, part_ = 256 % step;
    }
    int next() {
        // The distance from input 0 to the start of the output; at 0 or less, input 0 already
        // qualifies. With a step of 0 no input ever gets there, so the answer is the input count.
        const int need = 256 * output_++ - phase_;
        if (need <= 0) return 0;
        if (step_ <= 0) return inputs_;
        if (!positive_) {
            // Rounds up, as the first input at or past the boundary is wanted: need 256 with step
            // 100 gives 3, with slack 300 - 256 = 44.
            quotient_ = (need + step_ - 1) / step_;
            slack_ = quotient_ * step_ - need;  // 0 <= slack < step
            positive_ = true;
        } else {
            // The need grows by 256 per call. Continuing with step 100, the quotient goes from 3
            // to 5 and the slack from 44 to 44 - 56 = -12, corrected to 6 and 88, which matches
            // 600 - 512. As part_ is below the step, one correction is enough.
            quotient_ += whole_;
            slack_ -= part_;
            if (slack_ < 0) ++quotient_, slack_ += step_;
        }
        return std::min(quotient_, inputs_);
    }

private:
    int step_, phase_, inputs_, output_;
    int whole_ = 0, part_ = 0, quotient_ = 0, slack_ = 0;
    bool positive_ = false;
};

}  // namespace

// Each output's end is the next one's begin, so no input is skipped or started twice; this takes
// count + 1 calls of next.
void box_spans(int step, int phase, int inputs, int first, int count, box_span* spans) {
    box_starts starts(step, phase, inputs, first);
    int begin = starts.next();
    for (int i = 0; i < count; ++i) {
        const int end = starts.next();
        spans[i] = span_between(step, phase, first + i, begin, end);
        begin = end;
    }
}

void box_filter_rows(const tip_rows_job& job) { kernel_set().box_rows(job); }

void box_pass_rows(const pass_rows_job& job, const pass_columns& columns) { kernel_set().pass_rows(job, columns); }

// Coverage is reduced to 8 bits and the sum stops at 255: 200 plus coverage 25600 (100) stays at
// 255 instead of wrapping to 44.
void selection_add_row(brush_span& span) {
    for (int i = 0; i < span.count; ++i)
        span.selection_row[i] = static_cast<uint8_t>(std::min(255, span.selection_row[i] + (span.coverage[i] >> 8)));
}

void selection_subtract_row(brush_span& span) {
    for (int i = 0; i < span.count; ++i)
        span.selection_row[i] = static_cast<uint8_t>(std::max(0, span.selection_row[i] - (span.coverage[i] >> 8)));
}

void stamp_row(brush_span& span) {
    // Cells hold a byte, so only the low eight bits of the stroke's stamp are compared later or
    // stored here.
    const uint8_t stamp = static_cast<uint8_t>(stroke_stamp);
    for (int i = 0; i < span.count; ++i)
        if (span.coverage[i] != 0) span.cells[i].stamp = stamp;
}

namespace {

struct named_kernel {
    const char* japanese;  // Shift-JIS
    const char* english;
    const char* other;     // a second English spelling, or null
    brush_kernel kernel;
};

// Some literals are split before a letter A to F because a hex escape would otherwise take that
// letter as another digit. Kernels not listed here, such as mask or erase_marked, cannot be
// reached by name.
const named_kernel named_kernels[] = {
    {"\x92\xca\x8f\xed", "normal", nullptr, brush_px_normal},                         // 通常
    {"\x8f\xe6\x8eZ", "multiply", "multi", brush_px_multiply},                         // 乗算
    {"\x83X\x83N\x83\x8a\x81[\x83\x93", "screen", nullptr, brush_px_screen},           // スクリーン
    {"\x8f\xc4\x82\xab\x8d\x9e\x82\xdd(\x83\x8a\x83j\x83" "A)", "linear burn", nullptr,
     brush_px_linear_burn},                                                            // 焼き込み(リニア)
    {"\x94\xe4\x8ar(\x88\xc3)", "darken", nullptr, brush_px_darken},                   // 比較(暗)
    {"\x94\xe4\x8ar(\x96\xbe)", "lighten", nullptr, brush_px_lighten},                 // 比較(明)
    {"\x8d\xb7\x82\xcc\x90\xe2\x91\xce\x92l", "diff", nullptr, brush_px_difference},   // 差の絶対値
    {"\x83\x8a\x83j\x83" "A\x83\x89\x83" "C\x83g", "linearlight", nullptr,
     brush_px_linear_light},                                                           // リニアライト
    {"\x89\xc1\x8eZ", "add", nullptr, brush_px_add},                                   // 加算
    {"\x83I\x81[\x83o\x81[\x83\x8c\x83" "C", "overlay", nullptr, brush_px_overlay},    // オーバーレイ
    {"\x83n\x81[\x83h\x83\x89\x83" "C\x83g", "hardlight", nullptr, brush_px_hardlight},  // ハードライト
    {"\x83s\x83\x93\x83\x89\x83" "C\x83g", "pinlight", nullptr, brush_px_pinlight},    // ピンライト
    {"hsv", "hsv", nullptr, brush_px_hsv},
    {"\x83x\x83^", "beta", nullptr, brush_px_beta},                                    // ベタ
    {"\x8b\xab\x8a" "E", "border", nullptr, brush_px_border},                          // 境界
    {"\x82\xc8\x82\xb5", "none", nullptr, brush_px_none},                              // なし
    {"\x8f\xc1\x8b\x8e", "erase", nullptr, brush_px_erase},                            // 消去
    {"\x83\xbf\x89\xc1\x8eZ", "add \x83\xbf", nullptr, brush_px_alpha_add},            // α加算, add α
};

// Names match byte for byte, case included. The null test comes first because a std::string must
// not be compared with a null pointer.
bool names(const named_kernel& entry, const std::string& name) {
    return name == entry.japanese || name == entry.english || (entry.other && name == entry.other);
}

}  // namespace

brush_kernel kernel_by_name(const std::string& name) {
    for (const named_kernel& entry : named_kernels)
        if (names(entry, name)) return entry.kernel;
    return brush_px_normal;
}

// Only mode 5 has mixing variants. There "screen" gives brush_px_mix_screen, while a blend without
// a variant, such as "erase", or an unknown name gives brush_px_mix_normal.
brush_kernel mix_kernel_by_name(const std::string& name, int mix_mode) {
    if (mix_mode != 5) return kernel_by_name(name);
    const brush_kernel plain = kernel_by_name(name);
    if (plain == brush_px_multiply) return brush_px_mix_multiply;
    if (plain == brush_px_screen) return brush_px_mix_screen;
    return brush_px_mix_normal;
}

}  // namespace paint
