// Compositing a 4096 x 4096 picture: the full recomposite with 3, 10 and 50 raster layers
// covering every tile, and of a painting-like picture (fills and strokes leaving most tiles
// partly empty), each on the calling thread alone and with every worker; one dirty tile and 32
// dirty tiles under 20 layers, with and without the workers. The peer is memcpy moving the same
// bytes (up to 256 MB each way): each recomposite is timed next to one such copy, and reports its
// effective bandwidth (bytes of layer tiles read plus composite written, per second) and its
// ratio to the copy's (bytes read plus written, per second), the medians over the iterations, so
// that a machine whose load drifts compares like with like; on the calling thread alone also the
// ratio of the processor times the two took, which leaves out the slices that other processes
// take of a shared processor. The end of the run prints the figures against their goals.
//
// The figures, with a worker for every processor but one and the calling thread pinned to CPU 6:
//   env KV_PIN_CPU=6 build/bench/bench_compositor
// The dirty tiles are also updated with workers that all share the calling thread's CPU (that of
// KV_PIN_CPU when set): what a batch costs when no worker finds a free CPU.
// KV_PIN_CPU pins the calling thread (the workers are free within the process's CPUs). Under
// taskset the program has fewer workers, and the figures with workers are those of that many. On
// a busy machine add --benchmark_repetitions=5: the figures are then the medians of the
// repetitions. The recomposite on one thread, pinned with its peer to one CPU:
//   taskset -c 5 build/bench/bench_compositor --benchmark_filter='Recomposite/layers:10/workers:0'
//     --benchmark_repetitions=5
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <random>
#include <sched.h>
#include <string>
#include <thread>
#include <vector>

#include "paint/blend/blend_kernels.h"
#include "paint/layer/layer.h"
#include "paint/layer/layer_image.h"
#include "paint/layer/layer_node.h"
#include "paint/picture/compositor.h"
#include "paint/picture/pic.h"
#include "paint/picture/pic_tiles.h"
#include "paint/tiles/tile_mgr.h"
#include "paint/tiles/tile_views.h"
#include "paint/tiles/tiles.h"

#include "bench_smoke.h"
#include "bench_timing.h"

