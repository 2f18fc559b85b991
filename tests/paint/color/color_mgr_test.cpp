// The colour manager: the integer conversions, every store with the notifications it sends (to
// the listeners and the plug-ins, in order), the grey rules, the link, the active index, the
// transparent mode and the mask grey, the free functions with and without a manager, and the
// engine's colours read through it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "paint/color/color_mgr.h"
#include "paint/seams/color_services.h"
#include "paint/seams/paint_modes.h"
#include "paint/seams/plugin_color_notify.h"
#include "paint/seams/stroke_options.h"

namespace {

using namespace paint;

// Turning colours into text lets a failed check print the numbers, and lets the Recorder log
// compare as plain strings.
std::string text(Rgb c) { return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b); }
std::string text(Hsv c) {
    return std::to_string(c.hue) + "," + std::to_string(c.saturation) + "," + std::to_string(c.value);
}

TEST(ColorConversionTest, WorkedExamples) {
    struct {
        Hsv hsv;
        // All divisions truncate. Hue 30 is half way through its sixth of the circle, so green is
        // 255 x 30 / 60 = 127.5 and becomes 127. Hue 359 leaves 255 / 60 = 4 of blue. With
        // saturation 0 the hue has no influence and all channels equal the value.
        const char* rgb;
    } to_rgb[] = {{{30, 255, 255}, "255,127,0"}, {{359, 255, 255}, "255,0,4"}, {{200, 128, 200}, "99,166,200"},
                  {{60, 100, 50}, "50,50,30"},   {{77, 0, 9}, "9,9,9"}};
    for (const auto& c : to_rgb) EXPECT_EQ(text(hsv_to_rgb(c.hsv)), c.rgb) << text(c.hsv);
    struct {
        Rgb rgb;
        // For 10,20,30 blue is the largest and the spread is 20: the hue is 240 + 60 x (10 - 20) /
        // 20 = 210, the saturation 255 x 20 / 30 = 170 and the value 30. For 255,0,1 the hue of
        // about -0.2 truncates to 0 and does not wrap to 359.
        const char* hsv;
    } to_hsv[] = {{{255, 128, 0}, "30,255,255"},
                  {{255, 255, 0}, "60,255,255"},
                  {{255, 0, 1}, "0,255,255"},
                  {{10, 20, 30}, "210,170,30"},
                  {{7, 7, 7}, "0,0,7"}};
    for (const auto& c : to_hsv) EXPECT_EQ(text(rgb_to_hsv(c.rgb)), c.hsv) << text(c.rgb);
    // The round trip is not exact: 128 comes back as 127, so a stored RGB must not be recomputed
    // from its HSV.
    EXPECT_EQ(text(hsv_to_rgb(rgb_to_hsv(Rgb{255, 128, 0}))), "255,127,0");
    // The approximate conversion rounds differently from the exact one: 128 against 127 here, and
    // 49 against 50 in the next case. The two are not interchangeable where results are compared.
    EXPECT_EQ(text(hsv_to_rgb_approx(Hsv{30, 255, 255})), "255,128,0");
    EXPECT_EQ(text(hsv_to_rgb_approx(Hsv{60, 100, 50})), "49,50,30");
    EXPECT_EQ(text(hsv_to_rgb_approx(Hsv{300, 0, 77})), "77,77,77");
    EXPECT_EQ(rgb_luminance(Rgb{255, 255, 255}), 255);
    // Red weighs about 0.299, and 0.299 x 255 = 76.2 truncates to 76.
    EXPECT_EQ(rgb_luminance(Rgb{255, 0, 0}), 76);
    // Both directions wrap: -30 + 360 = 330, and 720 is two full turns.
    EXPECT_EQ(wrap_hue(-30), 330);
    EXPECT_EQ(wrap_hue(400), 40);
    EXPECT_EQ(wrap_hue(720), 0);
}

