// The free transform's preview: `build` of a 4000 x 3000 layer turned by 30 degrees and scaled by
// 1.3 about the picture centre, nearest and bilinear, on one thread and on the view's workers,
// beside pixman's composite of the same image with the same affine transform and its NEAREST and
// BILINEAR filters into a destination of the same size (the goal: at least pixman's speed on one
// thread).
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "paint/filter/transform_src.h"
#include "paint/layer/image_object.h"
#include "paint/layer/layer.h"
#include "paint/layer/layer_image.h"
#include "paint/picture/pic.h"
#include "paint/tiles/tile_mgr.h"
#include "paint/tiles/tiles.h"

#include "bench_smoke.h"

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

void BM_Pixman(benchmark::State& state)
{
    std::vector<uint32_t> src(size_t(kWidth) * kHeight), dst(src.size());
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            src[size_t(y) * kWidth + x] = pattern(x, y);
    pixman_image_t* in = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, src.data(), kWidth * 4);
    pixman_image_t* out = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, dst.data(), kWidth * 4);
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
    pixman_image_set_transform(in, &t);
    pixman_image_set_filter(in, state.range(0) ? PIXMAN_FILTER_BILINEAR : PIXMAN_FILTER_NEAREST, nullptr, 0);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_SRC, in, nullptr, out, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
        benchmark::DoNotOptimize(dst.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kWidth) * kHeight);
    pixman_image_unref(out);
    pixman_image_unref(in);
}
BENCHMARK(BM_Pixman)->ArgName("bilinear")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
