// The dab kernels against their reference twins, bit for bit, on every instruction-set copy;
// the formulas' own cases; and the mended arithmetic.
#include "paint/brush/brush_kernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "paint/brush/stroke_stamps.h"
#include "paint/seams/color_services.h"
#include "paint/brush/dab_test_support.h"

namespace {

using namespace paint;

struct kernel_twin {
    const char* name;
    brush_kernel kernel;
    brush_kernel reference;
};

const kernel_twin twins[] = {
    {"normal", brush_px_normal, dab_reference::brush_px_normal},
    {"multiply", brush_px_multiply, dab_reference::brush_px_multiply},
    {"screen", brush_px_screen, dab_reference::brush_px_screen},
    {"add", brush_px_add, dab_reference::brush_px_add},
    {"darken", brush_px_darken, dab_reference::brush_px_darken},
    {"lighten", brush_px_lighten, dab_reference::brush_px_lighten},
    {"difference", brush_px_difference, dab_reference::brush_px_difference},
    {"linear_burn", brush_px_linear_burn, dab_reference::brush_px_linear_burn},
    {"linear_light", brush_px_linear_light, dab_reference::brush_px_linear_light},
    {"hardlight", brush_px_hardlight, dab_reference::brush_px_hardlight},
    {"overlay", brush_px_overlay, dab_reference::brush_px_overlay},
    {"pinlight", brush_px_pinlight, dab_reference::brush_px_pinlight},
    {"beta", brush_px_beta, dab_reference::brush_px_beta},
    {"alpha_add", brush_px_alpha_add, dab_reference::brush_px_alpha_add},
    {"mix_normal", brush_px_mix_normal, dab_reference::brush_px_mix_normal},
    {"mix_multiply", brush_px_mix_multiply, dab_reference::brush_px_mix_multiply},
    {"mix_screen", brush_px_mix_screen, dab_reference::brush_px_mix_screen},
    {"erase", brush_px_erase, dab_reference::brush_px_erase},
    {"erase_marked", brush_px_erase_marked, dab_reference::brush_px_erase_marked},
    {"mask", brush_px_mask, dab_reference::brush_px_mask},
    {"border_inner", brush_px_border_inner, dab_reference::brush_px_border_inner},
    {"border", brush_px_border, dab_reference::brush_px_border},
};

// The ends of every range the formulas switch on, mixed with random values.
const uint16_t edges[] = {0,     1,     127,   128,   254,   255,   256,   32639,
                          32640, 32641, 65024, 65279, 65280, 65281, 65534, 65535};

uint16_t sample(std::mt19937& rng) {
    if (rng() % 2) return edges[rng() % (sizeof edges / sizeof edges[0])];
    return static_cast<uint16_t>(rng());
}

DabRow random_row(std::mt19937& rng, int n) {
    DabRow row(n);
    for (int i = 0; i < n; ++i) {
        row.coverage[i] = sample(rng);
        row.set_cell(i, sample(rng), sample(rng), sample(rng), sample(rng));
        row.cells[i].inner = static_cast<uint8_t>(rng());
        row.cells[i].outer = static_cast<uint8_t>(rng());
        row.cells[i].stamp = static_cast<uint8_t>(rng() % 4 == 0 ? 7 : rng());
        row.set_colour(i, sample(rng), sample(rng), sample(rng), sample(rng));
    }
    return row;
}

// The brush settings the kernels read: mix (n4), supplement (n5), border opacity (n38).
struct brush_case {
    int mix, supplement, border;
};
const brush_case brush_cases[] = {{0, 0, 0}, {256, 256, 256}, {128, 1, 140}, {255, 255, 1}, {1, 128, 255}};

class DabKernelTwinTest : public testing::TestWithParam<dab_kernel_copy> {
protected:
    void SetUp() override {
        if (!processor_runs(GetParam())) GTEST_SKIP() << "the processor does not run this copy";
        previous_ = use_dab_kernel_copy(GetParam());
    }
    void TearDown() override {
        use_dab_kernel_copy(previous_);
        erase_target_stamp = -1;
        set_layer_mask_color(255);
    }
    dab_kernel_copy previous_ = dab_kernel_copy::best;
};

void expect_same(const DabRow& fast, const DabRow& ref, const char* name, int stride) {
    for (size_t i = 0; i < fast.cells.size(); ++i)
        ASSERT_EQ(std::memcmp(&fast.cells[i], &ref.cells[i], sizeof(be_cell)), 0)
            << name << " stride " << stride << " cell " << i << ": alpha " << fast.cells[i].alpha << " vs "
            << ref.cells[i].alpha << ", b " << fast.cells[i].b << " vs " << ref.cells[i].b;
    ASSERT_EQ(fast.colors, ref.colors) << name << " stride " << stride << ": the paint load differs";
}

TEST_P(DabKernelTwinTest, EveryKernelMatchesItsReference) {
    std::mt19937 rng(20261212);
    erase_target_stamp = 7;
    int round = 0;
    for (const brush_case& bc : brush_cases) {
        DabTestBrush brush;
        brush.set(4, bc.mix);
        brush.set(5, bc.supplement);
        brush.set(38, bc.border);
        set_layer_mask_color(static_cast<uint8_t>(round++ * 63));
        for (const kernel_twin& twin : twins) {
            for (int n : {1, 63, 64, 65, 700}) {
                for (int stride : {0, 3, 4}) {
                    // The mix kernels read and write the paint load, four values a pixel.
                    if (std::strncmp(twin.name, "mix", 3) == 0 && stride != 4) continue;
                    DabRow fast = random_row(rng, n);
                    DabRow ref = fast;
                    brush_span a = fast.span(stride, &brush), b = ref.span(stride, &brush);
                    a.const_r = b.const_r = fast.colors[0];
                    a.const_g = b.const_g = fast.colors[1];
                    a.const_b = b.const_b = fast.colors[2];
                    twin.kernel(a);
                    twin.reference(b);
                    expect_same(fast, ref, twin.name, stride);
                }
            }
        }
    }
}

// A round dab's rows: no coverage at their ends (or none at all), which the kernels skip; empty
// ends on both sides of the lengths the copies scan at once.
TEST_P(DabKernelTwinTest, RowsWithEmptyEndsMatchTheirReference) {
    std::mt19937 rng(31);
    erase_target_stamp = 7;
    DabTestBrush brush;
    brush.set(4, 128);
    brush.set(5, 64);
    brush.set(38, 140);
    for (const kernel_twin& twin : twins) {
        for (const auto& ends : {std::pair{0, 0}, std::pair{1, 0}, std::pair{40, 20}, std::pair{130, 0},
                                 std::pair{15, 15}, std::pair{16, 16}, std::pair{17, 17}, std::pair{3, 7}}) {
            for (int stride : {0, 3, 4}) {
                if (std::strncmp(twin.name, "mix", 3) == 0 && stride != 4) continue;
                DabRow fast = random_row(rng, 130);
                for (int i = 0; i < 130; ++i)
                    if (i < ends.first || i >= 130 - ends.second) fast.coverage[i] = 0;
                DabRow ref = fast;
                brush_span a = fast.span(stride, &brush), b = ref.span(stride, &brush);
                twin.kernel(a);
                twin.reference(b);
                expect_same(fast, ref, twin.name, stride);
                a = fast.span(0);
                b = ref.span(0);
                pressure_erase_row(a, 3000, 200);
                dab_reference::pressure_erase_row(b, 3000, 200);
                expect_same(fast, ref, "pressure erase", 0);
            }
        }
    }
}


// A span that stops short of its row: every length of a copy's last part, with covered cells
// past the end that must keep every byte (the reference never reaches them).
TEST_P(DabKernelTwinTest, SpansEndAtTheirCount) {
    std::mt19937 rng(12);
    erase_target_stamp = 7;
    DabTestBrush brush;
    brush.set(4, 128);
    for (const kernel_twin& twin : twins)
        for (int count = 1; count <= 33; ++count)
            for (int stride : {0, 4}) {
                if (std::strncmp(twin.name, "mix", 3) == 0 && stride != 4) continue;
                DabRow fast = random_row(rng, count + 20);
                for (int i = count; i < count + 20; ++i) fast.coverage[i] = 65535;
                DabRow ref = fast;
                brush_span a = fast.span(stride, &brush), b = ref.span(stride, &brush);
                a.count = b.count = count;
                twin.kernel(a);
                twin.reference(b);
                expect_same(fast, ref, twin.name, stride);
            }
}
TEST_P(DabKernelTwinTest, WithoutBrushTheMixKernelsPaintAsNormal) {
    std::mt19937 rng(7);
    for (brush_kernel kernel : {brush_px_mix_normal, brush_px_mix_multiply, brush_px_mix_screen, brush_px_border}) {
        DabRow fast = random_row(rng, 100);
        DabRow ref = fast;
        brush_span a = fast.span(4), b = ref.span(4);
        kernel(a);
        (kernel == brush_px_border ? dab_reference::brush_px_border : dab_reference::brush_px_normal)(b);
        expect_same(fast, ref, "no brush", 4);
    }
}

TEST_P(DabKernelTwinTest, PressureEraseMatchesItsReference) {
    std::mt19937 rng(99);
    for (int strength : {-5, 0, 1, 1024, 2047, 2048, 3000, 4096, 9000})
        for (int amount : {-1, 0, 128, 256, 300}) {
            DabRow fast = random_row(rng, 130);
            DabRow ref = fast;
            brush_span a = fast.span(0), b = ref.span(0);
            pressure_erase_row(a, strength, amount);
            dab_reference::pressure_erase_row(b, strength, amount);
            expect_same(fast, ref, "pressure erase", 0);
        }
}

TEST_P(DabKernelTwinTest, TipCoverageMatchesItsReference) {
    std::mt19937 rng(5);
    for (int opacity : {-1, 0, 1, 128, 255, 256, 300})
        for (int n : {1, 7, 16, 33, 301}) {
            // Three rows of n values, 5 values apart in the tip and 2 in the coverage.
            const int rows = 3, tip_stride = n + 5, out_stride = n + 2;
            std::vector<uint16_t> tip(rows * tip_stride), fast(rows * out_stride, 9), ref = fast;
            for (uint16_t& v : tip) v = rng() % 4 ? static_cast<uint16_t>(rng() % 256) : sample(rng);
            tip_coverage_rows(tip.data(), tip_stride, fast.data(), out_stride, n, rows, opacity);
            dab_reference::tip_coverage_rows(tip.data(), tip_stride, ref.data(), out_stride, n, rows, opacity);
            ASSERT_EQ(fast, ref) << "opacity " << opacity << ", " << n << " values";
        }
}

// The vertical pass of the tip filter on passes of the factory's range (sums of 8-bit values
// times weights up to 256, given as running sums down the rows that wrap past 2^32 as those of a
// long pass do), tips wider than the pass, tips the pass rows run past or stop short of; the
// rows' spans worked out by the kernel or handed in.
TEST_P(DabKernelTwinTest, BoxFilterRowsMatchTheirReference) {
    std::mt19937 rng(77);
    for (int step : {0, 1, 37, 128, 200, 255, 256})
        for (int phase : {0, 1, 128, 255, 256})
            for (int rows : {1, 5, 32, 70})
                for (int side : {1, 9, 17, 40, 70}) {
                    const int stride = side + 3, columns = std::max(1, side - static_cast<int>(rng() % 3));
                    std::vector<uint32_t> sums(static_cast<size_t>(rows + 1) * stride + 7);
                    for (size_t i = 0; i < sums.size(); ++i)
                        sums[i] = i < static_cast<size_t>(stride) ? 0xFFFF0000u + rng() % 65536 : sums[i - stride] + rng() % 65281;
                    std::vector<uint16_t> fast(static_cast<size_t>(side) * (side + 2), 7), ref = fast;
                    tip_rows_job job;
                    job.sums = sums.data();
                    job.sums_stride = stride;
                    job.rows = rows;
                    job.step = step;
                    job.phase = phase;
                    job.tip = fast.data();
                    job.tip_stride = side + 2;
                    job.side = side;
                    job.columns = columns;
                    box_filter_rows(job);
                    job.tip = ref.data();
                    dab_reference::box_filter_rows(job);
                    ASSERT_EQ(fast, ref) << step << " " << phase << " " << rows << " " << side;
                    // The same with the rows' spans handed in.
                    std::vector<box_span> spans(static_cast<size_t>(side));
                    box_spans(step, phase, rows, 0, side, spans.data());
                    job.row_spans = spans.data();
                    job.tip = fast.data();
                    box_filter_rows(job);
                    ASSERT_EQ(fast, ref) << step << " " << phase << " " << rows << " " << side << " with spans";
                }
}

// The spans of a run of outputs, worked out one from the next, are those of each output asked
// for alone, from every first output (before, at and past the phase's start) and for scales
// that divide 256 and ones that do not, up to the last inputs.
TEST(DabKernelTest, SpansOfARunAreThoseOfEachOutputAlone) {
    const auto same = [](const box_span& a, const box_span& b) {
        return a.before == b.before && a.first == b.first && a.last == b.last && a.after == b.after &&
               a.w_before == b.w_before && a.w_last == b.w_last;
    };
    for (int step : {0, 1, 3, 32, 37, 128, 200, 255, 256})
        for (int phase : {0, 1, 100, 255, 256})
            for (int inputs : {1, 9, 128})
                for (int first : {0, 1, 5}) {
                    constexpr int kCount = 70;
                    box_span run[kCount];
                    box_spans(step, phase, inputs, first, kCount, run);
                    for (int i = 0; i < kCount; ++i) {
                        box_span alone;
                        box_spans(step, phase, inputs, first + i, 1, &alone);
                        ASSERT_TRUE(same(run[i], alone)) << step << " " << phase << " " << inputs << " " << first + i;
                    }
                }
}

// The horizontal pass of the tip filter over rows of summed areas that wrap past 2^32 (a large
// source's), for the scales, phases and column counts the factory asks (the last columns past
// the source's end among them), some rows of the areas in any order and the others left alone,
// each column against its own four inputs.
TEST_P(DabKernelTwinTest, BoxPassRowsMatchTheirReference) {
    std::mt19937 rng(31);
    const std::vector<int32_t> rows = {2, 0, 3};
    for (int step : {1, 32, 37, 128, 200, 256})
        for (int phase : {0, 1, 128, 255})
            for (int inputs : {1, 7, 128, 400})
                for (int count : {1, 15, 16, 17, 33, 61}) {
                    const int64_t stride = inputs + 1, out_stride = count + 2;
                    std::vector<uint32_t> areas(static_cast<size_t>(4 * stride));
                    for (uint32_t& v : areas) v = static_cast<uint32_t>(rng());
                    std::vector<box_span> spans(static_cast<size_t>(count));
                    box_spans(step, phase, inputs, 0, count, spans.data());
                    std::vector<int32_t> last, after;
                    std::vector<uint32_t> w_last, w_before;
                    for (const box_span& s : spans) {
                        last.push_back(s.last);
                        after.push_back(s.after);
                        w_last.push_back(s.w_last);
                        w_before.push_back(s.w_before);
                    }
                    pass_columns columns;
                    columns.last = last.data();
                    columns.after = after.data();
                    columns.w_last = w_last.data();
                    columns.w_before = w_before.data();
                    columns.first = spans[0].first;
                    columns.step = static_cast<uint32_t>(step);
                    columns.count = count;
                    std::vector<uint32_t> fast(static_cast<size_t>(4 * out_stride), 7u), ref = fast;
                    pass_rows_job job;
                    job.areas = areas.data();
                    job.areas_stride = stride;
                    job.rows = rows.data();
                    job.row_count = static_cast<int>(rows.size());
                    job.out = fast.data();
                    job.out_stride = out_stride;
                    box_pass_rows(job, columns);
                    for (int32_t k : rows)
                        dab_reference::box_pass_row(areas.data() + k * stride, spans.data(), count, step,
                                                    ref.data() + k * out_stride);
                    ASSERT_EQ(fast, ref) << step << " " << phase << " " << inputs << " " << count;
                }
}

// The normal kernel's exact division on rows of one colour (every stroke's dabs): every pair of
// 8-bit weights of coverage and cell alpha, each at both ends of the 16-bit values that give it,
// under colours at the ends of their range and seeded random ones; then every coverage value
// over a table of alphas.
TEST_P(DabKernelTwinTest, NormalMatchesItsReferenceForEveryWeight) {
    std::vector<uint32_t> ends;
    for (uint32_t v = 1; v < 65536; ++v)
        if ((v * 257 + 127) >> 16 != ((v - 1) * 257 + 127) >> 16) {
            ends.push_back(v - 1);
            ends.push_back(v);
        }
    ends.push_back(0);
    ends.push_back(65535);
    std::mt19937 rng(4242);
    const auto run_row = [](DabRow& fast, uint32_t source) {
        fast.set_colour(0, source, 65535 - source, source / 3);
        DabRow ref = fast;
        brush_span a = fast.span(0), b = ref.span(0);
        brush_px_normal(a);
        dab_reference::brush_px_normal(b);
        expect_same(fast, ref, "normal", 0);
    };
    for (uint32_t source : {0u, 1u, 255u, 32768u, 65279u, 65280u, 65535u, 12345u}) {
        DabRow row(static_cast<int>(ends.size() * ends.size()));
        int i = 0;
        for (uint32_t cv : ends)
            for (uint32_t a : ends) {
                row.coverage[i] = static_cast<uint16_t>(cv);
                row.set_cell(i, a, sample(rng), sample(rng), sample(rng));
                ++i;
            }
        run_row(row, source);
    }
    const uint32_t alphas[] = {0, 1, 127, 128, 255, 256, 32767, 32768, 65024, 65279, 65280, 65281, 65534, 65535, 700, 40000};
    for (uint32_t source : {0u, 65535u}) {
        DabRow row(65536 * 16);
        for (int i = 0; i < 65536 * 16; ++i) {
            row.coverage[i] = static_cast<uint16_t>(i >> 4);
            row.set_cell(i, alphas[i & 15], sample(rng), sample(rng), sample(rng));
        }
        run_row(row, source);
    }
    // Whole rows of one alpha: eight cells alike, as inside a stroke, at both ends of the
    // weights 0 and 256.
    for (uint32_t alpha : {0u, 1u, 254u, 255u, 65280u, 65281u, 65534u, 65535u}) {
        DabRow row(65536 + 5);
        for (int i = 0; i < 65536 + 5; ++i) {
            row.coverage[i] = static_cast<uint16_t>(i);
            row.set_cell(i, alpha, sample(rng), sample(rng), sample(rng));
        }
        run_row(row, 51200);
    }
}

std::string copy_name(const testing::TestParamInfo<dab_kernel_copy>& info) {
    switch (info.param) {
    case dab_kernel_copy::baseline: return "baseline";
    case dab_kernel_copy::avx2: return "avx2";
    case dab_kernel_copy::avx512: return "avx512";
    default: return "best";
    }
}

INSTANTIATE_TEST_SUITE_P(Copies, DabKernelTwinTest,
                         testing::Values(dab_kernel_copy::baseline, dab_kernel_copy::avx2, dab_kernel_copy::avx512), copy_name);

// One cell through a kernel: coverage, alpha, cell colour (all channels), source colour.
be_cell run_one(brush_kernel kernel, uint32_t cv, uint32_t alpha, uint32_t cell, uint32_t source) {
    DabRow row(1);
    row.coverage[0] = static_cast<uint16_t>(cv);
    row.set_cell(0, alpha, cell, cell, cell);
    row.set_colour(0, source, source, source);
    brush_span span = row.span(0);
    kernel(span);
    return row.cells[0];
}

TEST(DabKernelTest, NormalStartsAtCoverage255) {
    const be_cell kept = run_one(brush_px_normal, 254, 30000, 1000, 50000);
    EXPECT_EQ(kept.alpha, 30000);
    EXPECT_EQ(kept.b, 1000);
    const be_cell painted = run_one(brush_px_normal, 255, 0, 1000, 50000);
    EXPECT_EQ(painted.alpha, 255);
    EXPECT_EQ(painted.b, 50000);
    // A full dab over full paint: the sheet's 65535.
    EXPECT_EQ(run_one(brush_px_normal, 65280, 65280, 0, 65280).alpha, 65535);
}

TEST(DabKernelTest, CommonFormulaCopiesOntoEmptyCellsAndMultiplies) {
    for (brush_kernel kernel : {brush_px_multiply, brush_px_screen, brush_px_darken, brush_px_add, brush_px_overlay}) {
        const be_cell c = run_one(kernel, 1000, 0, 65535, 12800);
        EXPECT_EQ(c.b, 12800);
        EXPECT_EQ(c.r, 12800);
    }
    const be_cell grey = run_one(brush_px_multiply, 65280, 65280, 65280, 32768);
    EXPECT_NEAR(grey.b, 32768, 300);
}

TEST(DabKernelTest, EraseSnapsSmallAlphasToZero) {
    EXPECT_EQ(run_one(brush_px_erase, 65280, 65280, 0, 0).alpha, 0);
    EXPECT_EQ(run_one(brush_px_erase, 0, 65280, 0, 0).alpha, 65280);
    EXPECT_EQ(run_one(brush_px_erase, 32640, 65280, 0, 0).alpha, 32768);
}

TEST(DabKernelTest, ErasingMarkedCellsTakesOnlyTheTargetStamp) {
    DabRow row(2);
    row.coverage = {65280, 65280};
    row.set_cell(0, 65280, 0, 0, 0);
    row.set_cell(1, 65280, 0, 0, 0);
    row.cells[0].stamp = 5;
    row.cells[1].stamp = 6;
    erase_target_stamp = 6;
    brush_span span = row.span(0);
    brush_px_erase_marked(span);
    erase_target_stamp = -1;
    EXPECT_EQ(row.cells[0].alpha, 65280);
    EXPECT_EQ(row.cells[1].alpha, 0);
}

TEST(DabKernelTest, MaskPaintsTheMaskGrey) {
    set_layer_mask_color(0);
    EXPECT_EQ(run_one(brush_px_mask, 65280, 65280, 0, 0).alpha, 1);  // 65025 a / 65025 + 1 at h = 255
    set_layer_mask_color(255);
    EXPECT_EQ(run_one(brush_px_mask, 65280, 0, 0, 0).alpha, 65281);
    EXPECT_EQ(run_one(brush_px_mask, 255, 1234, 0, 0).alpha, 1234);  // h = 0: untouched
}

TEST(DabKernelTest, BorderRingWhereOuterPassExceedsInner) {
    DabRow row(2);
    row.coverage = {65280, 65280};
    brush_span span = row.span(0);
    brush_px_border_inner(span);
    EXPECT_EQ(row.cells[0].inner, 255);
    row.coverage = {65280, 65280};
    row.cells[1].inner = 0;  // outside the inner dab: the ring
    brush_px_border(span);
    EXPECT_EQ(row.cells[0].alpha, (256 - 140) * 65535 / 256);
    EXPECT_EQ(row.cells[1].alpha, (256 - 140) * 65535 / 256 + 140 * 255);
    EXPECT_EQ(row.cells[1].outer, 255);
}

// A full cell stays full under the common formula (the formula alone gives 65279, which the
// sheet stores as 254), whatever the coverage.
TEST(DabKernelTest, OpaqueCellsStayOpaqueUnderTheCommonFormula) {
    for (const kernel_twin& twin : twins) {
        if (twin.kernel == brush_px_erase || twin.kernel == brush_px_erase_marked || twin.kernel == brush_px_mask ||
            twin.kernel == brush_px_border_inner || twin.kernel == brush_px_border)
            continue;
        for (uint32_t cv : {65280u, 653u})
            EXPECT_GE(run_one(twin.kernel, cv, 65280, 40000, 20000).alpha, 65280) << twin.name << " at " << cv;
    }
}

// Values above 65280 (a normal stroke leaves 65535) read as 65280 in the common formula.
TEST(DabKernelTest, ValuesAboveFullReadAsFull) {
    for (brush_kernel kernel : {brush_px_multiply, brush_px_screen, brush_px_hardlight, brush_px_overlay}) {
        DabRow high(3), full(3);
        for (int i = 0; i < 3; ++i) {
            high.coverage[i] = full.coverage[i] = static_cast<uint16_t>(20000 * (i + 1));
            high.set_cell(i, 65535, 65535, 30000, 65535);
            full.set_cell(i, 65280, 65280, 30000, 65280);
            high.set_colour(i, 65535, 10000, 200);
            full.set_colour(i, 65280, 10000, 200);
        }
        brush_span a = high.span(4), b = full.span(4);
        kernel(a);
        kernel(b);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(high.cells[i].b, full.cells[i].b);
            EXPECT_EQ(high.cells[i].g, full.cells[i].g);
            EXPECT_EQ(high.cells[i].r, full.cells[i].r);
            EXPECT_EQ(high.cells[i].alpha, 65535);
        }
    }
}

