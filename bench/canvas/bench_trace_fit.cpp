// The image trace's fit, run on every drag event of the trace: one drag re-fits the whole trace.
// A 20-node trace along a dark wave on a 4096 x 4096 picture, each handle pulled roughly along the
// line (too short and up to 10 degrees off). The limit beside it is the frame of a 60 Hz display,
// 16.7 ms; the goal is under 4 ms. The fit tries 1 + 39 x 5 candidates for the first segment and
// 1 + 39 for each other, 32 samples each.
// - BM_trace_fit: the whole fit, as the drag runs it (the darkness source made, the trace copied
//   and every segment fitted); counters: candidates and samples per fit, the frame and the goal.
// - BM_trace_fit_white: the same trace on a white picture (every candidate scored, none taken).
// Run: build/bench/bench_trace_fit
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "bench_smoke.h"
#include "paint/canvas/trace_fit.h"
#include "paint/layer/layer.h"
#include "paint/layer/layer_image.h"
#include "paint/layer/path.h"
#include "paint/picture/pic.h"
#include "paint/picture/pic_tiles.h"
#include "paint/tiles/tile_mgr.h"
#include "paint/tiles/tile_views.h"
#include "paint/tiles/tiles.h"

namespace {

using namespace paint;

constexpr int kNodes = 20;

int side() { return smoke_or(512, 4096); }

// The wave the trace follows, across the picture.
pos2d wave(double t)
{
    const double s = side();
    return {s * (0.05 + 0.9 * t), s * (0.5 + 0.15 * std::sin(t * 4 * M_PI))};
}

// A picture with the wave drawn 3 pixels wide in black (or left white).
struct traced_picture {
    explicit traced_picture(bool dark) : pic(get_tile_mgr(), side(), side())
    {
        Layer* layer = pic.layers.insert_new_layer(0);
        pic.rebuild_tree();
        pic.set_current_layer(layer);
        if (dark)
            draw_wave(layer);
        pic.invalidate_layer(layer);
        pic.update_all_tiles(TILE_DIRTY_VIEW | TILE_DIRTY_SHEET);
        build_trace();
    }

    void draw_wave(Layer* layer)
    {
        const int steps = side() * 8;
        for (int i = 0; i <= steps; ++i) {
            const pos2d p = wave(double(i) / steps);
            for (int dy = -1; dy <= 1; ++dy)
                put_black(layer, int(p.x), int(p.y) + dy);
        }
    }

    void put_black(Layer* layer, int x, int y)
    {
        Tile* tile = layer->base_tile(x / 64, y / 64);
        if (!tile->has_data()) {
            pic.tile_mgr->alloc_tile_buffer(tile);
            std::memset(tile->data, 0, tile->size);
        }
        c_tile_rgba_view view(tile);
        const uint8_t black[4] = {0, 0, 0, 255};
        std::memcpy(view.pixels() + ((y % 64) * 64 + x % 64) * 4, black, 4);
    }

    // Nodes on the wave with handles a third of the right length, turned by up to 10 degrees.
    void build_trace()
    {
        for (int i = 0; i < kNodes; ++i) {
            const double t = double(i) / (kNodes - 1), dt = 0.5 / (kNodes - 1);
            const pos2d a = wave(t), b = wave(std::min(1.0, t + 1e-3)), c = wave(std::max(0.0, t - 1e-3));
            const double angle = std::atan2(b.y - c.y, b.x - c.x) + (i % 3 - 1) * 10 * M_PI / 180;
            const double reach = std::hypot(wave(t + dt).x - a.x, wave(t + dt).y - a.y) / 3;
            const pos2d out{a.x + reach * std::cos(angle), a.y + reach * std::sin(angle)};
            trace.add_item({2 * a.x - out.x, 2 * a.y - out.y}, a, out, 1, 2);
        }
    }

    Pic pic;
    SubPath trace;
};

void run_fit(benchmark::State& state, bool dark)
{
    traced_picture fixture(dark);
    for (auto _ : state) {
        const trace_darkness source(fixture.pic);
        std::unique_ptr<SubPath> fitted(fit_trace(source, fixture.trace));
        benchmark::DoNotOptimize(fitted->item(1)->out);
    }
    const int candidates = 1 + 39 * 5 + (kNodes - 2) * (1 + 39);
    state.counters["candidates"] = candidates;
    state.counters["samples"] = candidates * 32;
    state.counters["frame_60hz_ms"] = 1000.0 / 60;
    state.counters["goal_ms"] = 4;
}

void BM_trace_fit(benchmark::State& state) { run_fit(state, true); }
void BM_trace_fit_white(benchmark::State& state) { run_fit(state, false); }

BENCHMARK(BM_trace_fit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_trace_fit_white)->Unit(benchmark::kMillisecond);

}  // namespace
