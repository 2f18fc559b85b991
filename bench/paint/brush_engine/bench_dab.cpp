// One dab end to end: the tip factory (tip_for at 5, 20 and 60 pixels from a tip image and from
// the default tip beside the plain box filter, along a straight stroke whose small tips recur,
// the vertical pass beside its reference, a turned 200-pixel tip),
// prepare_dab plus the normal kernel over the sheet at 5 to 400 pixels with and without
// selection and texture, and the normal kernel against pixman's solid colour through an 8-bit
// mask for the same dab over the same pixels. Rates are dabs per second (items) and million
// pixels per second.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "paint/bitmap/be_bitmap.h"
#include "paint/brush/brush.h"
#include "paint/brush/brush_kernels.h"
#include "paint/brush/brush_span.h"
#include "paint/brush_engine/brush_bitmap_factory.h"
#include "paint/brush_engine/brush_data.h"

namespace {

using namespace paint;

constexpr int kSheet = 512;
constexpr int kAt = 40;  // the dab's top-left on the sheet

// A soft round tip: full inside, fading over its outer tenth.
std::unique_ptr<BrushBitmap> round_tip(int side) {
    auto tip = std::make_unique<BrushBitmap>(side);
    const double r = side / 2.0;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const double d = std::hypot(x + 0.5 - r, y + 0.5 - r) / r;
            tip->row(y)[x] = static_cast<uint16_t>(d >= 1 ? 0 : d <= 0.9 ? 255 : 255 * (1 - d) / 0.1);
        }
    return tip;
}

class BenchBrush : public c_brush {
public:
    void set(int n, double v) { params_[n].set(v); }
};

