/*
 * Stands in for the program's side of a window so that control trees can be driven without the
 * program. The binding's callbacks find their TestWindow through host_widget and append repaint
 * and popup rectangles to its vectors, which tests read afterwards. A root made by make_root is
 * attached to that binding, and probes hung below it turn the notifications they receive into
 * short strings in their own logs. Input starts as a record from mouse(), already tied to the
 * binding. A test clears a log with take() and then compares only what its next action produced.
 */
#pragma once
// Bare control trees for the toolkit's tests: a window binding that records what reaches the
// program, and a probe control that logs its notifications (the recording back end is
// recording_graphics.h).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kv_devu_qt/toolkit/lcontainer.h"
#include "kv_devu_qt/toolkit/lcontrol.h"
#include "kv_devu_qt/toolkit/lcontrol_manager.h"
#include "kv_devu_qt/toolkit/lgraphics.h"
#include "kv_devu_qt/toolkit/lroot_control.h"
#include "plugin_api/kv_devu_api.h"
#include "plugin/kv_devu_qt/recording_graphics.h"

namespace kvdevu_test {

using namespace kvdevu;

// A program window as the plug-in sees it: its binding record with the program's functions,
// recording every repaint request.
struct TestWindow {
    TestWindow() {
        // The callbacks are handed only the binding, so this back pointer is how they reach the
        // recording vectors. It must point at the object itself, which is why copying is deleted:
        // a copied binding would still record into the source window.
        binding.host_widget = this;
        binding.update_rect = [](KvpWindowBinding* b, float x, float y, float w, float h) {
            static_cast<TestWindow*>(b->host_widget)->updates.push_back({x, y, w, h});
        };
        binding.client_to_screen = [](KvpWindowBinding* b, float out[2]) {
            const TestWindow* window = static_cast<TestWindow*>(b->host_widget);
            out[0] = window->screen_origin.x;
            out[1] = window->screen_origin.y;
            return 1;
        };
        // Unlike client_to_screen, which returns 1 with real coordinates, this one zeroes the
        // output and returns 0.
        binding.window_origin = [](KvpWindowBinding*, float out[2]) {
            out[0] = 0;
            out[1] = 0;
            return 0;
        };
        binding.show_popup_at = [](KvpWindowBinding* b, float x, float y, float w, float h) {
            static_cast<TestWindow*>(b->host_widget)->shown_at.push_back({x, y, w, h});
        };
    }
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    // A root of the given kind bound to this window.
    template <class Root = LRootControl>
    std::shared_ptr<Root> make_root(float w, float h) {
        auto root = std::make_shared<Root>(&binding);
        root->set_rect({0, 0, w, h});
        // Only a raw pointer goes to the binding. The returned shared_ptr is the one owner made
        // here, so the caller has to hold it for as long as the binding may use the root.
        set_root_of(&binding, root.get());
        return root;
    }

    KvpMouseRecord mouse(float x, float y) {
        KvpMouseRecord rec{};
        rec.x = x;
        rec.y = y;
        rec.binding = &binding;
        return rec;
    }

    KvpWindowBinding binding{};
    std::vector<LRect> updates;
    std::vector<LRect> shown_at;
    // With this default, the client point (0, 0) is reported as (500, 300) on the screen, so a
    // mix-up of window and screen coordinates shows up in the numbers.
    LPoint screen_origin{500, 300};
};

// Logs its notifications and input, one word each.
class Probe : public LControl {
public:
    explicit Probe(std::string probe_name = "") : name(std::move(probe_name)) {}

