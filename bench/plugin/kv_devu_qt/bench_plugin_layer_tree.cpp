// The layer+ panel's tree over a program's interface block whose operations answer from memory
// (the program's own host is not linked here):
// - LayerTreeView::rebuild of a 1,000-entry list with 100 folders (nodes reused, as after an
//   add, remove or move; goal under 5 ms), beside the first build that makes every node;
// - one idle tick of the panel with a tree of 1,000 rows, each reading its two settings, its
//   layer's validity and info (goal under 1 ms);
// - painting the panel with that tree in a 300 x 800 window beside the same panel whose picture
//   holds only the rows in view (goal within 2 times);
// - image_from_pixels of a 200 x 200 preview into a device bitmap beside a memcpy of the same
//   bytes (goal within 4 times), and the conversion alone beside its plain twin; the rest of
//   image_from_pixels is the device bitmap's copy, which the platform's stand-in does on the CPU.
//   build/bench/bench_plugin_layer_tree --benchmark_min_time=0.2
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench_smoke.h"
#include "kv_devu_qt/panels/host_calls.h"
#include "kv_devu_qt/panels/kv_plugin.h"
#include "kv_devu_qt/panels/llayer_panel.h"
#include "kv_devu_qt/panels/preview_pixels.h"
#include "kv_devu_qt/toolkit/lroot_control.h"
#include "panel_window.h"

namespace {

using namespace kvdevu;

struct Layer {
    std::string name;
    int kind = 0;
};

// The program's state the operations answer from: picture 0's flat list, bottom first; a layer's
// id is its index in `layers`.
struct Program {
    std::vector<Layer> layers;
    std::vector<int> list;
    std::map<std::string, int> config;
    KvDevuApi block{};
};
Program* g_program = nullptr;

bool valid(int id) { return id >= 0 && id < int(g_program->layers.size()); }

void fill_operations(KvDevuApi& block) {
    KvHostOps& o = block.host_op_table;
    o.get_config_int = [](const char* key, int d) {
        auto it = g_program->config.find(key);
        return it == g_program->config.end() ? d : it->second;
    };
    o.get_command_state = [](int, int out[2]) {
        out[0] = 1;
        out[1] = 0;
    };
    o.get_app_state = [](int, int d) { return d; };
    o.get_app_string = [](int, char* dst, int size) { std::snprintf(dst, size_t(size), "%s", KV_PROGRAM_DIR); };
    o.is_picture_valid = [](int picture) { return picture == 0 ? 1 : 0; };
    o.is_layer_valid = [](int id) { return valid(id) ? 1 : 0; };
    o.get_picture_info = [](int picture, KvPictureInfo* out) {
        if (picture != 0) return 0;
        out->layer_count = int(g_program->list.size());
        return 1;
    };
    o.get_layer_at = [](int, int i) { return i >= 0 && i < int(g_program->list.size()) ? g_program->list[size_t(i)] : -1; };
    o.get_layer_info = [](int id, KvLayerInfo* out) {
        if (!valid(id)) return 0;
        const Layer& l = g_program->layers[size_t(id)];
        std::snprintf(out->name, sizeof out->name, "%s", l.name.c_str());
        out->section_kind = l.kind;
        out->visible = 1;
        return 1;
    };
    o.get_layer_picture = [](int id) { return valid(id) ? 0 : -1; };
    o.get_layer_property = [](int id, int bit) { return valid(id) && bit == 1 ? 1 : 0; };
    o.get_active_layer = [](int) { return 0; };
    o.get_active_channel = [](int) { return -1; };
}

// `plain` layers, then `folders` folders of `per_folder` layers each, from the bottom.
void make_list(Program& p, int plain, int folders, int per_folder) {
    auto add = [&p](std::string name, int kind) {
        p.list.push_back(int(p.layers.size()));
        p.layers.push_back({std::move(name), kind});
    };
    for (int i = 0; i < plain; ++i) add("layer " + std::to_string(i), 0);
    for (int f = 0; f < folders; ++f) {
        add("</folder>", 3);
        for (int i = 0; i < per_folder; ++i) add("part " + std::to_string(i), 0);
        add("folder " + std::to_string(f), 1);
    }
}

// The plug-in started on the program's block with the layer panel in a 300 x 800 window.
struct Panel {
    explicit Panel(void (*fill)(Program&)) {
        start_offscreen_qt("bench_plugin_layer_tree");
        g_program = &program;
        fill(program);
        fill_operations(program.block);
        program.block.factories = &factories;
        init_plugin(&program.block);
        binding.panel_index = 1;
        program.block.entries.bind_window(&binding, 1);
        binding.create_root(&binding);
        binding.on_resize(&binding, 300, 800);
        widget = std::make_unique<bench_plugin::PanelWidget>(300, 800, &binding);
        idle_tick();
        widget->repaint();
        panel = std::static_pointer_cast<LLayerPanel>(root_of(&binding)->children()[0]);
    }
    ~Panel() {
        widget.reset();
        end_plugin();
        g_program = nullptr;
    }
    void idle_tick() {
        const KvDevuIdleRecord record{0, 0, 0};
        program.block.entries.on_idle(&record);
    }
    LayerTreeView& tree() {
        return *static_cast<ActivePic_LayerTreeView&>(*panel->children().back()).current_view;
    }