// Colour 65535 (what the sheet loads for transparent pixels, and so what a paint load picks up
// there) blended by the normal rule: its rounding term would carry the result past 65535, which
// the field cannot hold; it stays at 65535.
TEST(DabKernelTest, NormalNeverCarriesPastTheField) {
    for (uint32_t cv : {255u, 1000u, 30000u}) {
        EXPECT_EQ(run_one(brush_px_normal, cv, 300, 65535, 65535).b, 65535) << cv;
        EXPECT_EQ(run_one(dab_reference::brush_px_normal, cv, 300, 65535, 65535).b, 65535) << cv;
    }
}

TEST(DabKernelTest, AlphaMixSumsLargeDabsAndClampsItsWeight) {
    alpha_mix_state mix;
    mix.level = 1000;
    mix.a2 = 1024;  // cv x a2 >> 16 is 1020 at full coverage: the weight stops at 256
    DabRow row(400);
    int64_t expected = 0;
    for (int i = 0; i < 400; ++i) {
        row.coverage[i] = 65280;
        row.set_cell(i, 65000 + i, 0, 0, 0);
        expected += 65000 + i;
    }
    for (int y = 0; y < 400; ++y) {
        DabRow copy = row;
        brush_span span = copy.span(0);
        alpha_mix_row(span, mix);
        EXPECT_EQ(copy.cells[0].alpha, 1000);
    }
    EXPECT_EQ(mix.count, 160000);
    EXPECT_EQ(mix.sum / mix.count, expected / 400);
    mix.a1 = 0;
    mix.fold();
    EXPECT_EQ(mix.level, (26 * 1000 + 5 * (expected / 400)) / 32);
    EXPECT_EQ(mix.count, 0);
}

