#pragma once
// The layer+ panel in a window of the test program, under a test clock, with helpers that reach
// its tree and press on its controls with modifier keys held.
#include <initializer_list>

#include "kv_devu_qt/panels/llayer_panel.h"
#include "platform/test_hooks.h"
#include "platform/win32_input.h"
#include "plugin/kv_devu_qt/test_host.h"

namespace kvdevu_test {

using namespace kvdevu;

struct LayerPanelTest : PluginTest {
    LayerPanelTest() : previous_clock(kvplatform::set_time_source(&test_clock)) {
        clock() = 100000;
        host.active_picture = 0;
    }
    ~LayerPanelTest() override {
        for (int vk : {VK_CONTROL, VK_SHIFT, VK_MENU}) kvplatform::set_key_down(vk, false);
        kvplatform::set_time_source(previous_clock);
    }

    static DWORD& clock() {
        static DWORD now = 0;
        return now;
    }
    static DWORD test_clock() { return clock(); }

    // The panel in a window, after one idle tick and one paint; drawn by `back` when given.
    LLayerPanel& open(float w = 300, float h = 800, std::shared_ptr<RecordingGraphics> back = nullptr) {
        if (back) {
            window = host.open_window(1, w, h);
            host.root(window)->graphics = std::make_shared<LGraphics>(back);
        } else {
            window = open_panel(1, w, h);
        }
        frame();
        panel = std::static_pointer_cast<LLayerPanel>(host.root(window)->children()[0]);
        return *panel;
    }
    ActivePic_LayerTreeView& area() { return static_cast<ActivePic_LayerTreeView&>(*panel->children().back()); }
    LayerTreeView& tree() { return *area().current_view; }
    LayerBreadcrumbs& bar() { return *area().breadcrumbs; }
    // The rebuild the program's notification of a change of picture 0's list causes.
    void list_changed() { host.entries().on_layer_moved(0); }
    void frame() {
        idle_tick();
        paint(window);
    }

    // Window coordinates of a point of a control.
    LPoint at(LControl& c, float dx, float dy) {
        const LPoint p = c.position_in_root();
        return {p.x + dx, p.y + dy};
    }
    void hold(std::initializer_list<int> keys) {
        for (int vk : keys) kvplatform::set_key_down(vk, true);
    }
    void release_keys() {
        for (int vk : {VK_CONTROL, VK_SHIFT, VK_MENU}) kvplatform::set_key_down(vk, false);
    }
    void left_down(LPoint p, TestWindow* w = nullptr) {
        const KvpMouseRecord r = (w ? w : window)->mouse(p.x, p.y);
        (w ? w : window)->binding.on_left_down(&r);
    }
    void left_up(LPoint p, TestWindow* w = nullptr) {
        const KvpMouseRecord r = (w ? w : window)->mouse(p.x, p.y);
        (w ? w : window)->binding.on_left_up(&r);
    }
    void move(LPoint p) {
        const KvpMouseRecord r = window->mouse(p.x, p.y);
        window->binding.on_mouse_move(&r);
    }
    void right_click(LPoint p) {
        const KvpMouseRecord r = window->mouse(p.x, p.y);
        window->binding.on_right_down(&r);
        window->binding.on_right_up(&r);
    }
    void press(LControl& c, float dx = 3, float dy = 3) {
        left_down(at(c, dx, dy));
        left_up(at(c, dx, dy));
    }

    TestWindow* window = nullptr;
    std::shared_ptr<LLayerPanel> panel;
    kvplatform::time_source previous_clock;
};

}  // namespace kvdevu_test
