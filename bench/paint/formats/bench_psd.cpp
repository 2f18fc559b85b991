// Reading and writing a 4096 x 4096 document of 8 layers, each with a mask, and its composite,
// side by side with ImageMagick's convert reading the same file and reading and writing it
// (its memory limits lifted by a policy file). Each benchmark reports the peak resident size of
// a process doing its work once: for ours a child of the benchmark that reads the file (and
// writes it again for the write), for ImageMagick the convert process.
//
// BM_ReadRounds reads in fresh processes, as opening a file does: in each round a child of the
// benchmark reads the document once and convert reads it once (which goes first alternates), and
// the medians of wall time, processor time (user and system, all threads) and peak resident size
// are given side by side with their ratios. It runs at 4096 x 4096 with 8 layers and over a table
// of sides and layer counts. Pin the program to the cores its peer may use (taskset); the
// children inherit the pinning.
//
// With KV_BENCH_SMOKE set (scripts/bench-smoke) the picture is 256 x 256, so a smoke run costs
// little.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "paint/base/c_stream.h"
#include "paint/base/t_stream.h"
#include "paint/formats/psd_loader.h"
#include "paint/formats/psd_pixels.h"
#include "paint/formats/psd_saver.h"

#include "bench_smoke.h"
#include "bench_timing.h"

namespace {

using namespace paint;

constexpr int kLayers = 8;

int picture_side() { return smoke_or(256, 4096); }

// What one child process cost; a peak of -1 when it failed.
struct ChildCost {
    double wall_s = 0, cpu_s = 0, peak_mb = -1;
};

// Runs the work in a child process and measures it.
template <class Work>
ChildCost child_cost(Work work)
{
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        work();
        _exit(0);
    }
    int status = 0;
    rusage usage{};
    if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};
    ChildCost cost;
    cost.wall_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    cost.cpu_s = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                 double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    cost.peak_mb = double(usage.ru_maxrss) / 1024.0;
    return cost;
}

// Runs the work in a child process; its peak resident size in megabytes, -1 when it failed.
// cpu_seconds (when given) receives the child's user and system time.
template <class Work>
double child_peak_mb(Work work, double* cpu_seconds = nullptr)
{
    const ChildCost cost = child_cost(work);
    if (cpu_seconds)
        *cpu_seconds = cost.cpu_s;
    return cost.peak_mb;
}

// Layers of gradients and stripes (each its own), half-covering masks with soft edges.
void fill_picture(Pic& pic, int layers)
{
    const int side = pic.width;
    for (int i = 0; i < layers; ++i) {
        Layer* layer = pic.layers.insert_new_layer(i);
        layer->name = "layer " + std::to_string(i);
        for (int row = 0; row < pic.rows; ++row)
            for (int col = 0; col < pic.cols; ++col) {
                Tile* tile = layer->image->base->tile(col, row);
                pic.tile_mgr->alloc_tile_buffer(tile);
                for (int y = 0; y < 64; ++y)
                    for (int x = 0; x < 64; ++x) {
                        uint8_t* p = tile->data + (y * 64 + x) * 4;
                        const int gx = col * 64 + x, gy = row * 64 + y;
                        p[0] = uint8_t(gx * 255 / side);
                        p[1] = uint8_t(gy * 255 / side);
                        p[2] = uint8_t(((gx / (8 + i)) & 1) ? 200 : 40 + i * 20);
                        p[3] = uint8_t((gx + gy + i * 64) % 512 < 256 ? 255 : 128 + i);
                    }
            }
        layer->mask = new LayerMask(layer);
        ScTiles& mask = *layer->mask->tiles;
        for (int row = 0; row < pic.rows; ++row)
            for (int col = 0; col < pic.cols / 2; ++col) {
                ScTile* tile = mask.tile(col, row);
                pic.sc_tile_mgr->alloc_tile_data(tile);
                for (int y = 0; y < 64; ++y)
                    for (int x = 0; x < 64; ++x)
                        tile->data[y * 64 + x] = uint8_t((col * 64 + x) * 510 / side);
            }
        layer->opacity = uint8_t(255 - i * 10);
    }
    pic.rebuild_tree();
}