namespace {

using namespace paint;

// The smoke run's pictures are at most 1024 x 1024 with at most 4 layers and its copies 16 MB,
// so that it takes seconds and little memory.
int picture_side(int side)
{
    return bench_smoke() ? std::min(side, 1024) : side;
}

int layer_count(int layers)
{
    return bench_smoke() ? std::min(layers, 4) : layers;
}

constexpr int kSize = 4096;

// A new layer at the top of the picture, with its node under the root.
Layer* add_top_layer(Pic& pic)
{
    Layer* layer = pic.layers.insert_new_layer(pic.layer_count());
    auto* node = new LayerNode;
    node->layer = layer;
    node->parent = pic.root;
    layer->node = node;
    pic.root->owned.push_back(node);
    pic.root->children.push_back(node);
    return layer;
}

void set_opacity(Layer* layer, int opacity)
{
    layer->eff_opacity = static_cast<uint8_t>(opacity);
    layer->update_opacity_table();
}

// A side x side picture of `layers` full raster layers at top level, each tile with a
// painting-like mix of transparent, opaque and edge pixels, blended normally; every fourth layer
// at opacity 200.
std::unique_ptr<Pic> make_picture(int layers, int side = kSize)
{
    layers = layer_count(layers);
    side = picture_side(side);
    auto pic = std::make_unique<Pic>(get_tile_mgr(), side, side);
    pic->root = new LayerNode;
    std::mt19937 gen(7);
    std::vector<uint8_t> sample(Tile::kFullBytes);
    for (int i = 0; i < layers; ++i) {
        Layer* layer = add_top_layer(*pic);
        set_opacity(layer, i % 4 == 0 ? 200 : 255);
        for (uint8_t& v : sample)
            v = static_cast<uint8_t>(gen());
        for (int p = 3; p < Tile::kFullBytes; p += 4)
            sample[p] = sample[p] % 3 == 0 ? 0 : sample[p] % 3 == 1 ? 255 : sample[p];
        Tiles* grid = layer->image->base;
        for (int64_t t = 0; t < grid->tile_count(); ++t) {
            grid->alloc_tile(static_cast<int>(t % grid->cols()), static_cast<int>(t / grid->cols()));
            std::memcpy(grid->tile_at(t)->data, sample.data(), sample.size());
        }
    }
    return pic;
}

// Paints a round dab of one colour with a soft edge one pixel wide into the layer, over what
// the layer holds (the normal rule with both alphas, as a brush would).
void dab(Layer* layer, double cx, double cy, double radius, uint32_t bgr)
{
    Tiles* grid = layer->image->base;
    const int w = 64 * grid->cols(), h = 64 * grid->rows();
    const int x0 = std::max(0, static_cast<int>(cx - radius - 1)), x1 = std::min(w - 1, static_cast<int>(cx + radius + 1));
    const int y0 = std::max(0, static_cast<int>(cy - radius - 1)), y1 = std::min(h - 1, static_cast<int>(cy + radius + 1));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const double coverage = std::clamp(radius + 0.5 - std::hypot(x - cx, y - cy), 0.0, 1.0);
            if (coverage <= 0)
                continue;
            grid->alloc_tile(x / 64, y / 64);
            uint8_t* p = grid->tile(x / 64, y / 64)->data + 4 * (64 * (y % 64) + x % 64);
            const uint8_t top[4] = {static_cast<uint8_t>(bgr), static_cast<uint8_t>(bgr >> 8), static_cast<uint8_t>(bgr >> 16),
                                    static_cast<uint8_t>(std::lround(255 * coverage))};
            blend_normal_row(p, p, top, 1);
        }
}

// A stroke: dabs along a random walk of `steps` steps from a random start in a side x side picture.
void stroke(Layer* layer, int side, std::mt19937& gen, double radius, int steps)
{
    std::uniform_real_distribution<double> unit(0, 1);
    double x = unit(gen) * side, y = unit(gen) * side, angle = unit(gen) * 6.283;
    const uint32_t colour = gen();
    for (int i = 0; i < steps; ++i) {
        dab(layer, x, y, radius, colour);
        angle += (unit(gen) - 0.5) * 0.3;
        x += std::cos(angle) * radius * 0.5;
        y += std::sin(angle) * radius * 0.5;
    }
}

// A painting-like picture of 12 layers: an opaque paper layer, flat colour shapes, a multiply
// shading layer, stroke layers (some at lower opacity), line art, a screen highlight layer, an
// empty layer and an opaque panel over part of the picture. Most layer tiles are partly empty.
std::unique_ptr<Pic> make_painting()
{
    const int side = picture_side(kSize);
    auto pic = std::make_unique<Pic>(get_tile_mgr(), side, side);
    pic->root = new LayerNode;
    std::mt19937 gen(11);
    std::uniform_real_distribution<double> unit(0, 1);
    Layer* paper = add_top_layer(*pic);
    Tiles* grid = paper->image->base;
    for (int64_t t = 0; t < grid->tile_count(); ++t) {
        grid->alloc_tile(static_cast<int>(t % grid->cols()), static_cast<int>(t / grid->cols()));
        std::memset(grid->tile_at(t)->data, 240, Tile::kFullBytes);
        for (int p = 3; p < Tile::kFullBytes; p += 4)
            grid->tile_at(t)->data[p] = 255;
    }
    Layer* flats = add_top_layer(*pic);
    for (int i = 0; i < 6; ++i)
        dab(flats, unit(gen) * side, unit(gen) * side, 200 + unit(gen) * 300, gen());
    Layer* shading = add_top_layer(*pic);
    shading->blend_key = blend_keys::multiply;
    set_opacity(shading, 180);
    for (int i = 0; i < 4; ++i)
        stroke(shading, side, gen, 60, 40);
    for (int l = 0; l < 5; ++l) {
        Layer* strokes = add_top_layer(*pic);
        set_opacity(strokes, l % 2 == 0 ? 255 : 160);
        for (int i = 0; i < 12; ++i)
            stroke(strokes, side, gen, 4 + unit(gen) * 16, 300);
    }
    Layer* lines = add_top_layer(*pic);
    for (int i = 0; i < 40; ++i)
        stroke(lines, side, gen, 1.5, 600);
    Layer* highlights = add_top_layer(*pic);
    highlights->blend_key = blend_keys::screen;
    for (int i = 0; i < 8; ++i)
        dab(highlights, unit(gen) * side, unit(gen) * side, 20 + unit(gen) * 60, gen());
    add_top_layer(*pic);
    Layer* panel = add_top_layer(*pic);
    for (int row = 0; row < pic->rows / 4; ++row)
        for (int col = 0; col < pic->cols; ++col) {
            panel->image->base->alloc_tile(col, row);
            std::memset(panel->image->base->tile(col, row)->data, 255, Tile::kFullBytes);
        }
    return pic;
}

