// Painting into a picture of 4096 x 4096 (64 x 64 tiles) with one full layer: the first touch
// of a tile (its buffer moves into the stroke's record) and its write-back, beside a first
// touch that copies the tile instead; end_paint with its re-composite after a 200-tile
// stroke; a stroke's refresh of a 1000-tile backlog whole and a share of time at a time; undo and redo of a 1000-tile record beside copying the same tiles; and the memory
// that 100 strokes' records take against the tile bytes they hold, on 4096 x 4096 and on
// 10000 x 10000, with the picture's idle step after each stroke as the program runs it, beside
// the same on a sheet that never gives its memory back (run each alone, e.g.
// --benchmark_filter=HundredStrokeRecordsMemory/4096, so that the pool holds no spare buffers
// yet).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "paint/bitmap/be_bitmap.h"
#include "paint/blend/tile_ops.h"
#include "paint/layer/layer.h"
#include "paint/layer/layer_image.h"
#include "paint/picture/paper.h"
#include "paint/picture/pic.h"
#include "paint/picture/pic_paint.h"
#include "paint/picture/pic_tiles.h"
#include "paint/seams/paint_kinds.h"
#include "paint/tiles/tile_mgr.h"
#include "paint/tiles/tile_views.h"
#include "paint/undo/undo_paint_data.h"
#include "platform/win32_time.h"

#include "bench_smoke.h"
#include "bench_timing.h"
#include "paint/undo/undo_stacks.h"

using namespace paint;

namespace {

// 2048 x 2048 in the smoke run: still the 1000 tiles the undo benchmarks take.
const int kSide = smoke_or(2048, 4096);
const int kTilesAcross = kSide / 64;

// A picture whose one current layer has a patterned tile everywhere (or in its first
// `filled` tiles, row by row).
struct Painting {
    explicit Painting(int side = kSide, int64_t filled = -1) : pic(get_tile_mgr(), side, side), across(side / 64)
    {
        layer = pic.layers.insert_new_layer(0);
        pic.rebuild_tree();
        pic.set_current_layer(layer);
        const int64_t all = int64_t{across} * across;
        const int64_t count = filled < 0 ? all : std::min(all, filled);
        for (int64_t i = 0; i < count; ++i) {
            const int col = int(i % across), row = int(i / across);
            layer->image->base->alloc_tile(col, row);
            c_tile_rgba_view view(layer->image->base->tile(col, row));
            for (uint32_t k = 0; k < view.length(); ++k)
                view.pixels()[k] = uint8_t(k * 31 + col + row * 7);
        }
        pic.update_all_tiles(TILE_DIRTY_VIEW);
    }

    // Touches `count` tiles row by row from tile `first` and paints a dot into each.
    void touch_tiles(int first, int count)
    {
        for (int i = first; i < first + count; ++i) {
            const int x = (i % across) * 64, y = (i / across % across) * 64;
            pic.touch_rect(x, y, 64, 64);
            be_cell& cell = pic.sheet_bitmap()->row(y + 10)[x + 10];
            cell.alpha = 65280;
            cell.r = 65280;
        }
    }

    // Takes the top record off the undo stack.
    std::unique_ptr<UndoData> take_top_record()
    {
        std::unique_ptr<UndoData> record(pic.stacks.undo.back());
        pic.stacks.undo.pop_back();
        return record;
    }

