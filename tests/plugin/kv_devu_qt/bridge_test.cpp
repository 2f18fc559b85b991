// The library's side of the interface block: its exports and entry points, the panel registry,
// the roots it makes for the program's windows, the window callbacks and the listener fan-out.
#include <dlfcn.h>

#include <cstring>

#include "kv_devu_qt/panels/kv1_listener.h"
#include "kv_devu_qt/panels/kv_plugin.h"
#include "kv_devu_qt/toolkit/idle_handler.h"
#include "platform/test_hooks.h"
#include "plugin/kv_devu_qt/test_host.h"

namespace kvdevu_test {
namespace {

// Logs every notification it gets, as "name:operation arguments".
class Recorder : public kvdevu::KV1Listener {
public:
    // The tests never register a Recorder by hand; they rely on its construction being enough to
    // receive notifications and on its destruction to end them. The log is borrowed, so it has to
    // be declared before the recorder and outlive it.
    Recorder(std::string n, std::vector<std::string>* out) : name(std::move(n)), log(out) {}

    void on_refresh() override { note("refresh"); }
    void on_color_changed(int slot) override { note("color " + std::to_string(slot)); }
    void on_brush_param_changed(int id) override { note("brush " + std::to_string(id)); }
    void on_picture_changed(int id) override { note("picture " + std::to_string(id)); }
    void on_mask_preview_updated(int id) override { note("mask_preview " + std::to_string(id)); }
    // The seven flags become one run of digits after the layer id, in the order they are read
    // here. For layer 4, "4 1000000" means only name is set and "4 0010000" only clipping.
    // Reordering the fields would break the expected strings in the fan-out test.
    void on_layer_property_changed(const kvdevu::KvLayerPropertyChange& c) override {
        note("property " + std::to_string(c.layer_id) + " " + std::to_string(c.name) + std::to_string(c.visible) +
             std::to_string(c.clipping) + std::to_string(c.opacity) + std::to_string(c.blend) +
             std::to_string(c.protect_alpha) + std::to_string(c.folder_open));
    }
    // The note is written before the hook runs, so this listener's own entry is already in the log
    // when the hook creates or destroys another listener.
    void on_app_state_changed(int type) override {
        note("app " + std::to_string(type));
        if (on_app) on_app();
    }

    void note(const std::string& what) { log->push_back(name + ":" + what); }