// Bytes of layer tiles that hold pixels.
double layer_bytes(const Pic& pic)
{
    double bytes = 0;
    for (int i = 0; i < pic.layer_count(); ++i) {
        const Tiles* grid = pic.layer_at(i)->image->base;
        for (int64_t t = 0; t < grid->tile_count(); ++t)
            bytes += grid->tile_at(t)->has_data() ? Tile::kFullBytes : 0;
    }
    return bytes;
}

void recomposite(Pic& pic)
{
    for (int row = 0; row < pic.rows; ++row)
        for (int col = 0; col < pic.cols; ++col)
            pic.tile_info(col, row).dirty = TILE_DIRTY_VIEW;
    pic.update_all_tiles(TILE_DIRTY_VIEW);
}

void BM_Memcpy(benchmark::State& state)
{
    const size_t bytes = smoke_or(size_t{16}, size_t{256}) << 20;
    std::vector<uint8_t> a(bytes, 1), b(bytes, 2);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), bytes);
        benchmark::DoNotOptimize(b.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 2 * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond)->UseRealTime();

// Pins the calling thread to the CPU named by KV_PIN_CPU for its lifetime, if set.
class pinned_thread {
public:
    pinned_thread()
    {
        const char* cpu = std::getenv("KV_PIN_CPU");
        if (!cpu || sched_getaffinity(0, sizeof(before_), &before_) != 0)
            return;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(std::atoi(cpu), &one);
        pinned_ = sched_setaffinity(0, sizeof(one), &one) == 0;
    }
    ~pinned_thread()
    {
        if (pinned_)
            sched_setaffinity(0, sizeof(before_), &before_);
    }
    pinned_thread(const pinned_thread&) = delete;
    pinned_thread& operator=(const pinned_thread&) = delete;

private:
    cpu_set_t before_{};
    bool pinned_ = false;
};

// Starts the workers, if they are not running yet, while the calling thread is not pinned: a
// thread keeps the CPUs of the thread that started it.
void start_workers()
{
    c_task_mgr* mgr = blend_task_mgr();
    if (!mgr)
        return;
    c_task nothing;
    nothing.keep = 1;
    mgr->add_task(&nothing);
    mgr->run_all();
}

// The CPU the calling thread shares with the busy workers: KV_PIN_CPU's, else the one it runs on.
int shared_cpu()
{
    const char* cpu = std::getenv("KV_PIN_CPU");
    return cpu ? std::atoi(cpu) : std::max(0, sched_getcpu());
}

