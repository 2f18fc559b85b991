// The vector-stroke file: writing, and reading without the replay, a layer of 1000 strokes of
// 200 points, beside copying the same number of bytes with memcpy (the goal: within 3 times).
// The dress-up export of 64 combinations of a 2000 x 2000 picture, per output, beside
// export_scaled_image of one image alone (the goal: at most 1.2 times).
//
// With KV_BENCH_SMOKE set the layer has 20 strokes and the picture is 128 x 128.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>

#include "paint/base/c_stream.h"
#include "paint/base/memory_stream.h"
#include "paint/base/t_stream.h"
#include "paint/brush/brush.h"
#include "paint/formats/kisekae_export.h"
#include "paint/formats/psd_pixels.h"
#include "paint/formats/raster_io.h"
#include "paint/layer/layer.h"
#include "paint/layer/pen_points.h"
#include "paint/picture/pic.h"
#include "paint/picture/pic_nv.h"
#include "paint/tiles/tile_mgr.h"

#include "bench_smoke.h"

namespace {

using namespace paint;

// Everything is computed from the stroke and point numbers, with nothing random, so every run
// encodes the same strokes and timings can be compared between runs.
struct stroke_layer {
    stroke_layer() : pic(get_tile_mgr(), 2000, 2000)
    {
        layer = pic.layers.insert_new_layer(0);
        const int strokes = smoke_or(20, 1000);
        for (int s = 0; s < strokes; ++s) {
            auto* stroke = new c_pen_points;
            // The third value wraps at 4096: point 110 gives 4070, point 111 gives 4107 - 4096 =
            // 11. The sizes set below cycle through 5, 6 and 7.
            for (int i = 0; i < 200; ++i)
                stroke->add_point(s + i * 0.5, s * 2 + i * 0.25, (i * 37) % 4096, i);
            stroke->brush = new c_brush;
            stroke->brush->set_size(5 + s % 3, false);
            layer->strokes.push_back(stroke);
        }
    }
    // Encodes the layer into memory to give the read and memcpy benchmarks their input. The flush
    // must come before the bytes are taken, and the returned string is made while the stream is
    // still alive.
    std::string written()
    {
        auto* raw = new memory_stream;
        c_write_stream out(raw);
        pic.write_nv(layer, out);
        out.flush();
        return raw->bytes;
    }
    Pic pic;
    Layer* layer;
};

// Built on first use and then shared by the benchmarks; it is never deleted, so nothing is torn
// down at exit. Callers fetch it before their timed loop to keep the building out of the figures.
stroke_layer& strokes()
{
    static stroke_layer* layer = new stroke_layer;
    return *layer;
}

// A sink that keeps only the count, so that the write measures the encoding and not the disk.
class counting_sink : public t_stream {
public:
    int64_t read(void*, int64_t) override { return 0; }
    int64_t write(const void* data, int64_t count) override
    {
        benchmark::DoNotOptimize(data);
        position += count;
        return count;
    }
    // Origin 1 moves from the current position, any other value counts from 0. The size reported
    // is therefore where the writer ends, not a sum of the writes.
    int64_t seek(int64_t offset, int origin) override { return position = (origin == 1 ? position : 0) + offset; }
    int64_t position = 0;
};

void BM_NvWrite(benchmark::State& state)
{
    stroke_layer& source = strokes();
    int64_t bytes = 0;
    for (auto _ : state) {
        auto* sink = new counting_sink;
        c_write_stream out(sink);
        source.pic.write_nv(source.layer, out);
        out.flush();
        // Read after the flush, so that buffered bytes are counted, and before the stream goes out
        // of scope.
        bytes = sink->position;
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_NvWrite)->Unit(benchmark::kMillisecond);

void BM_NvReadWithoutReplay(benchmark::State& state)
{
    const std::string bytes = strokes().written();
    for (auto _ : state) {
        c_read_stream in(new memory_stream(bytes));
        // The size matches the picture that stroke_layer makes. Destroying the body at the end of
        // each pass is part of the measured time.
        nv_body body = read_nv_body(in, 2000, 2000);
        benchmark::DoNotOptimize(body.strokes.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_NvReadWithoutReplay)->Unit(benchmark::kMillisecond);

void BM_MemcpySameBytes(benchmark::State& state)
{
    const std::string bytes = strokes().written();
    // Allocated and filled before the loop, so only the copy is timed.
    std::string target(bytes.size(), '\0');
    for (auto _ : state) {
        std::memcpy(&target[0], bytes.data(), bytes.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_MemcpySameBytes)->Unit(benchmark::kMillisecond);

// Six groups of two layers: 64 combinations, each layer a band of colour.
struct dress_up_picture {
    dress_up_picture() : pic(get_tile_mgr(), side(), side())
    {
        for (int i = 0; i < 12; ++i) {
            Layer* layer = pic.new_layer(i);
            layer->name = "item" + std::to_string(i) + "@g" + std::to_string(i / 2);
            // Bands start a twelfth of the side apart and are a sixth high, so each overlaps the
            // next by about half. At side 2000 layer 1 covers 166 to 499; layer 11 starts at 1833
            // and is cut at 2000 instead of 2166. The largest colour step, 0x15 * 12 = 0xFC, still
            // fits its byte, so alpha stays 0xFF.
            const int top = i * side() / 12;
            fill_layer_rect(pic, layer, 0, top, side(), std::min(side(), top + side() / 6), 0xFF000000u | (0x151515u * (i + 1)));
        }
        pic.recomposite_all();
    }
    // Static because the constructor needs it before any member exists.
    static int side() { return smoke_or(128, 2000); }
    Pic pic;
    // Removes the folder and the exported files when the picture is destroyed.
    QTemporaryDir dir;
    std::string path(const std::string& name) const
    {
        std::string p = dir.path().toStdString() + "/" + name;
        for (char& c : p)
            if (c == '/')
                c = '\\';
        return p;
    }
};

void BM_DressUpPerOutput(benchmark::State& state)
{
    dress_up_picture picture;
    double total_ms = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(write_kisekae_set(&picture.pic, picture.path("set.jpg"), picture.path("none.html"), {}));
        total_ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    // Six groups with two choices each give 2^6 = 64 outputs per call, so a call of 6400 ms counts
    // as 100 ms per output.
    state.counters["per_output_ms"] = total_ms / (64.0 * static_cast<double>(state.iterations()));
}
BENCHMARK(BM_DressUpPerOutput)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_ExportScaledImageAlone(benchmark::State& state)
{
    dress_up_picture picture;
    // The picture's own side is requested, so the export keeps its size.
    const int side = dress_up_picture::side();
    for (auto _ : state)
        benchmark::DoNotOptimize(export_scaled_image(picture.path("one.jpg"), &picture.pic, side, side, 90));
}
BENCHMARK(BM_ExportScaledImageAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