    Pic pic;
    int across;
    Layer* layer = nullptr;
};

size_t heap_in_use()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// The process's resident size, from /proc/self/statm.
size_t resident_bytes()
{
    long pages = 0, resident = 0;
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (f && std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
        resident = 0;
    if (f)
        std::fclose(f);
    return size_t(resident) * size_t(sysconf(_SC_PAGESIZE));
}

// 100 strokes of 20 tiles each on a picture of the given side, their records kept, the idle step
// after each, where the sheet gives its memory back: the heap they take at the peak against the
// tile bytes they hold, the process's growth, and the main thread's CPU time in the strokes and
// in the idle steps apart. Registered first and run once, so that the
// pool holds no spare buffers yet: the write-back's fresh buffers then show in the heap as the
// records' cost. With keep_sheet the sheet never gives its memory back, so the heap holds the
// records alone.
void hundred_stroke_records(benchmark::State& state, bool keep_sheet)
{
    constexpr int kStrokes = 100, kTiles = 20;
    constexpr uint32_t kNever = std::numeric_limits<uint32_t>::max();
    for (auto _ : state) {
        state.PauseTiming();
        Painting p(int(state.range(0)), kStrokes * kTiles);
        if (keep_sheet)
            p.pic.paper->set_give_back_policy({std::numeric_limits<uint64_t>::max(), kNever, kNever});
        std::vector<std::unique_ptr<UndoData>> records;
        const size_t heap_before = heap_in_use(), resident_before = resident_bytes();
        const int32_t buffers_before = get_tile_mgr()->alloc_count();
        double strokes_ms = 0, idle_ms = 0;
        state.ResumeTiming();
        for (int s = 0; s < kStrokes; ++s) {
            const double start = thread_cpu_ms();
            p.pic.begin_paint(nullptr, PAINT_BRUSH);
            p.touch_tiles(s * kTiles, kTiles);
            p.pic.end_paint();
            records.push_back(p.take_top_record());
            const double idle_start = thread_cpu_ms();
            p.pic.idle_compress(timeGetTime() + 100);
            strokes_ms += idle_start - start;
            idle_ms += thread_cpu_ms() - idle_start;
        }
        state.PauseTiming();
        state.counters["strokes_ms"] = strokes_ms;
        state.counters["idle_ms"] = idle_ms;
        int64_t held = 0;
        for (const auto& r : records)
            static_cast<UndoPaintData&>(*r).tiles->for_each_held([&held](int64_t, const Tile& t) {
                held += t.size;
                return true;
            });
        state.counters["held_bytes"] = double(held);
        state.counters["heap_growth_bytes"] = double(heap_in_use() - heap_before);
        state.counters["resident_growth_bytes"] = double(resident_bytes()) - double(resident_before);
        state.counters["new_tile_buffers"] = double(get_tile_mgr()->alloc_count() - buffers_before);
        state.ResumeTiming();
    }
}

void BM_HundredStrokeRecordsMemory(benchmark::State& state) { hundred_stroke_records(state, false); }
void BM_HundredStrokeRecordsMemoryKeepingSheet(benchmark::State& state) { hundred_stroke_records(state, true); }
BENCHMARK(BM_HundredStrokeRecordsMemory)->Arg(kSide)->Arg(smoke_or(2048, 10000))->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_HundredStrokeRecordsMemoryKeepingSheet)
    ->Arg(kSide)
    ->Arg(smoke_or(2048, 10000))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

constexpr int kTilesPerStroke = 64;

void BM_FirstTouchAndFlush(benchmark::State& state)
{
    Painting p;
    for (auto _ : state) {
        p.pic.begin_paint(nullptr, PAINT_BRUSH);
        p.touch_tiles(0, kTilesPerStroke);
        p.pic.flush_sheet();
        state.PauseTiming();
        p.pic.end_paint();
        p.take_top_record();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kTilesPerStroke);
}
BENCHMARK(BM_FirstTouchAndFlush)->Unit(benchmark::kMicrosecond);

// The same per-tile work with the tile copied into a snapshot instead of moved.
void BM_FirstTouchCopyingAndFlush(benchmark::State& state)
{
    Painting p;
    TileMgr* mgr = get_tile_mgr();
    std::vector<Tile> snapshots(kTilesPerStroke);
    c_paper& sheet = *p.pic.paper;
    for (auto _ : state) {
        for (int i = 0; i < kTilesPerStroke; ++i) {
            const int col = i % kTilesAcross, row = i / kTilesAcross;
            Tile* tile = p.layer->image->base->tile(col, row);
            mgr->alloc_tile_buffer(&snapshots[i]);
            copy_tile_rgba(&snapshots[i], tile);
            sheet.load_tile(tile, col * 64, row * 64);
            sheet.store_tile(tile, col * 64, row * 64);
        }
        state.PauseTiming();
        for (Tile& t : snapshots)
            mgr->free_tile_buffer(&t);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kTilesPerStroke);
}
BENCHMARK(BM_FirstTouchCopyingAndFlush)->Unit(benchmark::kMicrosecond);

void BM_EndPaintAfter200Tiles(benchmark::State& state)
{
    Painting p;
    for (auto _ : state) {
        state.PauseTiming();
        p.pic.begin_paint(nullptr, PAINT_BRUSH);
        p.touch_tiles(300, 200);
        state.ResumeTiming();
        p.pic.end_paint();
        state.PauseTiming();
        p.take_top_record();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_EndPaintAfter200Tiles)->Unit(benchmark::kMicrosecond);

// A stroke's refresh after a backlog of 1000 painted tiles: the whole re-composite in one call
// (argument 0), beside the paced one, a share of the thread's processor time (the argument,
// milliseconds) at a time until none is owed, the sheet's flush included; the calls it took and
// the longest one's processor time.
void BM_RecompositeBacklog(benchmark::State& state)
{
    Painting p;
    const uint32_t share = uint32_t(state.range(0));
    double calls = 0, longest_ms = 0;
    for (auto _ : state) {
        state.PauseTiming();
        p.pic.begin_paint(nullptr, PAINT_BRUSH);
        p.touch_tiles(0, 1000);
        state.ResumeTiming();
        for (bool owed = true; owed; calls += 1) {
            const double start = thread_cpu_ms();
            owed = p.pic.recomposite_changed(share * 1000);
            longest_ms = std::max(longest_ms, thread_cpu_ms() - start);
        }
        state.PauseTiming();
        p.pic.end_paint();
        p.take_top_record();
        state.ResumeTiming();
    }
    state.counters["calls"] = benchmark::Counter(calls, benchmark::Counter::kAvgIterations);
    state.counters["longest_cpu_ms"] = longest_ms;
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_RecompositeBacklog)->Arg(0)->Arg(8)->Unit(benchmark::kMillisecond);

constexpr int kRecordTiles = 1000;

// One undo and one redo of a 1000-tile stroke record per iteration.
void BM_UndoRedo1000Tiles(benchmark::State& state)
{
    Painting p;
    p.pic.begin_paint(nullptr, PAINT_BRUSH);
    p.touch_tiles(0, kRecordTiles);
    p.pic.end_paint();
    std::unique_ptr<UndoData> record = p.take_top_record();
    for (auto _ : state) {
        std::unique_ptr<UndoData> redo(apply_paint_record(p.pic, *record));
        record.reset(apply_paint_record(p.pic, *redo));
    }
    state.SetItemsProcessed(state.iterations() * 2 * kRecordTiles);
}
BENCHMARK(BM_UndoRedo1000Tiles)->Unit(benchmark::kMicrosecond);

// Copying the 1000 tiles out and back, as a snapshot-copying undo would.
void BM_CopyBack1000Tiles(benchmark::State& state)
{
    Painting p;
    TileMgr* mgr = get_tile_mgr();
    std::vector<Tile> saved(kRecordTiles);
    for (Tile& t : saved)
        mgr->alloc_tile_buffer(&t);
    for (auto _ : state) {
        for (int i = 0; i < kRecordTiles; ++i)
            copy_tile_rgba(&saved[i], p.layer->image->base->tile_at(i));
        for (int i = 0; i < kRecordTiles; ++i)
            copy_tile_rgba(p.layer->image->base->tile_at(i), &saved[i]);
    }
    for (Tile& t : saved)
        mgr->free_tile_buffer(&t);
    state.SetItemsProcessed(state.iterations() * 2 * kRecordTiles);
}
BENCHMARK(BM_CopyBack1000Tiles)->Unit(benchmark::kMicrosecond);

}  // namespace