// Pins the calling thread to one CPU for its lifetime.
class on_cpu {
public:
    explicit on_cpu(int cpu)
    {
        if (sched_getaffinity(0, sizeof(before_), &before_) != 0)
            return;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        pinned_ = sched_setaffinity(0, sizeof(one), &one) == 0;
    }
    ~on_cpu()
    {
        if (pinned_)
            sched_setaffinity(0, sizeof(before_), &before_);
    }
    on_cpu(const on_cpu&) = delete;
    on_cpu& operator=(const on_cpu&) = delete;

private:
    cpu_set_t before_{};
    bool pinned_ = false;
};

// A manager with as many workers as the process-wide one, all started on the calling thread's
// CPU: a machine so loaded that no worker finds a free CPU while the calling thread works. Made
// once, never destroyed (as the process-wide one).
c_task_mgr* busy_task_mgr()
{
    static c_task_mgr* busy = [] {
        c_task_mgr* process = blend_task_mgr();
        auto* mgr = new c_task_mgr(process ? process->worker_count() : 1);
        const on_cpu pinned(shared_cpu());
        c_task nothing;
        nothing.keep = 1;
        mgr->add_task(&nothing);
        mgr->run_all();   // a thread keeps the CPUs of the thread that started it
        return mgr;
    }();
    return busy;
}

// Uses the calling thread alone (0), with every worker (1), or with workers that wait for the
// calling thread's CPU (2); the calling thread is pinned when asked, and in the last case to
// the workers' CPU; in the first two the workers are free.
class use_workers {
public:
    explicit use_workers(int64_t workers)
    {
        if (workers == 0) {
            set_blend_task_mgr(nullptr);
        } else if (workers == 2) {
            set_blend_task_mgr(busy_task_mgr());
            shared_ = std::make_unique<on_cpu>(shared_cpu());
            return;
        } else {
            start_workers();
        }
        pin_ = std::make_unique<pinned_thread>();
    }
    ~use_workers() { reset_blend_task_mgr(); }
    use_workers(const use_workers&) = delete;
    use_workers& operator=(const use_workers&) = delete;

private:
    std::unique_ptr<pinned_thread> pin_;
    std::unique_ptr<on_cpu> shared_;
};

// The processor time the calling thread has used: unlike the elapsed time, it leaves out the
// slices other processes take of its processor.
double thread_cpu_seconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Times whole recomposites of the picture, each next to a memcpy moving the same bytes (up to
// 256 MB each way), and reports the medians of their bandwidths and of their ratios; on the
// calling thread alone also the median of the ratios of the processor times the two took.
void time_recomposites(benchmark::State& state, Pic& pic)
{
    const double bytes = layer_bytes(pic) + 3.0 * pic.width * pic.height;
    const size_t copied = std::min(static_cast<size_t>(bytes / 2), size_t{256} << 20);
    std::vector<uint8_t> from(copied, 1), to(copied, 2);
    const bool alone = blend_task_mgr() == nullptr;
    recomposite(pic);   // warm the caches
    std::vector<double> bandwidths, ratios, cpu_ratios;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        double cpu = thread_cpu_seconds();
        recomposite(pic);
        const double ours = seconds_since(start), ours_cpu = thread_cpu_seconds() - cpu;
        state.SetIterationTime(ours);
        start = std::chrono::steady_clock::now();
        cpu = thread_cpu_seconds();
        std::memcpy(to.data(), from.data(), copied);
        benchmark::DoNotOptimize(to.data());
        const double peer = seconds_since(start), peer_cpu = thread_cpu_seconds() - cpu;
        bandwidths.push_back(bytes / ours);
        ratios.push_back((bytes / ours) / (2.0 * copied / peer));
        cpu_ratios.push_back((bytes / ours_cpu) / (2.0 * copied / peer_cpu));
    }
    state.counters["GB/s"] = median(bandwidths) / 1e9;
    state.counters["vs_memcpy"] = median(ratios);
    if (alone)
        state.counters["vs_memcpy_cpu"] = median(cpu_ratios);
}