    Program program;
    KvDevuFactories factories{};
    KvpWindowBinding binding{};
    std::unique_ptr<bench_plugin::PanelWidget> widget;
    std::shared_ptr<LLayerPanel> panel;
};

void thousand_with_folders(Program& p) { make_list(p, 100, 100, 7); }
void thousand_rows(Program& p) { make_list(p, smoke_or(50, 1000), 0, 0); }
// As many rows as the tree shows at once.
void rows_in_view(Program& p) { make_list(p, 17, 0, 0); }

void BM_TreeRebuild(benchmark::State& state) {
    Panel panel(thousand_with_folders);
    for (auto _ : state) panel.tree().rebuild();
}
BENCHMARK(BM_TreeRebuild)->Unit(benchmark::kMicrosecond);

void BM_TreeFirstBuild(benchmark::State& state) {
    Panel panel(thousand_with_folders);
    for (auto _ : state) {
        panel.tree().folders.clear();
        panel.tree().rows.clear();
        panel.tree().rebuild();
    }
}
BENCHMARK(BM_TreeFirstBuild)->Unit(benchmark::kMicrosecond);

void BM_PanelIdleTick(benchmark::State& state) {
    Panel panel(thousand_rows);
    for (auto _ : state) panel.idle_tick();
}
BENCHMARK(BM_PanelIdleTick)->Unit(benchmark::kMicrosecond);

void BM_PaintTree(benchmark::State& state) {
    Panel panel(thousand_rows);
    for (auto _ : state) panel.widget->repaint();
}
BENCHMARK(BM_PaintTree)->Unit(benchmark::kMicrosecond);

void BM_PaintRowsInView(benchmark::State& state) {
    Panel panel(rows_in_view);
    for (auto _ : state) panel.widget->repaint();
}
BENCHMARK(BM_PaintRowsInView)->Unit(benchmark::kMicrosecond);

// A 200 x 200 preview in the program's layout: bottom-up rows of blue, green, red.
struct Preview {
    static constexpr int side = 200;
    static constexpr int stride = side * 3;
    std::vector<uint8_t> bytes = std::vector<uint8_t>(size_t(stride) * side, 0x5A);
    KvPixelDesc desc{bytes.data(), side, side, stride, 0};
};

void BM_ImageFromPixels(benchmark::State& state) {
    Panel panel(rows_in_view);
    LGraphics* g = root_of(&panel.binding)->get_graphics().get();
    Preview preview;
    std::shared_ptr<LBitmap> bitmap;
    for (auto _ : state) bitmap = image_from_pixels(g, preview.desc, bitmap);
    if (!bitmap) state.SkipWithError("no device bitmap");
}
BENCHMARK(BM_ImageFromPixels)->Unit(benchmark::kMicrosecond);

void BM_MemcpyPreview(benchmark::State& state) {
    Preview preview;
    std::vector<uint8_t> copy(preview.bytes.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), preview.bytes.data(), copy.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MemcpyPreview)->Unit(benchmark::kMicrosecond);

// The conversion alone, and its plain twin.
template <void (*convert)(const KvPixelDesc&, uint8_t*)>
void BM_ConvertPreview(benchmark::State& state) {
    Preview preview;
    std::vector<uint8_t> out(size_t(Preview::side) * Preview::side * 4);
    for (auto _ : state) {
        convert(preview.desc, out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK_TEMPLATE(BM_ConvertPreview, bgr_rows_to_rgba)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_ConvertPreview, bgr_rows_to_rgba_reference)->Unit(benchmark::kMicrosecond);

}  // namespace
