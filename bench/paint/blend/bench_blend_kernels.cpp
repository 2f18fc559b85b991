// Layer blend kernels: the row and tile kernels of every blend key against their plain reference
// versions, in megapixels per second, and the normal tile kernel against pixman's OVER
// compositing of the same 4096 x 4096 images (single-threaded; random and painting-like alphas,
// and a top image over an opaque backdrop), printed as a ratio at the end.
#include "paint/blend/blend_kernels.h"

#include "bench_smoke.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

using Pixels = std::vector<uint8_t>;

std::string key_name(uint32_t key) {
    std::string s(4, ' ');
    for (size_t i = 0; i < 4; ++i) s[i] = static_cast<char>(key >> (8 * i));
    return s;
}

// How the alphas of a test image are chosen: uniform, a painting-like mix of transparent, opaque
// and edge pixels, or all opaque (a backdrop that already lies over the picture's background).
enum class alphas { random, mixed, opaque };

// Random colours with alphas of the kind given.
Pixels make_pixels(size_t count, uint32_t seed, alphas kind) {
    std::mt19937 gen(seed);
    Pixels p(count * 4);
    // A pixel per draw, so that the 4096 x 4096 images are made quickly.
    for (size_t i = 0; i < p.size(); i += 4) {
        const uint32_t bits = gen();
        std::memcpy(&p[i], &bits, 4);
        const uint32_t r = kind == alphas::opaque ? 1 : kind == alphas::mixed ? (bits >> 24) % 3 : 2;
        if (r < 2) p[i + 3] = r == 0 ? 0 : 255;
    }
    return p;
}

void set_rate(benchmark::State& state, double pixels_per_iteration) {
    state.counters["MP/s"] = benchmark::Counter(pixels_per_iteration / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

// Row kernel: 64 rows of 4096 pixels (a layer's run over 64 tiles), weights = source alphas.
constexpr int row_pixels = 4096;
constexpr int row_count = 64;

template <bool Reference>
void row_kernel(benchmark::State& state, uint32_t key) {
    const Pixels src = make_pixels(row_pixels * row_count, 1, alphas::random);
    Pixels back = make_pixels(row_pixels * row_count, 2, alphas::random);
    for (auto _ : state)
        for (int r = 0; r < row_count; ++r) {
            uint8_t* b = &back[static_cast<size_t>(r) * row_pixels * 4];
            const uint8_t* s = &src[static_cast<size_t>(r) * row_pixels * 4];
            if (Reference) paint::blend_reference::blend_row_by_key(b, s, s + 3, 4, row_pixels, key);
            else paint::blend_row_by_key(b, s, s + 3, 4, row_pixels, key);
            benchmark::ClobberMemory();
        }
    set_rate(state, row_pixels * row_count);
}

// Tile kernel: 64 tiles of 4096 pixels composited onto transparent-ish backdrops; the layer's
// opacity table is the identity or that of opacity 200.
template <bool Reference>
void tile_kernel(benchmark::State& state, uint32_t key, bool opacity) {
    const Pixels top = make_pixels(4096 * 64, 3, alphas::random), back = make_pixels(4096 * 64, 4, alphas::random);
    Pixels out(back.size());
    uint8_t table[256];
    for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(opacity ? i * 200 / 255 : i);
    for (auto _ : state)
        for (size_t t = 0; t < 64; ++t) {
            const size_t at = t * 4096 * 4;
            if (Reference)
                paint::blend_reference::blend_tile_by_key(&out[at], &back[at], &top[at], 4096, paint::identity_alpha_table, table, key);
            else
                paint::blend_tile_by_key(&out[at], &back[at], &top[at], 4096, paint::identity_alpha_table, table, key);
            benchmark::ClobberMemory();
        }
    set_rate(state, 4096 * 64);
}

// The 4096 x 4096 comparison. Our pixels are not premultiplied; pixman's are, so its copies are
// converted once, outside the timed loop. (256 x 256 in the smoke run.)
const int side = smoke_or(256, 4096);

// The top image has random or mixed alphas; the backdrop has the same kind, or is opaque.
struct big_images {
    explicit big_images(alphas backdrop)
        : top(make_pixels(static_cast<size_t>(side) * side, 5, backdrop == alphas::mixed ? alphas::mixed : alphas::random)),
          back(make_pixels(static_cast<size_t>(side) * side, 6, backdrop)) {
        top_pm = premultiplied(top);
        back_pm = premultiplied(back);
    }
    static std::vector<uint32_t> premultiplied(const Pixels& p) {
        std::vector<uint32_t> out(p.size() / 4);
        for (size_t i = 0; i < out.size(); ++i) {
            const uint32_t a = p[4 * i + 3];
            auto pm = [a](uint32_t c) { return (c * a + 127) / 255; };
            out[i] = a << 24 | pm(p[4 * i + 2]) << 16 | pm(p[4 * i + 1]) << 8 | pm(p[4 * i]);
        }
        return out;
    }
    Pixels top, back;
    std::vector<uint32_t> top_pm, back_pm;
};

big_images& images(alphas backdrop) {
    static std::map<alphas, big_images*> cache;
    big_images*& img = cache[backdrop];
    if (!img) img = new big_images(backdrop);
    return *img;
}

void normal_tile_kernel_4096(benchmark::State& state, alphas backdrop) {
    big_images& img = images(backdrop);
    Pixels out(img.back.size());
    for (auto _ : state) {
        for (size_t row = 0; row < static_cast<size_t>(side); ++row) {
            const size_t at = row * side * 4;
            paint::blend_tile_by_key(&out[at], &img.back[at], &img.top[at], side, paint::identity_alpha_table,
                                     paint::identity_alpha_table, paint::blend_keys::normal);
        }
        benchmark::ClobberMemory();
    }
    set_rate(state, static_cast<double>(side) * side);
}

void pixman_over_4096(benchmark::State& state, alphas backdrop) {
    big_images& img = images(backdrop);
    std::vector<uint32_t> dst(img.back_pm.size());
    pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, side, side, img.top_pm.data(), side * 4);
    pixman_image_t* back = pixman_image_create_bits(PIXMAN_a8r8g8b8, side, side, img.back_pm.data(), side * 4);
    pixman_image_t* out = pixman_image_create_bits(PIXMAN_a8r8g8b8, side, side, dst.data(), side * 4);
    for (auto _ : state) {
        // Same work as ours: output = top over backdrop (the copy of the backdrop is included,
        // our kernel reads the backdrop and writes a separate output too).
        pixman_image_composite32(PIXMAN_OP_SRC, back, nullptr, out, 0, 0, 0, 0, 0, 0, side, side);
        pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, out, 0, 0, 0, 0, 0, 0, side, side);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(out);
    pixman_image_unref(back);
    pixman_image_unref(src);
    set_rate(state, static_cast<double>(side) * side);
}

void pixman_over_in_place_4096(benchmark::State& state, alphas backdrop) {
    big_images& img = images(backdrop);
    std::vector<uint32_t> dst = img.back_pm;
    pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, side, side, img.top_pm.data(), side * 4);
    pixman_image_t* out = pixman_image_create_bits(PIXMAN_a8r8g8b8, side, side, dst.data(), side * 4);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, out, 0, 0, 0, 0, 0, 0, side, side);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(out);
    pixman_image_unref(src);
    set_rate(state, static_cast<double>(side) * side);
}