// Every notification, listeners and plug-ins alike, in the order they arrive.
class Recorder : public ColorListener {
public:
    // Hooks the global plug-in sink with closures that hold this, so only one Recorder can listen
    // to the plug-in side at a time.
    Recorder() {
        plugin_color_listener().color_changed = [this](int slot) { log.push_back("plugin color " + std::to_string(slot)); };
        plugin_color_listener().color_state = [this](int kind) { log.push_back("plugin state " + std::to_string(kind)); };
    }
    // Puts an empty sink back, since the closures would otherwise point to a destroyed object.
    ~Recorder() { plugin_color_listener() = plugin_color_sink{}; }
    void on_color(Color c, int slot) override { log.push_back("color " + std::to_string(slot) + " " + text(c.rgb)); }
    void on_color_ref(const Color& c, int slot) override {
        log.push_back("active " + std::to_string(slot) + " " + text(c.rgb));
    }
    void on_transparent_mode() override { log.push_back("transparent"); }
    void on_mask_color() override { log.push_back("mask"); }
    // Returns the log and empties it in one step, so each check sees only what has arrived since
    // the previous one.
    std::vector<std::string> take() { return std::exchange(log, {}); }
    std::vector<std::string> log;
};

class ColorMgrTest : public testing::Test {
protected:
    // The manager's constructor ran before this listener was added, so its notification shows up
    // on the plug-in side only. Checking it also empties the log for the test.
    void SetUp() override {
        set_color_mgr(&mgr);
        mgr.add_listener(&recorder);
        EXPECT_EQ(recorder.take(), (Log{"plugin color 1"}));   // the constructor's rebuild_ramp (1)
    }
    // Clears the global pointer before the fixture's manager is destroyed. The fallback tests
    // below rely on finding none.
    void TearDown() override { set_color_mgr(nullptr); }
    using Log = std::vector<std::string>;

    // The order of these two members matters: the recorder must exist before the manager, whose
    // constructor already notifies, and it is destroyed after it.
    Recorder recorder;
    ColorMgr mgr;
};

TEST_F(ColorMgrTest, StartsBlackOnWhiteWithTheRampBuilt) {
    EXPECT_EQ(text(mgr.get_select_rgb()), "0,0,0");
    EXPECT_EQ(text(mgr.get_back_rgb()), "255,255,255");
    EXPECT_EQ(mgr.index, 0);
    EXPECT_EQ(mgr.mask_grey, 255);
    // Entries are in 1/256 steps, so 255 is stored as 255 x 256 = 65280. Entry 0 is the back
    // colour and entry 256 the active one, which makes 257 steps and not 256.
    EXPECT_EQ(mgr.ramp[0][0], 65280);   // the back colour
    EXPECT_EQ(mgr.ramp[255][0], 255);   // (1 · 65280) / 256
    EXPECT_EQ(mgr.ramp[256][0], 0);
    // Compares addresses: the free function hands out the manager's own table, not a copy.
    EXPECT_EQ(color_ramp(), mgr.ramp);
}

TEST_F(ColorMgrTest, EachStoreNotifiesInOrderAndEndsTheTransparentMode) {
    mgr.set_transparent(true);
    EXPECT_EQ(recorder.take(), (Log{"transparent", "plugin state 2"}));
    // Setting the mode it already has sends nothing.
    mgr.set_transparent(true);
    EXPECT_TRUE(recorder.take().empty());
    // The colour goes out first, to the listener and then to the plug-in, and only afterwards is
    // the mode switched off and reported. The next store finds the mode off and reports its colour
    // alone.
    mgr.set_select_rgb(Rgb{255, 128, 0});
    EXPECT_EQ(recorder.take(), (Log{"color 0 255,128,0", "plugin color 0", "transparent", "plugin state 2"}));
    EXPECT_EQ(text(mgr.get_select_hsv()), "30,255,255");
    mgr.set_back_hsv(Hsv{240, 255, 255});
    EXPECT_EQ(recorder.take(), (Log{"color 1 0,0,255", "plugin color 1"}));
    // The ramp runs from the back to the active slot.
    EXPECT_EQ(mgr.ramp[0][2], 65280);
    // Half way between the back colour's red of 0 and the active colour's 255: 128 x 65280 / 256 =
    // 32640.
    EXPECT_EQ(mgr.ramp[128][0], 128 * 65280 / 256);
    mgr.set_slot_hsv(1, Hsv{120, 255, 255});
    EXPECT_EQ(recorder.take(), (Log{"color 1 0,255,0", "plugin color 1"}));
    mgr.set_layer_mask_color(40);
    EXPECT_EQ(recorder.take(), (Log{"mask", "plugin state 3"}));
}