// Enough iterations for several side-by-side pairs behind the medians (not in the smoke run).
void several_pairs(benchmark::internal::Benchmark* b)
{
    if (!bench_smoke())
        b->MinTime(2);
}

// Arguments: layer count, 0 for the calling thread alone or 1 for every worker.
void BM_FullRecomposite(benchmark::State& state)
{
    // The runs of one layer count follow each other: they share their picture, made once. The
    // tile pools are made before it, so that they outlive it at exit.
    get_tile_mgr();
    get_sc_tile_mgr();
    static int made_layers = 0;
    static std::unique_ptr<Pic> pic;
    const int layers = static_cast<int>(state.range(0));
    if (layers != made_layers) {
        pic.reset();
        pic = make_picture(layers);
        made_layers = layers;
    }
    const use_workers workers(state.range(1));
    time_recomposites(state, *pic);
}
BENCHMARK(BM_FullRecomposite)
    ->ArgsProduct({{3, 10, 50}, {0, 1}})
    ->ArgNames({"layers", "workers"})
    ->Unit(benchmark::kMillisecond)
    ->Apply(several_pairs)
    ->UseManualTime();

void BM_PaintingRecomposite(benchmark::State& state)
{
    static const std::unique_ptr<Pic> pic = make_painting();
    const use_workers workers(state.range(0));
    time_recomposites(state, *pic);
}
BENCHMARK(BM_PaintingRecomposite)->Arg(0)->Arg(1)->ArgName("workers")->Unit(benchmark::kMillisecond)->Apply(several_pairs)->UseManualTime();

// Arguments: dirty tiles (a block 8 tiles wide) under 20 layers, changed in the middle layer as
// a stroke changes them and updated as one view update; 0, 1 or 2 for the workers (2: workers
// that wait for the calling thread's CPU). The picture is 1024 x 1024: a tile costs the same in
// any size, and the setup stays short.
void BM_DirtyTiles(benchmark::State& state)
{
    static const std::unique_ptr<Pic> pic = make_picture(20, 1024);
    const int count = static_cast<int>(state.range(0));
    const use_workers workers(state.range(1));
    recomposite(*pic);
    Layer* middle = pic->layer_at(pic->layer_count() / 2);
    std::vector<tile_pos> tiles;
    for (int i = 0; i < count; ++i)
        tiles.push_back({4 + i % 8, 4 + i / 8});
    for (auto _ : state) {
        for (const tile_pos& t : tiles)
            pic->mark_tile_changed(middle, t.col, t.row);
        pic->update_tiles(tiles, TILE_DIRTY_VIEW);
    }
}
BENCHMARK(BM_DirtyTiles)
    ->ArgsProduct({{1, 32}, {0, 1, 2}})
    ->ArgNames({"tiles", "workers"})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// The processors the process may run on.
int process_processors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    return sched_getaffinity(0, sizeof(set), &set) == 0 ? CPU_COUNT(&set) : 1;
}