    std::string name;
    // Not owned. Several recorders share one log, which makes the order of calls between listeners
    // visible as well as the calls themselves.
    std::vector<std::string>* log;
    // Empty unless a test sets it; it lets a test change the set of listeners in the middle of a
    // broadcast.
    std::function<void()> on_app;
};

// Swapping leaves the log empty, so each check sees only what was recorded since the previous one.
std::vector<std::string> take(std::vector<std::string>& log) {
    std::vector<std::string> out;
    out.swap(log);
    return out;
}

// ---- The built library ------------------------------------------------------------------------

TEST(BuiltPluginTest, ItDescribesItsThreePanelsAndMakesRootsForTheProgramsWindows) {
    static PluginHarness harness;  // loaded once, as the program loads it
    ASSERT_NE(harness.handle, nullptr) << dlerror();
    EXPECT_EQ(harness.version(), 1);
    TestHost host;
    // Emptied before init so that a banner found afterwards can only come from this call.
    kvplatform::clear_trace_buffer();
    harness.init(host);
    EXPECT_NE(kvplatform::trace_buffer().find("//" + std::string(51, '=') + "kv_devu_qt" + std::string(85, '=') + "\n"),
              std::string::npos);
    KvDevuEntry& e = host.entries();
    // Reads the entry block as a plain array of pointers, so a failure names the slot. It relies
    // on the first 22 members being pointer-sized and packed from the start; a slot added later is
    // not checked until the bound is raised.
    for (int slot = 0; slot < 22; ++slot) EXPECT_NE(reinterpret_cast<void**>(&e)[slot], nullptr) << slot;
    EXPECT_EQ(e.panel_count(), 3);

    KvDevuPanelDesc desc{};
    ASSERT_EQ(e.get_panel_info(0, &desc), 1);
    EXPECT_STREQ(desc.id, "layer_mask");
    EXPECT_STREQ(desc.title_en, "layer mask+");
    // The plus sign can follow the last escape directly because it is not a hex digit. A digit or
    // a letter from A to F there would be swallowed by the escape, and the literal would have to
    // be split.
    EXPECT_STREQ(desc.title_local, "\xDA\xB2\xD4\xB0\xCF\xBD\xB8+");  // "ﾚｲﾔｰﾏｽｸ+"
    EXPECT_EQ(desc.dock_areas, 3);
    EXPECT_EQ(desc.takes_focus, 0);
    const char* ids[] = {"layer_mask", "layer", "color"};
    const char* titles[] = {"layer mask+", "layer+", "color+"};
    for (int i = 1; i < 3; ++i) {
        ASSERT_EQ(e.get_panel_info(i, &desc), 1);
        EXPECT_STREQ(desc.id, ids[i]);
        EXPECT_STREQ(desc.title_en, titles[i]);
    }
    // One past the last panel and one below the first. Both must be refused with 0, and the 0x5A
    // fill makes a partial write to the caller's record show up in the comparison.
    for (int index : {3, -1}) {
        KvDevuPanelDesc untouched;
        std::memset(&untouched, 0x5A, sizeof untouched);
        KvDevuPanelDesc before = untouched;
        EXPECT_EQ(e.get_panel_info(index, &untouched), 0);
        EXPECT_EQ(std::memcmp(&untouched, &before, sizeof before), 0) << index;
    }

    kvplatform::clear_trace_buffer();
    // No panel has index 7. The window still gets a root, and the trace must hold exactly one
    // error line, which is why the buffer is cleared just before.
    TestWindow* odd = host.open_window(7);
    EXPECT_EQ(kvplatform::trace_buffer(), "error create_control\n");
    EXPECT_NE(odd->binding.root_control, nullptr);
    TestWindow* popup = host.open_window(-2);
    EXPECT_NE(popup->binding.root_control, nullptr);
    EXPECT_NE(host.open_window(2)->binding.root_control, nullptr);
}

// ---- Registry and roots -----------------------------------------------------------------------

using BridgeTest = PluginTest;

// The three built-in panels take indexes 0 to 2, so the one registered here is read back at 3. The
// record is filled with 0x5A, so the comparison also depends on a terminator being written after
// the 511 kept bytes.
TEST_F(BridgeTest, ALongTitleArrivesCutTo511Bytes) {
    auto info = std::make_shared<kvdevu::PanelInfo>();
    info->id = "long";
    info->title_en = std::string(600, 'x');
    info->title_local = std::string(600, 'y');
    kvdevu::KVPlugin::instance()->register_panel(info);
    KvDevuPanelDesc desc;
    std::memset(&desc, 0x5A, sizeof desc);
    ASSERT_EQ(host.entries().get_panel_info(3, &desc), 1);
    EXPECT_EQ(std::string(desc.title_en), std::string(511, 'x'));
    EXPECT_EQ(std::string(desc.title_local), std::string(511, 'y'));
}

TEST_F(BridgeTest, EachWindowGetsItsOwnRoot) {
    TestWindow* a = open_panel(2);
    TestWindow* b = open_panel(2);
    ASSERT_EQ(host.root(a)->child_count(), 1);
    ASSERT_EQ(host.root(b)->child_count(), 1);
    // Both windows show the same panel index, yet the controls must be different objects, or
    // closing one window would affect the other.
    EXPECT_NE(host.root(a)->children()[0], host.root(b)->children()[0]);
    EXPECT_EQ(host.root(a)->children()[0]->dock, 5);
    EXPECT_EQ(kvdevu::KVPlugin::instance()->roots.size(), 2u);

    kvplatform::clear_trace_buffer();
    TestWindow* odd = open_panel(7);
    EXPECT_EQ(kvplatform::trace_buffer(), "error create_control\n");
    // An unknown index gives a root with no panel inside it, unlike a failing factory, which gives
    // no root at all.
    EXPECT_EQ(host.root(odd)->child_count(), 0);
    paint(odd);
    ASSERT_FALSE(recording(odd).calls.empty());
    EXPECT_EQ(recording(odd).calls[0].color, (LColor{0.7f, 0.7f, 0.7f, 1}));  // the empty grey window

    TestWindow* popup = host.open_window(-2);
    auto& pool = kvdevu::KVPlugin::instance()->popup_manager.pool;
    ASSERT_EQ(pool.size(), 1u);
    // The root of a popup window is the very object held in the pool, not a second one made beside
    // it.
    EXPECT_EQ(pool[0].get(), host.root(popup));
}

TEST_F(BridgeTest, AFactoryThatFailsLeavesTheWindowWithoutRoot) {
    // A default PanelInfo has nothing to build a panel with. It is registered after the three
    // built-in ones, so the window below asks for index 3.
    kvdevu::KVPlugin::instance()->register_panel(std::make_shared<kvdevu::PanelInfo>());  // empty factory
    TestWindow* w = host.open_window(3);
    EXPECT_EQ(w->binding.root_control, nullptr);
    const KvpKeyRecord key{0, 65, &w->binding};
    w->binding.on_key_down(&key);  // a window without a root ignores keys
    // Mode 1 is the paint that would create graphics for a window with a root; here it must pass
    // without touching the null root.
    KvpPaintRecord rec{};
    rec.binding = &w->binding;
    rec.mode = 1;
    w->binding.on_paint(&rec);
    EXPECT_TRUE(kvdevu::KVPlugin::instance()->roots.empty());
}

TEST_F(BridgeTest, TheFirstNativePaintMakesTheGraphicsAndAResizeBeforeItOnlySizesTheRoot) {
    TestWindow* w = host.open_window(0, 150, 90);
    LRootControl* root = host.root(w);
    EXPECT_EQ(root->width, 150);
    EXPECT_EQ(root->height, 90);
    EXPECT_EQ(root->graphics, nullptr);
    KvpPaintRecord rec{};
    rec.binding = &w->binding;
    rec.mode = 0;  // painter mode: the library cannot draw that way
    w->binding.on_paint(&rec);
    EXPECT_EQ(root->graphics, nullptr);
    rec.mode = 1;
    w->binding.on_paint(&rec);
    ASSERT_NE(root->graphics, nullptr);
    EXPECT_NE(root->graphics->back_end, nullptr);
    // Later resizes reach the back end.
    auto back = std::make_shared<RecordingGraphics>();
    // The real graphics are replaced by a recording back end so the resize can be observed. The
    // test keeps its own shared pointer to read the recorded size afterwards.
    root->graphics = std::make_shared<LGraphics>(back);
    w->binding.on_resize(&w->binding, 120, 80);
    EXPECT_EQ(back->resized, (LSize{120, 80}));
    // A resize also asks the program to repaint the whole new area, not just the strip that
    // changed.
    EXPECT_EQ(w->updates.back(), (LRect{0, 0, 120, 80}));
}

// ---- Entry points and the fan-out ---------------------------------------------------------

TEST_F(BridgeTest, NotificationsReachListenersAsTheirOperations) {
    std::vector<std::string> log;
    // Construction order sets the order of delivery, so A comes before B in each expected list.
    Recorder a("A", &log), b("B", &log);
    KvDevuEntry& e = host.entries();
    // The folder lives in picture 3, and the folder notification is expected to report that
    // picture rather than the layer id it was given.
    const int folder = host.add_layer(3, "folder", 1);
    struct Case {
        std::function<void()> call;
        std::vector<std::string> expected;
    };
    // For slot 0 both listeners hear the color change before either hears the refresh: the library
    // finishes one fan-out before starting the next. An empty list means the call must reach no
    // listener.
    const Case cases[] = {
        {[&] { e.on_color_state_changed(7); }, {}},
        {[&] { e.on_color_state_changed(0); }, {"A:refresh", "B:refresh"}},
        {[&] { e.on_color_state_changed(1); }, {"A:refresh", "B:refresh"}},  // the default of the slot switch
        {[&] { e.on_color_changed(0); }, {"A:color 0", "B:color 0", "A:refresh", "B:refresh"}},
        {[&] { e.on_color_changed(1); }, {"A:color 1", "B:color 1"}},
        {[&] { e.on_brush_param_changed(&log, 12); }, {"A:brush 12", "B:brush 12"}},
        {[&] { e.on_layer_property_changed(4, 16); }, {"A:property 4 1000000", "B:property 4 1000000"}},
        {[&] { e.on_layer_property_changed(4, 128); }, {"A:property 4 0000000", "B:property 4 0000000"}},
        {[&] { e.on_layer_property_changed(4, 8); }, {"A:property 4 0010000", "B:property 4 0010000"}},
        {[&] { e.on_layer_moved(5); }, {"A:picture 5", "B:picture 5"}},
        {[&] { e.on_folder_state_changed(folder); }, {"A:picture 3", "B:picture 3"}},
        {[&] { e.on_preview_updated(9, 1); }, {"A:mask_preview 9", "B:mask_preview 9"}},
        {[&] { e.on_preview_updated(9, 5); }, {}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        cases[i].call();
        EXPECT_EQ(take(log), cases[i].expected) << "case " << i;
    }
    // Without the host operation that maps a layer to its picture, the listeners still get the
    // notification, with -1 as the picture.
    host.block.host_op_table.get_layer_picture = nullptr;
    e.on_folder_state_changed(folder);
    EXPECT_EQ(take(log), (std::vector<std::string>{"A:picture -1", "B:picture -1"}));
}

TEST_F(BridgeTest, AListenerMadeDuringABroadcastHearsTheNextOne) {
    std::vector<std::string> log;
    Recorder a("A", &log);
    std::unique_ptr<Recorder> late;
    a.on_app = [&] {
        // The hook runs on each broadcast, so the check keeps the second one from replacing the
        // listener made during the first.
        if (!late) late = std::make_unique<Recorder>("late", &log);
    };
    host.entries().on_app_state_changed(3);
    EXPECT_EQ(take(log), (std::vector<std::string>{"A:app 3"}));
    host.entries().on_app_state_changed(4);
    EXPECT_EQ(take(log), (std::vector<std::string>{"A:app 4", "late:app 4"}));
}

TEST_F(BridgeTest, AListenerDestroyedDuringABroadcastIsNotCalled) {
    std::vector<std::string> log;
    Recorder a("A", &log);
    auto b = std::make_unique<Recorder>("B", &log);
    // B is still waiting for its turn when A destroys it, so the fan-out must notice the removal
    // before calling on. Walking a plain copy of the pointers would reach a dead object.
    a.on_app = [&] { b.reset(); };
    host.entries().on_app_state_changed(4);
    EXPECT_EQ(take(log), (std::vector<std::string>{"A:app 4"}));
    EXPECT_EQ(kvdevu::KVPlugin::instance()->listeners.size(), 1u);
}

TEST_F(BridgeTest, AThrowingIdleHandlerEndsTheTickAndTheRestRunAtTheNext) {
    struct Handler : kvdevu::IdleHandler {
        void on_idle(const kvdevu::LIdleEvent*) override {
            ++ticks;
            if (throws) {
                // Cleared before the throw, so the handler fails once and the next tick can get
                // past it.
                throws = false;
                throw std::runtime_error("idle");
            }
        }
        int ticks = 0;
        bool throws = false;
    };
    Handler first, second;
    first.throws = true;
    // The exception must not escape into the test. It stops the tick at the first handler, so the
    // second has not run yet; the next tick starts from the first again, giving counts of 2 and 1.
    idle_tick();
    EXPECT_EQ(first.ticks, 1);
    EXPECT_EQ(second.ticks, 0);
    idle_tick();
    EXPECT_EQ(first.ticks, 2);
    EXPECT_EQ(second.ticks, 1);
}

// ---- Windows the program destroys -------------------------------------------------------------

TEST_F(BridgeTest, ADestroyedWindowIsReachedNoMore) {
    TestWindow* w = open_panel(2);
    TestWindow* popup = host.open_window(-2);
    // Static because the callback is a plain function pointer, and a lambda converts to one only
    // if it captures nothing. The value survives between runs of the test, hence the explicit
    // reset.
    static int updates = 0;
    updates = 0;
    for (TestWindow* window : {w, popup})
        window->binding.update_rect = [](KvpWindowBinding*, float, float, float, float) { ++updates; };
    kvdevu::KVPlugin& plugin = *kvdevu::KVPlugin::instance();
    ASSERT_GT(plugin.listeners.size(), 0u);
    host.set_rgb(0, 1, 2, 3);
    // Proves that a color change does reach the replaced callbacks while the windows live;
    // otherwise the zero expected at the end would show nothing.
    ASSERT_GT(updates, 0);
    // The destroy callbacks have to run while the bindings still exist, since each binding is part
    // of its window record and goes away when the windows are cleared below.
    w->binding.on_window_destroyed(&w->binding);
    popup->binding.on_window_destroyed(&popup->binding);
    EXPECT_EQ(w->binding.root_control, nullptr);
    EXPECT_TRUE(plugin.roots.empty());
    EXPECT_TRUE(plugin.popup_manager.pool.empty());
    EXPECT_TRUE(plugin.listeners.empty());
    EXPECT_TRUE(plugin.control_manager.idle_handlers.empty());
    // The program frees the records with the windows; nothing may reach them afterwards.
    host.windows.clear();
    updates = 0;
    // The color change, the state change and the idle tick each take a route that could lead back
    // to a destroyed window, through the listeners or the idle handlers.
    host.set_rgb(0, 10, 20, 30);
    host.entries().on_color_state_changed(0);
    idle_tick();
    EXPECT_EQ(updates, 0);
}

}  // namespace
}  // namespace kvdevu_test