void normal_tile_kernel_in_place_4096(benchmark::State& state, alphas backdrop) {
    big_images& img = images(backdrop);
    Pixels back = img.back;
    for (auto _ : state) {
        for (size_t row = 0; row < static_cast<size_t>(side); ++row) {
            const size_t at = row * side * 4;
            paint::blend_normal_row(&back[at], &back[at], &img.top[at], side);
        }
        benchmark::ClobberMemory();
    }
    set_rate(state, static_cast<double>(side) * side);
}

std::string alpha_name(alphas backdrop) {
    return backdrop == alphas::random ? "random_alpha" : backdrop == alphas::mixed ? "mixed_alpha" : "opaque_backdrop";
}

// Collects the rates so that the ratios can be printed after the table.
class rate_reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            auto it = r.counters.find("MP/s");
            if (it != r.counters.end()) rates[r.benchmark_name()] = it->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> rates;
};

void print_ratio(const rate_reporter& rep, const std::string& ours, const std::string& theirs) {
    auto a = rep.rates.find(ours), b = rep.rates.find(theirs);
    if (a == rep.rates.end() || b == rep.rates.end() || b->second <= 0) return;
    std::printf("%-44s / %-40s = %.2f\n", ours.c_str(), theirs.c_str(), a->second / b->second);
}

}  // namespace

int main(int argc, char** argv) {
    for (uint32_t key : paint::blend_function_keys) {
        const std::string k = key_name(key);
        benchmark::RegisterBenchmark(("row/" + k + "/optimised").c_str(), row_kernel<false>, key);
        benchmark::RegisterBenchmark(("row/" + k + "/reference").c_str(), row_kernel<true>, key);
    }
    for (uint32_t key : paint::blend_function_keys) {
        const std::string k = key_name(key);
        benchmark::RegisterBenchmark(("tile/" + k + "/optimised").c_str(), tile_kernel<false>, key, false);
        benchmark::RegisterBenchmark(("tile/" + k + "/reference").c_str(), tile_kernel<true>, key, false);
        benchmark::RegisterBenchmark(("tile/" + k + "/opacity/optimised").c_str(), tile_kernel<false>, key, true);
    }
    for (alphas backdrop : {alphas::random, alphas::mixed, alphas::opaque}) {
        const std::string alpha = alpha_name(backdrop);
        benchmark::RegisterBenchmark(("4096/normal_tile_kernel/" + alpha).c_str(), normal_tile_kernel_4096, backdrop);
        benchmark::RegisterBenchmark(("4096/pixman_src_then_over/" + alpha).c_str(), pixman_over_4096, backdrop);
        benchmark::RegisterBenchmark(("4096/normal_tile_kernel_in_place/" + alpha).c_str(), normal_tile_kernel_in_place_4096, backdrop);
        benchmark::RegisterBenchmark(("4096/pixman_over_in_place/" + alpha).c_str(), pixman_over_in_place_4096, backdrop);
    }
    benchmark::Initialize(&argc, argv);
    rate_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nRatios (above 1: ours is faster), single-threaded:\n");
    for (alphas backdrop : {alphas::random, alphas::mixed, alphas::opaque}) {
        const std::string alpha = alpha_name(backdrop);
        print_ratio(reporter, std::string("4096/normal_tile_kernel/") + alpha, std::string("4096/pixman_src_then_over/") + alpha);
        print_ratio(reporter, std::string("4096/normal_tile_kernel_in_place/") + alpha, std::string("4096/pixman_over_in_place/") + alpha);
    }
    benchmark::Shutdown();
    return 0;
}