// The same updates timed side by side: per iteration once on the calling thread alone and once
// with the workers (1: free, 2: waiting for the calling thread's CPU), the counter speedup the
// median of the alone time over the time with workers, so that a machine whose load drifts
// compares like with like. Arguments past the workers: 0 for updates back to back, with the
// workers still looking for the next batch; 1 for workers asleep at each update, as between the
// refreshes of a stroke: each update comes after a rest of four times the time a worker keeps
// looking for a batch. Only update_tiles is timed: the tiles' marking and the rest are left out.
// The counters processors and workers give what the workers had: the processors they could run
// on (the calling thread's one when they wait for it) and their number.
void BM_DirtyTilesSideBySide(benchmark::State& state)
{
    static const std::unique_ptr<Pic> pic = make_picture(20, 1024);
    const int count = static_cast<int>(state.range(0));
    const bool waiting = state.range(1) == 2;
    const bool asleep = state.range(2) != 0;
    const int processors = waiting ? 1 : process_processors();
    const use_workers workers(state.range(1));
    c_task_mgr* mgr = blend_task_mgr();
    recomposite(*pic);
    Layer* middle = pic->layer_at(pic->layer_count() / 2);
    std::vector<tile_pos> tiles;
    for (int i = 0; i < count; ++i)
        tiles.push_back({4 + i % 8, 4 + i / 8});
    auto update = [&](c_task_mgr* with) {
        set_blend_task_mgr(with);
        for (const tile_pos& t : tiles)
            pic->mark_tile_changed(middle, t.col, t.row);
        if (asleep)
            std::this_thread::sleep_for(std::chrono::microseconds(4 * c_task_mgr::kLingerMicros));
        const auto start = std::chrono::steady_clock::now();
        pic->update_tiles(tiles, TILE_DIRTY_VIEW);
        return seconds_since(start);
    };
    std::vector<double> speedups;
    for (auto _ : state) {
        const double alone = update(nullptr);
        const double shared = update(mgr);
        state.SetIterationTime(shared);
        speedups.push_back(alone / shared);
    }
    state.counters["speedup"] = median(speedups);
    state.counters["processors"] = processors;
    state.counters["workers"] = mgr ? mgr->worker_count() : 0;
}
BENCHMARK(BM_DirtyTilesSideBySide)
    ->ArgsProduct({{1, 32}, {1, 2}, {0}})
    ->ArgNames({"tiles", "workers", "asleep"})
    ->Unit(benchmark::kMicrosecond)
    ->Apply(several_pairs)
    ->UseManualTime();
// Each pair of the asleep case rests 4 ms: a fixed count of pairs, a few seconds' worth.
BENCHMARK(BM_DirtyTilesSideBySide)
    ->ArgsProduct({{1, 32}, {1, 2}, {1}})
    ->ArgNames({"tiles", "workers", "asleep"})
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(smoke_or(5, 500))
    ->UseManualTime();

// Collects times and ratios so that the figures can be set against their goals at the end.
class figure_reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs) {
            // With repetitions, the median stands for the figure (it comes after the single runs).
            if (!r.aggregate_name.empty() && r.aggregate_name != "median")
                continue;
            // The name with its arguments only (no minimum time, no timing suffix).
            const std::string name = r.run_name.function_name + "/" + r.run_name.args;
            times[name] = r.GetAdjustedRealTime();
            auto ratio = r.counters.find("vs_memcpy");
            if (ratio != r.counters.end())
                ratios[name] = ratio->second.value;
            auto cpu_ratio = r.counters.find("vs_memcpy_cpu");
            if (cpu_ratio != r.counters.end())
                cpu_ratios[name] = cpu_ratio->second.value;
            auto speedup = r.counters.find("speedup");
            if (speedup != r.counters.end())
                speedups[name] = speedup->second.value;
            auto processors = r.counters.find("processors");
            auto workers = r.counters.find("workers");
            if (processors != r.counters.end() && workers != r.counters.end())
                had[name] = {processors->second.value, workers->second.value};
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Nothing when the run is missing.
    void print_ratio(const std::string& what, const std::string& name, const char* goal) const
    {
        auto r = ratios.find(name);
        if (r == ratios.end())
            return;
        auto cpu = cpu_ratios.find(name);
        if (cpu == cpu_ratios.end())
            std::printf("  %-52s %6.3f of memcpy %s\n", what.c_str(), r->second, goal);
        else
            std::printf("  %-52s %6.3f of memcpy (%.3f by processor time) %s\n", what.c_str(), r->second, cpu->second, goal);
    }

    void print_times(const std::string& what, const std::string& alone, const std::string& workers, const char* goal) const
    {
        auto a = times.find(alone), w = times.find(workers);
        if (a == times.end() || w == times.end() || w->second <= 0)
            return;
        std::printf("  %-52s %9.1f alone, %9.1f with workers: %.2f times faster %s\n", what.c_str(), a->second, w->second,
                    a->second / w->second, goal);
    }