TEST(DabKernelTest, PressureEraseRisesWithPressure) {
    // The example: strength 2048 at full coverage erases as a full erase does.
    EXPECT_EQ([] {
        DabRow row(1);
        row.coverage[0] = 65280;
        row.set_cell(0, 65280, 0, 0, 0);
        brush_span span = row.span(0);
        pressure_erase_row(span, 2048, 256);
        return row.cells[0].alpha;
    }(), 0);
    uint32_t last = 65535;
    for (int strength = 0; strength <= 5000; strength += 64) {
        DabRow row(1);
        row.coverage[0] = 40000;
        row.set_cell(0, 60000, 0, 0, 0);
        brush_span span = row.span(0);
        pressure_erase_row(span, strength, 200);
        EXPECT_LE(row.cells[0].alpha, last) << strength;
        last = row.cells[0].alpha;
    }
}

TEST(DabKernelTest, HsvMixesByHueAndKeepsAlphaWithoutCoverage) {
    const be_cell kept = run_one(brush_px_hsv, 0, 30000, 0x80ff, 0);
    EXPECT_EQ(kept.alpha, 30000);
    EXPECT_EQ(kept.b, 0x8000);  // re-quantised to the high byte
    DabRow row(1);
    row.coverage[0] = 65280;
    row.set_cell(0, 0, 0, 0, 0);
    row.set_colour(0, 0, 0, 255 << 8);  // red onto an empty cell: red
    brush_span span = row.span(0);
    brush_px_hsv(span);
    EXPECT_EQ(row.cells[0].r, 255 << 8);
    EXPECT_EQ(row.cells[0].g, 0);
    EXPECT_EQ(row.cells[0].alpha, 65280);
}