TEST_F(ColorMgrTest, GreyRules) {
    mgr.set_back_hsv(Hsv{240, 255, 255});
    // Grey has no hue of its own, so the back colour keeps its earlier 240 and only saturation and
    // value change.
    set_back_color_rgb(Rgb{128, 128, 128});
    EXPECT_EQ(text(mgr.get_back_hsv()), "240,0,128");
    EXPECT_EQ(text(mgr.get_back_rgb()), "128,128,128");
    mgr.set_select_hsv(Hsv{100, 50, 50});
    // The active colour behaves differently when set from RGB: a grey resets its hue to 0 and does
    // not keep 100.
    mgr.set_select_rgb(Rgb{128, 128, 128});
    EXPECT_EQ(text(mgr.get_select_hsv()), "0,0,128");
    mgr.set_select_hsv(Hsv{100, 50, 50});
    // Given as a full Color with saturation 0, the hue of 300 is ignored and the earlier 100
    // stays. The back colour below has a saturation, so its own hue of 210 is taken.
    mgr.set_select_color(Color{Rgb{9, 9, 9}, Hsv{300, 0, 9}});
    EXPECT_EQ(mgr.get_select_hsv().hue, 100);
    mgr.set_back_color(Color{Rgb{1, 2, 3}, Hsv{210, 170, 3}});
    EXPECT_EQ(mgr.get_back_hsv().hue, 210);
}

TEST_F(ColorMgrTest, TheLinkMovesTheBackColourBeforeTheActiveOneIsTold) {
    mgr.set_select_hsv(Hsv{100, 200, 200});
    mgr.set_back_hsv(Hsv{60, 150, 100});
    mgr.set_link(true);
    // The distances are active minus back: 100 - 60, 200 - 150 and 200 - 100.
    EXPECT_EQ(mgr.delta_h, 40);
    EXPECT_EQ(mgr.delta_s, 50);
    EXPECT_EQ(mgr.delta_v, 100);
    recorder.take();
    mgr.set_select_hsv(Hsv{20, 30, 250});
    // The back colour is the new active one minus the distances. Hue 20 - 40 wraps to 340,
    // saturation 30 - 50 stops at 0, and value 250 - 100 gives 150.
    EXPECT_EQ(text(mgr.get_back_hsv()), "340,0,150");
    const Log log = recorder.take();
    // Each of the two stores sends a listener and a plug-in entry, so the back colour takes places
    // 0 and 1 and the active one 2 and 3.
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0].substr(0, 7), "color 1");
    EXPECT_EQ(log[2].substr(0, 7), "color 0");
    // No link towards the active colour, and none when only the hue follows.
    mgr.set_back_hsv(Hsv{0, 0, 0});
    EXPECT_EQ(text(mgr.get_select_hsv()), "20,30,250");
    mgr.link_sat = mgr.link_val = false;
    mgr.set_select_hsv(Hsv{350, 30, 250});
    // 350 - 40 = 310: storing the back colour by hand did not renew the distance of 40 taken when
    // the link was set. Saturation and value keep the zeros stored above.
    EXPECT_EQ(text(mgr.get_back_hsv()), "310,0,0");
}