    void print_speedup(const std::string& what, const std::string& name, const char* goal) const
    {
        auto s = speedups.find(name);
        if (s == speedups.end())
            return;
        auto h = had.find(name);
        if (h == had.end())
            std::printf("  %-52s %5.2f times faster with workers %s\n", what.c_str(), s->second, goal);
        else
            std::printf("  %-64s %5.2f times faster (%.0f workers, %.0f processors) %s\n", what.c_str(), s->second,
                        h->second.second, h->second.first, goal);
    }

    std::map<std::string, double> times, ratios, cpu_ratios, speedups;
    std::map<std::string, std::pair<double, double>> had;  // processors, workers
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    figure_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double load[3] = {0, 0, 0};
    getloadavg(load, 3);
    std::printf("\nFigures (load average %.1f %.1f %.1f; ratios are medians of side-by-side runs)%s:\n", load[0], load[1], load[2],
                bench_smoke() ? " of the smoke run's small pictures, not to be set against the goals" : "");
    struct full {
        const char* layers;
        const char *alone_goal, *workers_goal;
    };
    for (const full& f : {full{"3", "", ""}, full{"10", "(goal 0.3 or more)", "(goal 0.6 or more)"}, full{"50", "", "(goal 0.8 or more)"}}) {
        const std::string name = std::string("BM_FullRecomposite/layers:") + f.layers;
        const std::string what = std::string("full recomposite, ") + f.layers + " layers";
        reporter.print_ratio(what + ", calling thread alone", name + "/workers:0", f.alone_goal);
        reporter.print_ratio(what + ", every worker", name + "/workers:1", f.workers_goal);
        reporter.print_times(what + " (ms)", name + "/workers:0", name + "/workers:1", "");
    }
    reporter.print_times("painting-like picture (ms)", "BM_PaintingRecomposite/workers:0", "BM_PaintingRecomposite/workers:1", "");
    reporter.print_times("one dirty tile under 20 layers (us)", "BM_DirtyTiles/tiles:1/workers:0", "BM_DirtyTiles/tiles:1/workers:1",
                         "(goal: workers no slower, 1.00 or more)");
    reporter.print_times("32 dirty tiles under 20 layers (us)", "BM_DirtyTiles/tiles:32/workers:0", "BM_DirtyTiles/tiles:32/workers:1",
                         "(goal 3 or more)");
    reporter.print_times("one dirty tile, workers waiting for a CPU (us)", "BM_DirtyTiles/tiles:1/workers:0",
                         "BM_DirtyTiles/tiles:1/workers:2", "(goal 1.00 or more)");
    reporter.print_times("32 dirty tiles, workers waiting for a CPU (us)", "BM_DirtyTiles/tiles:32/workers:0",
                         "BM_DirtyTiles/tiles:32/workers:2", "(goal 1.00 or more)");
    std::printf("Side by side (medians of the ratios of pairs of updates):\n");
    for (const char* asleep : {"0", "1"}) {
        const std::string when = asleep[0] == '1' ? ", asleep at each update" : ", back to back";
        const std::string tail = std::string("/asleep:") + asleep;
        reporter.print_speedup("one dirty tile under 20 layers" + when, "BM_DirtyTilesSideBySide/tiles:1/workers:1" + tail,
                               "(goal 1.00 or more)");
        reporter.print_speedup("32 dirty tiles under 20 layers" + when, "BM_DirtyTilesSideBySide/tiles:32/workers:1" + tail,
                               "(goal 3 or more)");
        reporter.print_speedup("one dirty tile, workers waiting for a CPU" + when,
                               "BM_DirtyTilesSideBySide/tiles:1/workers:2" + tail, "(goal 1.00 or more)");
        reporter.print_speedup("32 dirty tiles, workers waiting for a CPU" + when,
                               "BM_DirtyTilesSideBySide/tiles:32/workers:2" + tail, "(goal 1.00 or more)");
    }
    benchmark::Shutdown();
    return 0;
}
