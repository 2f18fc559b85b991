// Applying a full preset (a built-in pencil with every key of the newest set) as brush text to
// the current brush, and writing the brush back as text.
#include "paint/brush/brush_mgr.h"
#include "paint/brush/brush_text.h"

#include "paint/brush/brush_presets_data.h"

#include <benchmark/benchmark.h>

namespace {

class PublishedMgr {
public:
    PublishedMgr() {
        set_brush_mgr(&mgr);
        mgr.init();
    }
    ~PublishedMgr() { set_brush_mgr(nullptr); }

private:
    paint::c_brush_mgr mgr;
};

void BM_ApplyBrushText(benchmark::State& state) {
    PublishedMgr published;
    for (auto _ : state) apply_brush_text(brush_presets::kPencilK);
}
BENCHMARK(BM_ApplyBrushText);

void BM_CurrentBrushToText(benchmark::State& state) {
    PublishedMgr published;
    apply_brush_text(brush_presets::kPencilK);
    for (auto _ : state) benchmark::DoNotOptimize(current_brush_to_text());
}
BENCHMARK(BM_CurrentBrushToText);

}  // namespace
