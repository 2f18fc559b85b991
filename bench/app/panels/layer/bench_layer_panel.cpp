// The layer list: a refresh of a picture of 500 layers in 50 folders (goal: under 5 ms), one
// scroll step through the same list, and the conversion of 500 changed 48 x 48 thumbnails beside
// a memcpy of the same bytes (goal: within 4 times the copy).
#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "bench_qt.h"
#include "app/panels/layer/layer_list.h"
#include "bench_smoke.h"
#include "paint/bitmap/dib.h"
#include "paint/bitmap/win_scope.h"
#include "paint/layer/layer.h"
#include "paint/picture/pic.h"
#include "paint/tiles/tile_mgr.h"

namespace {

constexpr int kThumbnailSide = 48;

// folders folders of (per_folder - 2) layers each between header and end marker, all listed.
std::unique_ptr<paint::Pic> picture_of(int folders, int per_folder)
{
    auto pic = std::make_unique<paint::Pic>(get_tile_mgr(), 400, 300);
    for (int f = 0; f < folders; ++f) {
        pic->new_folder(pic->layer_count());
        for (int i = 2; i < per_folder; ++i)
            pic->new_layer(pic->layer_count() - 1);
    }
    return pic;
}

void BM_RefreshLayerList(benchmark::State& state)
{
    start_offscreen_qt("bench_layer_panel");
    const int folders = smoke_or(5, 50);
    auto pic = picture_of(folders, 10);
    LayerCtrls list;
    list.resize(200, 600);
    list.set_picture(pic.get());
    list.show();
    for (auto _ : state)
        list.refresh();
    state.counters["layers"] = pic->layer_count();
    list.set_picture(nullptr);
}
BENCHMARK(BM_RefreshLayerList)->Unit(benchmark::kMillisecond);

// One step of the scroll bar, down and back up in turn: the list lays its rows out again.
void BM_ScrollLayerList(benchmark::State& state)
{
    start_offscreen_qt("bench_layer_panel");
    auto pic = picture_of(smoke_or(5, 50), 10);
    LayerCtrls list;
    list.resize(200, 600);
    list.set_picture(pic.get());
    list.show();
    QScrollBar* bar = list.verticalScrollBar();
    int step = 0;
    for (auto _ : state)
        bar->setValue((++step & 1) * bar->singleStep());
    state.counters["layers"] = pic->layer_count();
    list.set_picture(nullptr);
}
BENCHMARK(BM_ScrollLayerList)->Unit(benchmark::kMicrosecond);

struct Thumbnails {
    Thumbnails()
    {
        const int count = smoke_or(10, 500);
        for (int i = 0; i < count; ++i) {
            auto bitmap = std::make_unique<paint::c_dib24>();
            bitmap->create(kThumbnailSide, kThumbnailSide);
            for (int y = 0; y < kThumbnailSide; ++y)
                std::memset(bitmap->pixel_ptr(0, y), (i + y) & 0xFF, kThumbnailSide * 3);
            bitmaps.push_back(std::move(bitmap));
            images.emplace_back(kThumbnailSide, kThumbnailSide, QImage::Format_RGB888);
        }
    }
    std::vector<std::unique_ptr<paint::c_dib24>> bitmaps;
    std::vector<QImage> images;
};

void BM_ConvertThumbnails(benchmark::State& state)
{
    start_offscreen_qt("bench_layer_panel");
    Thumbnails t;
    for (auto _ : state)
        for (size_t i = 0; i < t.bitmaps.size(); ++i)
            copy_dib24_to_qimage(*t.bitmaps[i], t.images[i]);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(t.bitmaps.size()) * kThumbnailSide * kThumbnailSide * 3);
}
BENCHMARK(BM_ConvertThumbnails)->Unit(benchmark::kMicrosecond);

// The peer: the same bytes copied row by row with memcpy.
void BM_MemcpyThumbnails(benchmark::State& state)
{
    start_offscreen_qt("bench_layer_panel");
    Thumbnails t;
    for (auto _ : state)
        for (size_t i = 0; i < t.bitmaps.size(); ++i)
            for (int y = 0; y < kThumbnailSide; ++y)
                std::memcpy(t.images[i].scanLine(y), t.bitmaps[i]->pixel_ptr(0, y), kThumbnailSide * 3);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(t.bitmaps.size()) * kThumbnailSide * kThumbnailSide * 3);
}
BENCHMARK(BM_MemcpyThumbnails)->Unit(benchmark::kMicrosecond);

}  // namespace
