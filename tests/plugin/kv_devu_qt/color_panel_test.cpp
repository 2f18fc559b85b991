// The colour+ panel over the test program: swatches, the HSV control and the component sliders
// follow and edit the program's colours; the panel scales with its setting.
#include "kv_devu_qt/panels/kv_plugin.h"
#include "kv_devu_qt/toolkit/host_tables.h"
#include "platform/win32_qt.h"
#include "plugin/kv_devu_qt/frame_widget.h"
#include "kv_devu_qt/panels/lcolor_panel.h"
#include "kv_devu_qt/toolkit/lhsv.h"
#include "plugin/kv_devu_qt/test_host.h"

namespace kvdevu_test {
namespace {

using kvdevu::LColorPanel;

// The tests set the program's colours through host, open the panel and then compare its controls
// with the recorded drawing or with the calls the host logged.
struct ColorPanelTest : PluginTest {
    // The colour panel in a 300 x 600 window, laid out by a first paint.
    LColorPanel& open() {
        window = open_panel(2, 300, 600);
        paint(window);
        // The panel is the root's first child. The reference stays usable because the root keeps
        // the panel alive.
        return *std::static_pointer_cast<LColorPanel>(host.root(window)->children()[0]);
    }
    // The colour of the fills that cover the control's whole rectangle, in painting order.
    std::vector<LColor> fills_of(const std::shared_ptr<LControl>& c) {
        // Reads the last recorded frame and does not paint, so a test must call paint after a
        // change before it asks. The rectangle must match exactly, so smaller fills inside the
        // control are left out.
        const LPoint p = c->position_in_root();
        std::vector<LColor> out;
        for (const auto& call : recording(window).calls)
            if (call.op == RecordingGraphics::Op::fill_rect && call.rect == LRect{p.x, p.y, c->width, c->height})
                out.push_back(call.color);
        return out;
    }
    // Paints first, so it reflects the program's state at the time of the call. The first outline
    // that matches the control's rectangle decides; with no such outline the answer is false.
    bool framed_red(const std::shared_ptr<LControl>& c) {
        paint(window);
        const LPoint p = c->position_in_root();
        for (const auto& call : recording(window).calls)
            if (call.op == RecordingGraphics::Op::draw_rect && call.rect == LRect{p.x, p.y, c->width, c->height})
                return call.color == LColor{1, 0, 0, 1};
        return false;
    }
    TestWindow* window = nullptr;
};

// The host keeps bytes and the back end records floats. Exact comparison works when both sides
// divide by 255 in the same way, so 200 becomes 200 / 255.0f here too.
LColor color_of(int r, int g, int b) { return {r / 255.0f, g / 255.0f, b / 255.0f, 1}; }

TEST_F(ColorPanelTest, TheSwatchesShowTheSlotsWithTheActiveOneOnTop) {
    // One component is changed in each slot. The others keep the host's initial values, 0 in slot
    // 0 and 255 in slot 1, hence (200, 0, 0) and (255, 255, 100) below.
    host.rgb[0][0] = 200;
    host.rgb[1][2] = 100;
    host.active_slot = 1;
    LColorPanel& panel = open();
    auto& sw = *panel.swatches;
    EXPECT_EQ(fills_of(sw.foreground_swatch), std::vector<LColor>{color_of(200, 0, 0)});
    EXPECT_EQ(fills_of(sw.background_swatch), std::vector<LColor>{color_of(255, 255, 100)});
    // The background was active at creation: it lies later, over the foreground.
    const auto on_top = [&] {
        // Gives the slot number of the upper swatch. Children are painted in list order, so the
        // one with the later position covers the other.
        const auto list = sw.children();
        const auto fg = std::find(list.begin(), list.end(), sw.foreground_swatch);
        const auto bg = std::find(list.begin(), list.end(), sw.background_swatch);
        return fg > bg ? 0 : 1;
    };
    EXPECT_EQ(on_top(), 1);
    EXPECT_EQ(sw.children()[2], sw.transparent_swatch);
    host.set_active_slot(0);
    EXPECT_EQ(on_top(), 0);
    host.set_active_slot(1);
    EXPECT_EQ(on_top(), 1);
    // A colour change repaints the swatch.
    window->updates.clear();
    host.set_rgb(0, 1, 2, 3);
    paint(window);
    EXPECT_EQ(fills_of(sw.foreground_swatch), std::vector<LColor>{color_of(1, 2, 3)});
    EXPECT_FALSE(window->updates.empty());
}

TEST_F(ColorPanelTest, TheHsvControlShowsAndWritesTheProgramsColour) {
    host.hsv[0] = {200, 255, 255};
    LColorPanel& panel = open();
    const auto& hsv = panel.hsv_control;
    EXPECT_EQ(hsv->width, panel.width);
    EXPECT_EQ(hsv->height, panel.width);
    ASSERT_NE(hsv->surface, nullptr);
    const kvdevu::Image32& s = *hsv->surface;
    // Points at the middle column of the third row: two strides down, then four bytes for each
    // pixel across. The first three bytes are red, green and blue.
    const uint8_t* top = &s.pixels[size_t(2) * size_t(s.stride) + size_t(s.width / 2) * 4];
    // The ring's top shows hue 60 whatever hue is selected; the program's is 200 here.
    const kvdevu::LRgb8 expected = kvdevu::hsv_to_rgb_approx({60, 255, 255});
    EXPECT_EQ((std::vector<int>{top[0], top[1], top[2]}), (std::vector<int>{expected.r, expected.g, expected.b}));

    const LPoint at = hsv->position_in_root();
    // Three pixels below the top edge still hits the ring, so the click picks hue 60 and leaves
    // saturation and value at 255.
    click(window, at.x + hsv->width / 2, at.y + 3);
    EXPECT_EQ(host.hsv[0].h, 60);
    EXPECT_EQ(host.calls.back(), "set_hsv 0 60 255 255");
    // The program's notification reached the sliders.
    EXPECT_EQ(panel.r_slider->value, host.rgb[0][0]);
    EXPECT_EQ(panel.g_slider->value, host.rgb[0][1]);
}

TEST_F(ColorPanelTest, TheComponentSlidersWriteWholeBytesAndShowWhatTheProgramKept) {
    host.active_slot = 1;
    host.rgb[1][0] = 10;
    LColorPanel& panel = open();
    EXPECT_EQ(panel.r_slider->value, 10);
    panel.r_slider->dragging = true;
    // The fraction is cut off, not rounded: 127.6 is written as 127, and the slider then shows 127
    // as well.
    panel.r_slider->set_value_from_input(127.6);
    EXPECT_EQ(host.rgb[1][0], 127);
    EXPECT_EQ(panel.r_slider->value, 127);
    // Exactly one write. The slider's own update from the program's notification must not write
    // the colour a second time.
    EXPECT_EQ(host.count_calls("set_rgb 1 127 255 255"), 1);
    host.set_rgb(1, 5, 6, 7);
    EXPECT_EQ(panel.b_slider->value, 7);
}

TEST_F(ColorPanelTest, SwatchClicksSwitchTheSlotAndTheTransparentMode) {
    LColorPanel& panel = open();
    auto& sw = *panel.swatches;
    // The point lies 3 pixels in from the top left corner, not in the middle.
    const auto centre = [](const std::shared_ptr<LControl>& c) {
        const LPoint p = c->position_in_root();
        return LPoint{p.x + 3, p.y + 3};
    };
    host.active_slot = 1;
    host.transparent_mode = 1;
    const LPoint fg = centre(sw.foreground_swatch);
    click(window, fg.x, fg.y);
    // The click first makes slot 0 active, then leaves transparent mode by running command 4176;
    // the expected list fixes that order.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"slot_op 1 0", "run 4176"}));
    EXPECT_EQ(host.active_slot, 0);
    EXPECT_EQ(host.transparent_mode, 0);

    // The red frame: transparent-colour mode, or mask editing with grey 0.
    EXPECT_FALSE(framed_red(sw.transparent_swatch));
    host.transparent_mode = 1;
    EXPECT_TRUE(framed_red(sw.transparent_swatch));
    host.transparent_mode = 0;
    host.mask_edit = 1;
    host.mask_grey = 0;
    EXPECT_TRUE(framed_red(sw.transparent_swatch));
    host.calls.clear();
    // While a mask is edited, the click sets the mask's grey from 0 to 255 and does not run the
    // transparent mode command.
    const LPoint tp = centre(sw.transparent_swatch);
    click(window, tp.x, tp.y);
    EXPECT_EQ(host.calls, std::vector<std::string>{"slot_op 0 255"});
    EXPECT_EQ(host.mask_grey, 255);
    EXPECT_FALSE(framed_red(sw.transparent_swatch));
    // Outside mask editing a click switches the transparent mode.
    host.mask_edit = 0;
    host.calls.clear();
    click(window, tp.x, tp.y);
    EXPECT_EQ(host.calls, std::vector<std::string>{"run 4176"});
}

TEST_F(ColorPanelTest, TheScaleSettingResizesThePanelAtTheNextIdleTick) {
    LColorPanel& panel = open();
    host.config[kvdevu::color_panel_scale_key] = 200;
    // Both steps are needed before measuring: the idle tick picks up the new setting and the paint
    // lays the panel out again.
    idle_tick();
    paint(window);
    EXPECT_EQ((LSize{panel.swatches->width, panel.swatches->height}), (LSize{80, 80}));
    EXPECT_EQ((LSize{panel.popup_button->width, panel.popup_button->height}), (LSize{40, 40}));
    EXPECT_EQ(panel.top_row->height, 80);
    for (LSlider* s : {static_cast<LSlider*>(panel.r_slider.get()), static_cast<LSlider*>(panel.b_slider.get())})
        EXPECT_EQ(s->height, 40);
    // The text grows with the controls, from 12 to 24 at 200 percent.
    EXPECT_EQ(panel.text_format->size, 24);
    EXPECT_EQ(panel.swatches->foreground_swatch->width, 40);
    // The swatches' row sits at the top, the sliders below the square HSV control.
    EXPECT_EQ(panel.r_slider->y, panel.hsv_control->y + panel.hsv_control->height + 3);
}

TEST_F(ColorPanelTest, TheScalePopupStoresWholePercentsAndOpensAtTheStoredScale) {
    LColorPanel& panel = open();
    // The setting changes after the panel was opened and no idle tick follows, so the slider's 150
    // shows that the click itself reads the setting.
    host.config[kvdevu::color_panel_scale_key] = 150;
    const LPoint at = panel.popup_button->position_in_root();
    click(window, at.x + 5, at.y + 5);
    ASSERT_NE(panel.popup_button->scale_slider, nullptr);
    auto slider = panel.popup_button->scale_slider;
    EXPECT_EQ(slider->value, 150);
    EXPECT_EQ(slider->minimum, 50);
    EXPECT_EQ(slider->maximum, 400);
    // The slider is 40 high at 200 percent in the test above, so 150 percent gives 30.
    EXPECT_EQ(slider->height, 30);
    ASSERT_EQ(kvdevu::KVPlugin::instance()->popup_manager.open.size(), 1u);
    TestWindow* popup = host.windows.back().get();
    ASSERT_EQ(popup->shown_at.size(), 1u);
    EXPECT_EQ(popup->shown_at[0].width, 600);
    // The popup's height follows the scale too: 23 * 1.5 is 34.5, kept as a fraction.
    EXPECT_EQ(popup->shown_at[0].height, 23 * 1.5f);
    slider->dragging = true;
    // As with the colour sliders the fraction is dropped, so 75.6 is stored as 75. Past the
    // maximum the value is limited: 1000 becomes 400, and it is stored even when no drag is under
    // way.
    slider->set_value_from_input(75.6);
    EXPECT_EQ(host.config[kvdevu::color_panel_scale_key], 75);
    EXPECT_EQ(slider->value, 75);
    slider->dragging = false;
    slider->set_value_from_input(1000);
    EXPECT_EQ(host.config[kvdevu::color_panel_scale_key], 400);
    // A second opening reuses the slider.
    click(window, at.x + 5, at.y + 5);
    EXPECT_EQ(panel.popup_button->scale_slider, slider);
}

// The panel drawn by the window's paint callback into a real window and grabbed.
TEST_F(ColorPanelTest, AGrabShowsTheForegroundColourAndTheRingsTop) {
    // The program's record outlives the plug-in, whose last window releases the factories.
    static KvDevuFactories record{};
    kvdevu::set_factory_record(&record);
    host.rgb[0][0] = 30;
    host.rgb[0][1] = 160;
    host.rgb[0][2] = 90;
    // The window is opened without the recording paint that open() does, so its first paint is the
    // real one below.
    window = host.open_window(2, 300, 600);
    FrameWidget widget(300, 600);
    // Runs inside the widget's paint event. The record joins the panel's binding to the widget's
    // window handle, so the panel draws into a real window.
    widget.on_paint = [&] {
        KvpPaintRecord rec{};
        rec.binding = &window->binding;
        rec.window = kvplatform::window_for_widget(&widget);
        rec.mode = 1;
        window->binding.on_paint(&rec);
    };
    // The frame must be taken before positions are read, since painting is what lays the panel
    // out.
    const QImage frame = widget.frame();
    auto& panel = *std::static_pointer_cast<LColorPanel>(host.root(window)->children()[0]);
    const LPoint fg = panel.swatches->foreground_swatch->position_in_root();
    EXPECT_EQ(frame.pixel(int(fg.x) + 3, int(fg.y) + 3), qRgb(30, 160, 90));
    const LPoint ring = panel.hsv_control->position_in_root();
    // Hue 60 is again expected at the ring's top, this time as a pixel on the screen.
    const kvdevu::LRgb8 top = kvdevu::hsv_to_rgb_approx({60, 255, 255});
    EXPECT_EQ(frame.pixel(int(ring.x + panel.hsv_control->width / 2), int(ring.y) + 3), qRgb(top.r, top.g, top.b));
    // An exception in a paint is counted by the widget and does not end the test, so it has to be
    // checked here.
    EXPECT_EQ(widget.failed_frames, 0);
}

}  // namespace
}  // namespace kvdevu_test
