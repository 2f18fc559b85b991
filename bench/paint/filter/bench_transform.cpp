// The free transform's preview: `build` of a 4000 x 3000 layer turned by 30 degrees and scaled by
// 1.3 about the picture centre, nearest and bilinear, on one thread and on the view's workers,
// beside pixman's composite of the same image with the same affine transform and its NEAREST and
// BILINEAR filters into a destination of the same size (the goal: at least pixman's speed on one
// thread). BM_VsPixman times one build on one thread next to one pixman composite per iteration
// and reports the median of their ratios (pixman's time over ours), so that a machine whose load
// drifts compares like with like; the end of the run prints them against the goals with the
// load average.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "paint/filter/transform_src.h"
#include "paint/layer/image_object.h"
#include "paint/layer/layer.h"
#include "paint/layer/layer_image.h"
#include "paint/picture/pic.h"
#include "paint/tiles/tile_mgr.h"
#include "paint/tiles/tiles.h"

#include "bench_smoke.h"
#include "bench_timing.h"

namespace {

using namespace paint;

const int kWidth = smoke_or(400, 4000), kHeight = smoke_or(300, 3000);
constexpr double kAngle = 30 * 3.14159265358979323846 / 180, kScale = 1.3;

uint32_t pattern(int x, int y) { return uint32_t(x * 7 + y * 13 + (x * y >> 5)) * 0x010101u | 0xff000000u; }

struct lifted_picture {
    lifted_picture() : pic(get_tile_mgr(), kWidth, kHeight)
    {
        Layer* layer = pic.new_layer(0);
        pic.set_current_layer(layer);
        for (int row = 0; row < pic.rows; ++row)
            for (int col = 0; col < pic.cols; ++col) {
                layer->image->base->alloc_tile(col, row);
                uint8_t* p = layer->base_tile(col, row)->data;
                for (int y = 0; y < 64; ++y)
                    for (int x = 0; x < 64; ++x) {
                        const uint32_t v = pattern(col * 64 + x, row * 64 + y);
                        std::memcpy(p + 4 * (y * 64 + x), &v, 4);
                    }
            }
        source = std::make_unique<c_transform_src>(layer, nullptr);
    }
    Pic pic;
    std::unique_ptr<c_transform_src> source;
};

lifted_picture& picture()
{
    static lifted_picture* p = new lifted_picture;
    return *p;
}

void BM_Build(benchmark::State& state)
{
    lifted_picture& p = picture();
    p.source->anti_alias = int(state.range(0));
    p.source->inline_render = uint8_t(state.range(1) == 0);
    for (auto _ : state)
        p.source->build(kWidth * 0.5, kHeight * 0.5, kScale, kAngle, p.pic.float_object);
    state.SetItemsProcessed(state.iterations() * int64_t(kWidth) * kHeight);
}
BENCHMARK(BM_Build)
    ->ArgNames({"bilinear", "workers"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// pixman's composite of the same image, turned and scaled the same way, into a destination of
// the same size.
class pixman_peer {
public:
    explicit pixman_peer(bool bilinear) : src_(size_t(kWidth) * kHeight), dst_(src_.size())
    {
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                src_[size_t(y) * kWidth + x] = pattern(x, y);
        in_ = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, src_.data(), kWidth * 4);
        out_ = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, dst_.data(), kWidth * 4);
        // Destination point d maps to the source point R (d - centre) / scale + centre.
        const double c = std::cos(kAngle) / kScale, s = std::sin(kAngle) / kScale;
        const double cx = kWidth * 0.5, cy = kHeight * 0.5;
        pixman_transform_t t;
        pixman_transform_init_identity(&t);
        t.matrix[0][0] = pixman_double_to_fixed(c);
        t.matrix[0][1] = pixman_double_to_fixed(-s);
        t.matrix[0][2] = pixman_double_to_fixed(cx - c * cx + s * cy);
        t.matrix[1][0] = pixman_double_to_fixed(s);
        t.matrix[1][1] = pixman_double_to_fixed(c);
        t.matrix[1][2] = pixman_double_to_fixed(cy - s * cx - c * cy);
        pixman_image_set_transform(in_, &t);
        pixman_image_set_filter(in_, bilinear ? PIXMAN_FILTER_BILINEAR : PIXMAN_FILTER_NEAREST, nullptr, 0);
    }
    ~pixman_peer()
    {
        pixman_image_unref(out_);
        pixman_image_unref(in_);
    }
    pixman_peer(const pixman_peer&) = delete;
    pixman_peer& operator=(const pixman_peer&) = delete;

    void run()
    {
        pixman_image_composite32(PIXMAN_OP_SRC, in_, nullptr, out_, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
        benchmark::DoNotOptimize(dst_.data());
    }

private:
    std::vector<uint32_t> src_, dst_;
    pixman_image_t* in_ = nullptr;
    pixman_image_t* out_ = nullptr;
};

void BM_Pixman(benchmark::State& state)
{
    pixman_peer peer(state.range(0) != 0);
    for (auto _ : state)
        peer.run();
    state.SetItemsProcessed(state.iterations() * int64_t(kWidth) * kHeight);
}
BENCHMARK(BM_Pixman)->ArgName("bilinear")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();


// One build on the calling thread, then pixman's composite, per iteration; the counter
// vs_pixman is the median of pixman's time over ours (above 1: faster than pixman).
void BM_VsPixman(benchmark::State& state)
{
    lifted_picture& p = picture();
    p.source->anti_alias = int(state.range(0));
    p.source->inline_render = 1;
    pixman_peer peer(state.range(0) != 0);
    std::vector<double> ratios;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        p.source->build(kWidth * 0.5, kHeight * 0.5, kScale, kAngle, p.pic.float_object);
        const double ours = seconds_since(start);
        state.SetIterationTime(ours);
        start = std::chrono::steady_clock::now();
        peer.run();
        ratios.push_back(seconds_since(start) / ours);
    }
    state.counters["vs_pixman"] = median(ratios);
}
BENCHMARK(BM_VsPixman)
    ->ArgName("bilinear")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Apply([](benchmark::internal::Benchmark* b) {
        // Enough pairs behind the medians (not in the smoke run).
        if (!bench_smoke())
            b->MinTime(2);
    })
    ->UseManualTime();

// Collects the side-by-side ratios (the medians when repeated) for the figures at the end.
class ratio_reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs) {
            if (!r.aggregate_name.empty() && r.aggregate_name != "median")
                continue;
            auto ratio = r.counters.find("vs_pixman");
            if (ratio != r.counters.end())
                ratios[r.run_name.function_name + "/" + r.run_name.args] = ratio->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> ratios;
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    ratio_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double load[3] = {0, 0, 0};
    getloadavg(load, 3);
    std::printf("\nFigures (load average %.1f %.1f %.1f; medians of side-by-side runs on one thread)%s:\n", load[0], load[1],
                load[2], bench_smoke() ? " of the smoke run's small picture, not to be set against the goals" : "");
    const struct {
        const char *name, *what;
    } figures[] = {{"BM_VsPixman/bilinear:0", "nearest"}, {"BM_VsPixman/bilinear:1", "bilinear"}};
    for (const auto& f : figures) {
        auto r = reporter.ratios.find(f.name);
        if (r != reporter.ratios.end())
            std::printf("  %-10s %5.2f times pixman's speed (goal 1 or more)\n", f.what, r->second);
    }
    benchmark::Shutdown();
    return 0;
}