    void on_moved(LPoint p) override { log("moved " + num(p.x) + "," + num(p.y)); }
    void on_resized(LSize s) override {
        log("resized " + num(s.width) + "x" + num(s.height));
        // The base handler still runs after the entry is logged; most other overrides here replace
        // the base behaviour outright.
        LControl::on_resized(s);
    }
    void on_left_down(LMouseEvent* e) override { log("left_down " + num(e->x) + "," + num(e->y)); }
    void on_left_up(LMouseEvent* e) override { log("left_up " + num(e->x) + "," + num(e->y)); }
    void on_right_down(LMouseEvent*) override { log("right_down"); }
    void on_right_up(LMouseEvent*) override { log("right_up"); }
    void on_mouse_move(LMouseEvent* e) override {
        log("move " + num(e->x) + "," + num(e->y));
        // The flag is cleared once a drag has begun, so one arming gives one drag however many
        // moves follow. With no manager it stays armed. shared_from_this needs the probe to be
        // owned by a shared_ptr, as add_probe arranges.
        if (start_drag_on_move && LControlManager::instance()) {
            LControlManager::instance()->begin_drag(shared_from_this(), std::string("payload"));
            start_drag_on_move = false;
        }
    }
    void on_mouse_enter() override { log("enter"); }
    void on_mouse_leave() override { log("leave"); }
    void on_wheel(LWheelEvent* e) override {
        log("wheel");
        // Assigned on each wheel event, so a probe that does not take the wheel also writes false
        // over an earlier value.
        e->handled = takes_wheel;
    }
    void on_drag_enter(LDragEvent*) override { log("drag_enter"); }
    void on_drag_leave(LDragEvent*) override { log("drag_leave"); }
    void on_drag_over(LDragEvent* e) override { log("drag_over " + num(e->x) + "," + num(e->y)); }
    void on_drop(LDragEvent* e) override {
        // The cast matches the std::string payload that on_mouse_move starts a drag with; a
        // payload of another type throws std::bad_any_cast.
        log("drop " + std::any_cast<std::string>(e->payload) + " " + num(e->x) + "," + num(e->y));
    }
    void on_key_down(LKeyEvent* e) override { log("key_down " + std::to_string(e->virtual_key)); }
    bool accepts_drop(std::shared_ptr<LControl>, std::any, float, float) override { return accepts; }
    void on_child_added(int index, std::shared_ptr<LControl>) override { log("child_added " + std::to_string(index)); }
    void on_child_removed(std::shared_ptr<LControl>) override { log("child_removed"); }
    void layout(LLayoutContext*) override {
        log("layout");
        // Asks for another layout while one is still running, to exercise re-entry.
        if (request_during_layout) request_layout();
    }
    void on_paint(LGraphics* g) override {
        log("paint");
        g->fill_rect({0, 0, width, height}, {1, 0, 0, 1});
    }
    void create_resources(LGraphics*) override { log("create_resources"); }

    // Shortens a float for the logs. std::to_string gives six decimals, so 12.5 goes from
    // "12.500000" to "12.5", and 40 goes from "40.000000" to "40." and then "40". The point stops
    // the trimming, so zeros of the whole part survive.
    static std::string num(float v) {
        std::string s = std::to_string(v);
        s.erase(s.find_last_not_of('0') + 1);
        if (s.back() == '.') s.pop_back();
        return s;
    }
    void log(const std::string& what) { events.push_back(name.empty() ? what : name + ":" + what); }
    // Events logged since the last call.
    std::vector<std::string> take() {
        // Swapping with an empty vector hands over the entries and leaves the log empty in one
        // step.
        std::vector<std::string> out;
        out.swap(events);
        return out;
    }

    std::string name;
    std::vector<std::string> events;
    bool accepts = false;
    bool takes_wheel = false;
    bool start_drag_on_move = false;
    bool request_during_layout = false;
};

inline std::shared_ptr<Probe> add_probe(const std::shared_ptr<LControl>& parent, LRect r, std::string name = "") {
    auto probe = std::make_shared<Probe>(std::move(name));
    parent->add_child(probe);
    probe->set_rect(r);
    // Attaching and sizing the probe may already have logged entries; they are dropped here so a
    // test starts from an empty log. Only the new probe's log is cleared, not that of a parent
    // that is itself a Probe.
    probe->take();
    return probe;
}

}  // namespace kvdevu_test