void set_dab_rate(benchmark::State& state, int side) {
    state.SetItemsProcessed(state.iterations());
    state.counters["Mpx/s"] = benchmark::Counter(double(side) * side / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

struct TipFixture {
    TipFixture() : source(round_tip(100)), factory(400.0) { factory.set_src_bitmap(source.get()); }
    std::unique_ptr<BrushBitmap> source;
    BrushBitmap_factory factory;
};

void BM_tip_for(benchmark::State& state) {
    TipFixture f;
    const double a = static_cast<double>(state.range(0)) - 0.37;  // up to 60: resampled every dab
    // Random sub-pixel offsets: the pairs of phases seldom come back, so small tips are made, not
    // found in the factory's memo.
    std::minstd_rand random(7);
    for (auto _ : state) {
        const double fx = (random() % 1000) / 1000.0, fy = (random() % 1000) / 1000.0;
        benchmark::DoNotOptimize(f.factory.tip_for(a, fx, fy));
    }
    set_dab_rate(state, state.range(0));
}
BENCHMARK(BM_tip_for)->Arg(5)->Arg(20)->Arg(60);

// The dabs of a straight horizontal stroke, 0.39 pixel apart: the y offset stays, the x offset
// comes back to values seen, and small tips (up to 8 pixels) come from the factory's memo.
void BM_tip_for_straight_stroke(benchmark::State& state) {
    TipFixture f;
    const double a = static_cast<double>(state.range(0)) - 0.37;
    double x = 0;
    for (auto _ : state) {
        x += 0.39;
        benchmark::DoNotOptimize(f.factory.tip_for(a, x - std::floor(x), 0.25));
    }
    set_dab_rate(state, state.range(0));
}
BENCHMARK(BM_tip_for_straight_stroke)->Arg(5)->Arg(20);

// A brush without a tip image, as a new picture's default brush: small dabs are resampled from
// the 200-pixel copy of the 400-pixel default tip, at random sub-pixel offsets. Each times one
// tip (the factory's, which covers the tip's pixels, every cell of the copy being 255, beside the
// plain box filter from the same copy) and leaves out the dab's drawing.
struct DefaultTipFixture {
    explicit DefaultTipFixture(double a) : factory(400.0), a(a) {
        factory.tip_for(a, 0.5, 0.5);
        source = factory.cached_tip(200);
        for (int i = 0; i < 300; ++i) next();
    }
    BrushBitmap* next() {
        const double fx = (random() % 1000) / 1000.0, fy = (random() % 1000) / 1000.0;
        return factory.tip_for(a, fx, fy);
    }
    BrushBitmap_factory factory;
    double a;
    BrushBitmap* source = nullptr;
    std::minstd_rand random{11};
};

void BM_tip_for_default_tip(benchmark::State& state) {
    DefaultTipFixture f(static_cast<double>(state.range(0)) - 0.37);
    for (auto _ : state) benchmark::DoNotOptimize(f.next());
    set_dab_rate(state, state.range(0));
}
BENCHMARK(BM_tip_for_default_tip)->Arg(5)->Arg(20)->Arg(60);

void BM_tip_plain_default_tip(benchmark::State& state) {
    DefaultTipFixture f(static_cast<double>(state.range(0)) - 0.37);
    for (auto _ : state) {
        const double fx = (f.random() % 1000) / 1000.0, fy = (f.random() % 1000) / 1000.0;
        benchmark::DoNotOptimize(f.factory.box_resample_plain(*f.source, f.a, fx, fy, f.factory.scratch()));
    }
    set_dab_rate(state, state.range(0));
}
BENCHMARK(BM_tip_plain_default_tip)->Arg(5)->Arg(20)->Arg(60);

// The vertical pass alone from the running sums of a 200-row pass, at random phases: the row
// kernel beside its plain reference twin; the sums are made before timing.
void box_rows_bench(benchmark::State& state, void (*rows)(const tip_rows_job&)) {
    const int side = static_cast<int>(state.range(0)), d = 200, step = side * 256 / d, width = side + 2;
    std::vector<uint32_t> sums(static_cast<size_t>(d + 1) * width + 7);
    std::minstd_rand random(5);
    for (size_t i = width; i < sums.size(); ++i) sums[i] = sums[i - width] + random() % 65281;
    std::vector<uint16_t> tip(static_cast<size_t>(side) * (side + 2));
    tip_rows_job job;
    job.sums = sums.data();
    job.sums_stride = width;
    job.rows = d;
    job.step = step;
    job.tip = tip.data();
    job.tip_stride = side + 2;
    job.side = side;
    job.columns = side;
    for (auto _ : state) {
        job.phase = static_cast<int>(random() % 257);
        rows(job);
        benchmark::ClobberMemory();
    }
    set_dab_rate(state, side);
}
void BM_box_filter_rows(benchmark::State& state) { box_rows_bench(state, box_filter_rows); }
BENCHMARK(BM_box_filter_rows)->Arg(5)->Arg(20)->Arg(60);
void BM_box_filter_rows_reference(benchmark::State& state) { box_rows_bench(state, dab_reference::box_filter_rows); }
BENCHMARK(BM_box_filter_rows_reference)->Arg(5)->Arg(20)->Arg(60);

void BM_rotated_tip_for(benchmark::State& state) {
    TipFixture f;
    int margin = 0;
    double angle = 0;
    for (auto _ : state) {
        angle += 0.1;
        benchmark::DoNotOptimize(f.factory.rotated_tip_for(200, 0.3, 0.6, angle, f.factory.scratch(), &margin));
    }
    set_dab_rate(state, 200);
}
BENCHMARK(BM_rotated_tip_for);

// The sheet, a selection mask over it and a 64 x 64 texture.
struct DabFixture {
    explicit DabFixture(int side) : sheet(kSheet, kSheet), data(602), mask(kSheet * kSheet), plane(64 * 64) {
        std::mt19937 gen(3);
        for (uint8_t& m : mask) m = static_cast<uint8_t>(gen() % 2 ? 255 : gen());
        for (uint8_t& t : plane) t = static_cast<uint8_t>(gen());
        canvas.width = canvas.height = kSheet;
        canvas.selection = mask.data();
        canvas.selection_stride = kSheet;
        canvas.painting_tool = 2;
        texture = dab_texture{plane.data(), 64, 64, 64, 63, 63, true};
        brush.set(6, 200);
        tip.reset(side <= 60 ? factory().tip_for(side, 0.25, 0.5)->copy() : factory().cached_tip(side)->copy());
    }
    BrushBitmap_factory& factory() {
        static TipFixture f;
        return f.factory;
    }
    // The prepared coverage through the normal kernel, row by row.
    void stamp() {
        const int side = tip->side;
        for (int r = 0; r < side; ++r) {
            brush_span span;
            span.coverage = data.coverage.row(r);
            span.cells = sheet.row(kAt + r) + kAt;
            span.count = side;
            span.colors = colour;
            span.brush = &brush;
            brush_px_normal(span);
        }
    }
    be_bitmap sheet;
    c_brush_data data;
    std::vector<uint8_t> mask, plane;
    dab_canvas canvas;
    dab_texture texture;
    BenchBrush brush;
    std::unique_ptr<BrushBitmap> tip;
    uint16_t colour[4] = {0x3000, 0x8000, 0xc000, 0};
};

void BM_prepare_and_normal(benchmark::State& state) {
    DabFixture f(static_cast<int>(state.range(0)));
    const bool selection = state.range(1) & 1, textured = state.range(1) & 2;
    for (auto _ : state) {
        f.data.prepare_dab(f.tip.get(), f.canvas, kAt, kAt, 230, f.brush, selection, textured ? &f.texture : nullptr);
        f.stamp();
        benchmark::ClobberMemory();
    }
    set_dab_rate(state, f.tip->side);
}
// Second argument: 0 plain, 1 selection, 2 texture, 3 both.
BENCHMARK(BM_prepare_and_normal)->ArgsProduct({{5, 20, 60, 200, 400}, {0, 1, 2, 3}});

// The same dab over the same pixels: our normal kernel on the 16-bit sheet cells, and pixman
// compositing a solid colour through the dab's 8-bit coverage onto 32-bit pixels.
void BM_normal_kernel_dab(benchmark::State& state) {
    DabFixture f(static_cast<int>(state.range(0)));
    f.data.prepare_dab(f.tip.get(), f.canvas, kAt, kAt, 230, f.brush, false, nullptr);
    for (auto _ : state) {
        f.stamp();
        benchmark::ClobberMemory();
    }
    set_dab_rate(state, f.tip->side);
}
BENCHMARK(BM_normal_kernel_dab)->Arg(20)->Arg(60)->Arg(200);

void BM_pixman_solid_mask_dab(benchmark::State& state) {
    DabFixture f(static_cast<int>(state.range(0)));
    f.data.prepare_dab(f.tip.get(), f.canvas, kAt, kAt, 230, f.brush, false, nullptr);
    const int side = f.tip->side, mask_stride = (side + 3) / 4 * 4;
    std::vector<uint8_t> mask_bytes(static_cast<size_t>(mask_stride) * side);
    for (int r = 0; r < side; ++r)
        for (int c = 0; c < side; ++c) mask_bytes[static_cast<size_t>(r) * mask_stride + c] = static_cast<uint8_t>(f.data.coverage.row(r)[c] >> 8);
    std::vector<uint32_t> pixels(static_cast<size_t>(kSheet) * kSheet, 0x80406080u);
    pixman_color_t colour = {0xc000, 0x8000, 0x3000, 0xffff};
    pixman_image_t* solid = pixman_image_create_solid_fill(&colour);
    pixman_image_t* mask = pixman_image_create_bits(PIXMAN_a8, side, side, reinterpret_cast<uint32_t*>(mask_bytes.data()), mask_stride);
    pixman_image_t* dest = pixman_image_create_bits(PIXMAN_a8r8g8b8, kSheet, kSheet, pixels.data(), kSheet * 4);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, solid, mask, dest, 0, 0, 0, 0, kAt, kAt, side, side);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(dest);
    pixman_image_unref(mask);
    pixman_image_unref(solid);
    set_dab_rate(state, side);
}
BENCHMARK(BM_pixman_solid_mask_dab)->Arg(20)->Arg(60)->Arg(200);

}  // namespace