TEST_F(ColorMgrTest, SetIndexSwapAndReset) {
    // Selecting the slot that is already active still notifies, unlike a repeated set_transparent.
    mgr.set_index(0);
    EXPECT_EQ(recorder.take(), (Log{"active 0 0,0,0", "plugin state 1"}));
    // Indices other than the two slots are ignored without any notification.
    mgr.set_index(5);
    mgr.set_index(-1);
    EXPECT_TRUE(recorder.take().empty());
    EXPECT_EQ(mgr.index, 0);

    mgr.set_select_hsv(Hsv{100, 200, 200});
    mgr.set_back_hsv(Hsv{60, 150, 100});
    mgr.set_link(true);
    const uint16_t ramp0 = mgr.ramp[0][1];
    // Nothing moves between the slots, only the active index changes. The distances are taken
    // again from the new active side, 60 - 100 = -40, and swapping back restores 40.
    swap_colors();
    EXPECT_EQ(mgr.index, 1);
    EXPECT_EQ(mgr.delta_h, -40);
    EXPECT_EQ(mgr.ramp[0][1], ramp0);   // not rebuilt by the switch
    EXPECT_EQ(text(get_select_color_hsv()), "60,150,100");
    swap_colors();
    EXPECT_EQ(mgr.index, 0);
    EXPECT_EQ(mgr.delta_h, 40);
    EXPECT_EQ(text(get_select_color_hsv()), "100,200,200");

    mgr.set_link(false);
    reset_colors();
    EXPECT_EQ(mgr.index, 0);
    // get_rgb takes a slot number and does not depend on which slot is active.
    EXPECT_EQ(text(mgr.get_rgb(0)), "0,0,0");
    EXPECT_EQ(text(mgr.get_rgb(1)), "255,255,255");
}

TEST_F(ColorMgrTest, TheMaskGreyAtItsOwnValueStillEndsTheTransparentMode) {
    mgr.set_transparent(true);
    recorder.take();
    // The mask grey is already 255, so there is no mask entry in the log, but the store still
    // counts as a choice of colour and ends the mode.
    mgr.set_layer_mask_color(255);
    EXPECT_EQ(recorder.take(), (Log{"transparent", "plugin state 2"}));
    EXPECT_FALSE(mgr.transparent);
}

TEST_F(ColorMgrTest, TheEngineReadsAndStoresThroughTheManager) {
    // The engine's setters reach the active slot of the manager that the fixture registered.
    set_selected_color(Rgb{10, 20, 30});
    EXPECT_EQ(text(mgr.get_select_rgb()), "10,20,30");
    set_back_color(Rgb{50, 50, 50});
    EXPECT_EQ(text(back_color()), "50,50,50");
    set_transparent_color(true);
    EXPECT_TRUE(mgr.transparent);
    EXPECT_TRUE(is_transparent_color());
    set_layer_mask_color(7);
    EXPECT_EQ(get_layer_mask_color(), 7);
    // Storing a mask grey through the free function ends the transparent mode just as the direct
    // call does.
    EXPECT_FALSE(is_transparent_color());
    {
        // A replayed stroke's colour leaves the manager alone.
        selected_color_override replay(Rgb{1, 2, 3});
        // The override lasts for its scope only; the manager's colour shows again once it is gone.
        EXPECT_EQ(text(selected_color()), "1,2,3");
    }
    EXPECT_EQ(text(selected_color()), "10,20,30");
    recorder.take();
}

TEST(ColorMgrFallbackTest, WithoutAManager) {
    ASSERT_EQ(get_color_mgr(), nullptr);
    // The fallbacks are fixed: a white mask and black colours. The back colour is black here too,
    // although a new manager starts it white.
    EXPECT_EQ(get_layer_mask_color(), 255);
    EXPECT_EQ(text(get_select_color_rgb()), "0,0,0");
    EXPECT_EQ(text(get_select_color_hsv()), "0,0,0");
    EXPECT_EQ(text(get_back_color_hsv()), "0,0,0");
    EXPECT_FALSE(is_transparent_color());
    // Without a manager the setters, the swap and the reset do nothing, and the value read
    // afterwards is still the fallback.
    set_select_color_rgb(Rgb{1, 1, 1});
    set_back_color_hsv(Hsv{1, 1, 1});
    swap_colors();
    reset_colors();
    EXPECT_EQ(text(get_select_color_rgb()), "0,0,0");
    QColorListener alone;   // registers nowhere, and leaves nowhere
}

TEST(ColorMgrFallbackTest, QColorListenerRegistersForItsLifetime) {
    ColorMgr mgr;
    // The manager has to be registered before the listener is created, because the listener's
    // constructor looks it up.
    set_color_mgr(&mgr);
    {
        QColorListener listener;
        EXPECT_EQ(mgr.listeners.size(), 1);
    }
    EXPECT_EQ(mgr.listeners.size(), 0);
    // The manager is a local object, so the global pointer must be cleared before it goes out of
    // scope.
    set_color_mgr(nullptr);
}

}  // namespace