// The document and a temporary folder for everything written, made once per program.
struct Fixture {
    Fixture()
    {
        make_document("in.psd", picture_side(), kLayers);
        std::ofstream(os_path("policy.xml")) << "<policymap>"
                                                "<policy domain=\"resource\" name=\"memory\" value=\"16GiB\"/>"
                                                "<policy domain=\"resource\" name=\"map\" value=\"16GiB\"/>"
                                                "<policy domain=\"resource\" name=\"area\" value=\"4GP\"/>"
                                                "<policy domain=\"resource\" name=\"disk\" value=\"16GiB\"/>"
                                                "<policy domain=\"resource\" name=\"width\" value=\"64KP\"/>"
                                                "<policy domain=\"resource\" name=\"height\" value=\"64KP\"/>"
                                                "</policymap>";
        setenv("MAGICK_CONFIGURE_PATH", dir.path().toStdString().c_str(), 1);
    }
    // The document is made in a child, so that this process holds none of its memory.
    void make_document(const std::string& name, int side, int layers) const
    {
        child_peak_mb([&] {
            Pic pic(get_tile_mgr(), side, side);
            fill_picture(pic, layers);
            c_write_stream out(new t_file_stream(path(name), t_file_stream::create_mode));
            save_psd(&pic, out);
        });
    }
    std::string os_path(const std::string& name) const { return dir.path().toStdString() + "/" + name; }
    std::string path(const std::string& name) const
    {
        std::string p = os_path(name);
        for (char& c : p)
            if (c == '/')
                c = '\\';
        return p;
    }
    QTemporaryDir dir;
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

std::unique_ptr<Pic> read_ours(const std::string& name = "in.psd")
{
    c_read_stream in(new t_file_stream(fixture().path(name), 0));
    return std::unique_ptr<Pic>(load_psd(get_tile_mgr(), in));
}

void write_ours(Pic& pic)
{
    c_write_stream out(new t_file_stream(fixture().path("ours.psd"), t_file_stream::create_mode));
    save_psd(&pic, out);
    out.close();
}

// The peak of reading the document and writing it again. A child starts with this process's
// pages, so it is measured once, before this process has pooled any tile memory (reading here
// keeps every tile buffer it ever had in the pool), and kept for the write's figure.
double write_peak_mb()
{
    static const double peak = child_peak_mb([] { write_ours(*read_ours()); });
    return peak;
}

// The peaks are measured first, before this process has pooled any tile memory. The document is
// made before: a child's peak would otherwise be that of making it, which the child waits for.
//
// Every child is forked before this process has started the worker threads (its own reads and
// writes below start them): a child forked after would wait on a worker it does not have. The
// peaks are therefore measured once, and the benchmarks run in the order they are listed.
void BM_PsdRead(benchmark::State& state)
{
    fixture();
    static const double peak = child_peak_mb([] { read_ours(); });
    write_peak_mb();
    for (auto _ : state)
        benchmark::DoNotOptimize(read_ours().get());
    state.counters["peak_MB"] = peak;
}

// The picture's composite is brought up to date before the timing, as a picture on screen has it:
// the writer then only checks that no tile is stale.
void BM_PsdWrite(benchmark::State& state)
{
    fixture();
    const double peak = write_peak_mb();
    std::unique_ptr<Pic> pic = read_ours();
    pic->update_all_tiles(~0u);
    for (auto _ : state)
        write_ours(*pic);
    state.counters["peak_MB"] = peak;
}

// Runs convert on the input and output.
ChildCost convert_cost(const std::string& input, const std::string& output)
{
    return child_cost([&] {
        execlp("convert", "convert", input.c_str(), "-compress", "RLE", output.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    });
}

// Runs convert on the input and output; its peak resident size in megabytes, -1 when it failed.
double run_convert(const std::string& input, const std::string& output, double* cpu_seconds)
{
    const ChildCost cost = convert_cost(input, output);
    *cpu_seconds = cost.cpu_s;
    return cost.peak_mb;
}

void magick(benchmark::State& state, const std::string& output)
{
    if (std::system("convert -version > /dev/null 2>&1") != 0) {
        state.SkipWithError("ImageMagick is not installed");
        return;
    }
    double peak = 0, cpu = 0;
    for (auto _ : state) {
        double seconds = 0;
        const double used = run_convert(fixture().os_path("in.psd"), output, &seconds);
        cpu += seconds;
        if (used < 0) {
            state.SkipWithError("convert failed");
            return;
        }
        peak = std::max(peak, used);
    }
    state.counters["peak_MB"] = peak;
    // convert's own processor time (all its threads) per run; the CPU column is ours only.
    state.counters["convert_cpu_s"] = cpu / double(state.iterations());
}

// Reading only: the layers are decoded and dropped.
void BM_MagickRead(benchmark::State& state) { magick(state, "null:"); }
// Reading and writing: its write alone is this time less the read's.
void BM_MagickReadWrite(benchmark::State& state) { magick(state, fixture().os_path("magick.psd")); }

// Interleaved rounds of our read and convert's, each in a fresh process, on a document of
// state.range(0) pixels square and state.range(1) layers.
void BM_ReadRounds(benchmark::State& state)
{
    if (std::system("convert -version > /dev/null 2>&1") != 0) {
        state.SkipWithError("ImageMagick is not installed");
        return;
    }
    const int side = smoke_or(256, int(state.range(0))), layers = int(state.range(1));
    const int rounds = smoke_or(1, int(state.range(2)));
    const std::string name = "rounds.psd";
    fixture().make_document(name, side, layers);
    std::vector<double> ours_wall, ours_cpu, ours_mb, magick_wall, magick_cpu, magick_mb;
    for (auto _ : state) {
        for (int round = 0; round < rounds; ++round) {
            ChildCost ours, magick;
            for (int turn = 0; turn < 2; ++turn) {
                if ((turn + round) % 2 == 0)
                    ours = child_cost([&] { read_ours(name); });
                else
                    magick = convert_cost(fixture().os_path(name), "null:");
            }
            if (ours.peak_mb < 0 || magick.peak_mb < 0) {
                state.SkipWithError("a read failed");
                break;
            }
            ours_wall.push_back(ours.wall_s);
            ours_cpu.push_back(ours.cpu_s);
            ours_mb.push_back(ours.peak_mb);
            magick_wall.push_back(magick.wall_s);
            magick_cpu.push_back(magick.cpu_s);
            magick_mb.push_back(magick.peak_mb);
        }
    }
    std::remove(fixture().os_path(name).c_str());
    if (ours_wall.empty())
        return;
    state.counters["ours_ms"] = median(ours_wall) * 1e3;
    state.counters["magick_ms"] = median(magick_wall) * 1e3;
    state.counters["wall_x"] = median(magick_wall) / median(ours_wall);
    state.counters["ours_cpu_ms"] = median(ours_cpu) * 1e3;
    state.counters["magick_cpu_ms"] = median(magick_cpu) * 1e3;
    state.counters["cpu_x"] = median(magick_cpu) / median(ours_cpu);
    state.counters["ours_MB"] = median(ours_mb);
    state.counters["magick_MB"] = median(magick_mb);
    state.counters["ns_px_layer"] = median(ours_wall) * 1e9 / (double(side) * side * layers);
}

// Side, layers, rounds. The table stays within about eight 8192 x 8192 layers, which convert
// holds in some 5 GB; a round at 8192 x 8192 takes minutes, so there is one.
void read_table(benchmark::internal::Benchmark* b)
{
    for (int side : {1024, 2048, 4096, 8192})
        for (int layers : {2, 8, 20, 50})
            if (int64_t(side) * side * layers <= int64_t(8192) * 8192 * 8)
                b->Args({side, layers, side < 8192 ? 3 : 1});
}

BENCHMARK(BM_ReadRounds)->Args({4096, kLayers, 5})->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_ReadTable(benchmark::State& state) { BM_ReadRounds(state); }

BENCHMARK(BM_ReadTable)->Apply(read_table)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK(BM_PsdRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MagickRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PsdWrite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MagickReadWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