TEST(DabKernelTest, SelectionAndStampRows) {
    DabRow row(3);
    row.coverage = {0, 0x8000, 65280};
    std::vector<uint8_t> selection = {10, 200, 100};
    brush_span span = row.span(0);
    span.selection_row = selection.data();
    selection_add_row(span);
    EXPECT_EQ(selection, (std::vector<uint8_t>{10, 255, 255}));
    selection = {10, 200, 100};
    selection_subtract_row(span);
    EXPECT_EQ(selection, (std::vector<uint8_t>{10, 72, 0}));
    stroke_stamp = 9;
    stamp_row(span);
    EXPECT_EQ(row.cells[0].stamp, 0);
    EXPECT_EQ(row.cells[2].stamp, 9);
    stroke_stamp = 1;
}

// The rows of one dab run on several workers: every row's totals arrive.
TEST(DabAlphaMixThreadsTest, RowsOnSeveralThreadsLoseNoTotals) {
    alpha_mix_state mix;
    mix.a2 = 256;
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([&mix] {
            for (int r = 0; r < 50; ++r) {
                DabRow row(300);
                for (int i = 0; i < 300; ++i) {
                    row.coverage[i] = 65280;
                    row.set_cell(i, 1000, 0, 0, 0);
                }
                brush_span span = row.span(0);
                alpha_mix_row(span, mix);
            }
        });
    for (std::thread& worker : workers) worker.join();
    EXPECT_EQ(mix.count, 4 * 50 * 300);
    EXPECT_EQ(mix.sum, int64_t{4} * 50 * 300 * 1000);
}

}  // namespace
