// Applying a full preset (a built-in pencil with every key of the newest set) as brush text to
// the current brush, and writing the brush back as text.
#include "paint/brush/brush_presets.h"
#include "paint/brush/brush_text.h"
#include "paint/brush/published_brush_mgr.h"
#include "paint/settings/settings_folder.h"

#include <benchmark/benchmark.h>

namespace {

const char* const pencil_k = paint::brush_presets[2].text;

void BM_ApplyBrushText(benchmark::State& state) {
    SettingsFolder folder;
    PublishedBrushMgr published;
    for (auto _ : state) apply_brush_text(pencil_k);
}
BENCHMARK(BM_ApplyBrushText);

void BM_CurrentBrushToText(benchmark::State& state) {
    SettingsFolder folder;
    PublishedBrushMgr published;
    apply_brush_text(pencil_k);
    for (auto _ : state) benchmark::DoNotOptimize(current_brush_to_text());
}
BENCHMARK(BM_CurrentBrushToText);

}  // namespace
