// The plug-in's panels over a program's interface block whose operations answer from memory
// (the program's own host is not linked here):
// - one idle tick of the three panels (settings reads and command states; goal under 1 % of a
//   16 ms tick, 160 us);
// - one step of a colour drag on colour+'s R slider at 300 x 600 in a window: the colour
//   written, the program's notification fanned out, the panel repainted through the back end
//   (goal: the same step in the program's colour dock within 2 times; that dock is not built
//   yet, so the step stands beside a plain repaint of the panel).
//   build/bench/bench_plugin_panels --benchmark_min_time=0.2
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "kv_devu_qt/panels/kv_plugin.h"
#include "kv_devu_qt/panels/lcolor_panel.h"
#include "kv_devu_qt/toolkit/lroot_control.h"
#include "panel_window.h"

namespace {

using namespace kvdevu;

// The program's state the operations answer from.
struct Program {
    std::map<std::string, int> config;
    uint8_t rgb[2][3] = {{10, 20, 30}, {255, 255, 255}};
    KvDevuApi block{};
};
Program* g_program = nullptr;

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
    o.get_app_state = [](int type, int d) { return type == 0 ? 255 : type == 1 || type == 2 || type == 4 ? 0 : d; };
    o.get_color_rgb = [](uint8_t out[3], int slot) {
        std::memcpy(out, g_program->rgb[slot & 1], 3);
        return out;
    };
    // The program stores the colour and tells the plug-in, as its colour manager does.
    o.set_color_rgb = [](int slot, const uint8_t rgb[3]) {
        std::memcpy(g_program->rgb[slot & 1], rgb, 3);
        g_program->block.entries.on_color_changed(slot);
    };
    o.get_color_hsv = [](KvHsvColor* out, int) {
        *out = {200, 120, 180};
        return out;
    };
}

// The plug-in started on the program's block with one window per panel.
struct Panels {
    Panels() {
        start_offscreen_qt("bench_plugin_panels");
        g_program = &program;
        fill_operations(program.block);
        program.block.factories = &factories;
        init_plugin(&program.block);
        for (int i = 0; i < 3; ++i) {
            KvpWindowBinding& b = bindings[i];
            b.panel_index = i;
            program.block.entries.bind_window(&b, i);
            b.create_root(&b);
            b.on_resize(&b, 300, 600);
        }
        widget = std::make_unique<bench_plugin::PanelWidget>(300, 600, &bindings[2]);
        widget->repaint();
        color = std::static_pointer_cast<LColorPanel>(root_of(&bindings[2])->children()[0]);
    }
    ~Panels() {
        widget.reset();
        end_plugin();
        g_program = nullptr;
    }

    Program program;
    KvDevuFactories factories{};
    KvpWindowBinding bindings[3]{};
    std::unique_ptr<bench_plugin::PanelWidget> widget;
    std::shared_ptr<LColorPanel> color;
};

void BM_PanelsIdleTick(benchmark::State& state) {
    Panels panels;
    const KvDevuIdleRecord record{0, 0, 0};
    for (auto _ : state) panels.program.block.entries.on_idle(&record);
}
BENCHMARK(BM_PanelsIdleTick)->Unit(benchmark::kMicrosecond);

void BM_ColourDragStep(benchmark::State& state) {
    Panels panels;
    LSlider& r = *panels.color->r_slider;
    r.dragging = true;
    int step = 0;
    for (auto _ : state) {
        r.set_value_from_input((step = (step + 7) % 256) + 0.5);
        panels.widget->repaint();
    }
}
BENCHMARK(BM_ColourDragStep)->Unit(benchmark::kMicrosecond);

void BM_ColourPanelRepaint(benchmark::State& state) {
    Panels panels;
    for (auto _ : state) panels.widget->repaint();
}
BENCHMARK(BM_ColourPanelRepaint)->Unit(benchmark::kMicrosecond);

}  // namespace
