// The layer mask+ panel over the test program: the edit check follows command 1392, the grey
// slider the program's mask grey, the six command buttons and the scale menu; and all three
// panels stay quiet without any host operation.
#include "kv_devu_qt/panels/kv_plugin.h"
#include "kv_devu_qt/panels/llayer_mask_panel.h"
#include "plugin/kv_devu_qt/test_host.h"

namespace kvdevu_test {
namespace {

using kvdevu::LLayerMaskPanel;

// Opens panel 0 and clicks on its controls. press() uses the window that open() stores, so a test
// calls open() first.
struct LayerMaskPanelTest : PluginTest {
    LLayerMaskPanel& open() {
        window = open_panel(0, 300, 200);
        paint(window);
        // The cast is unchecked: it holds only while the root's first child is the mask panel.
        return *std::static_pointer_cast<LLayerMaskPanel>(host.root(window)->children()[0]);
    }
    void press(const std::shared_ptr<LControl>& c) {
        // Two pixels in from the control's corner, in root coordinates, so the click goes through
        // the window and not straight to the control.
        const LPoint p = c->position_in_root();
        click(window, p.x + 2, p.y + 2);
    }
    TestWindow* window = nullptr;
};

TEST_F(LayerMaskPanelTest, TheScaleSettingResizesRowsTextAndButtonsAtTheNextIdleTick) {
    LLayerMaskPanel& panel = open();
    EXPECT_EQ(panel.check_row->height, 20);
    EXPECT_EQ(panel.mask_buttons->height, 60);
    host.config[kvdevu::layer_mask_panel_scale_key] = 150;
    idle_tick();
    paint(window);
    EXPECT_EQ(panel.check_row->height, 30);
    EXPECT_EQ(panel.edit_check->height, 30);
    EXPECT_EQ(panel.grey_slider->height, 30);
    EXPECT_EQ(panel.text_format->size, 18);
    EXPECT_EQ(panel.mask_buttons->height, 90);
    EXPECT_EQ(panel.popup_button->width, 30);
    // Three columns and two rows at 150 percent: button 4 has i % 3 = 1 and is in the second row,
    // so it sits at 81, 30. The second row begins where the first ends, at 3 + 27.
    const float xs[3] = {3, 81, 162};
    for (int i = 0; i < 6; ++i) {
        const auto b = panel.mask_buttons->button(i);
        EXPECT_EQ((LRect{b->x, b->y, b->width, b->height}), (LRect{xs[i % 3], i < 3 ? 3.0f : 30.0f, 72, 27})) << i;
        EXPECT_EQ(b->text_format, panel.text_format);
    }
    EXPECT_EQ(panel.find_text_format("anything"), panel.text_format);
    // The same scale again changes nothing.
    window->updates.clear();
    // An unchanged scale must ask for no update of the window, or idle ticks would keep repainting
    // it.
    idle_tick();
    EXPECT_TRUE(window->updates.empty());
}

TEST_F(LayerMaskPanelTest, TheGreySliderShowsTheProgramsGrey) {
    host.mask_grey = 128;
    LLayerMaskPanel& panel = open();
    auto& slider = *panel.grey_slider;
    EXPECT_EQ(slider.value, 128);
    // 128 of 255 is 50.196 percent: the text is cut to one decimal, as rounding would give 50.2.
    EXPECT_EQ(slider.value_text(), "50.1");
    // Mask editing with transparent-colour mode shows 0 whatever the grey.
    host.mask_edit = 1;
    host.transparent_mode = 1;
    host.entries().on_app_state_changed(3);  // another state: no refresh
    EXPECT_EQ(slider.value, 128);
    host.entries().on_app_state_changed(4);
    EXPECT_EQ(slider.value, 0);
    // transparent_mode is still 1 here, so the return to 128 shows that the 0 needs both flags,
    // and that colour state 2 refreshes the slider as well.
    host.mask_edit = 0;
    host.entries().on_color_state_changed(2);
    EXPECT_EQ(slider.value, 128);

    host.transparent_mode = 0;
    // Cleared so that front() is the first call the slider makes; 200.7 reaches the program as
    // 200, cut and not rounded.
    host.calls.clear();
    slider.dragging = true;
    slider.set_value_from_input(200.7);
    EXPECT_EQ(host.calls.front(), "slot_op 0 200");
    EXPECT_EQ(slider.value, 200);
    // The program answers 64 to a request for 100, and the slider has to end on the answer, not on
    // what was asked.
    host.accept_grey = [](int) { return 64; };
    slider.set_value_from_input(100);
    EXPECT_EQ(slider.value, 64);
}

TEST_F(LayerMaskPanelTest, TheEditCheckRunsItsCommandOnlyWhenEnabledAndShowsTheProgramsState) {
    LLayerMaskPanel& panel = open();
    // The first number of the pair enables the command; the idle tick that follows carries it to
    // the check box.
    host.command_state[1392] = {0, 0};
    idle_tick();
    EXPECT_FALSE(panel.edit_check->input_enabled);
    press(panel.edit_check);
    EXPECT_TRUE(host.commands_run.empty());
    EXPECT_FALSE(panel.edit_check->checked);

    host.command_state[1392] = {1, 0};
    idle_tick();
    press(panel.edit_check);
    EXPECT_EQ(host.commands_run, std::vector<int>{1392});
    EXPECT_TRUE(panel.edit_check->checked);
    // The program refuses: the box ends showing its state.
    host.command_state[1392].first = 1;
    // A click on the checked box would clear it, but without run_command mask editing stays on in
    // the program, so the box must end checked.
    host.block.host_op_table.run_command = nullptr;
    press(panel.edit_check);
    EXPECT_TRUE(panel.edit_check->checked);
    // A change made elsewhere shows at the next idle tick.
    host.mask_edit = 0;
    idle_tick();
    EXPECT_FALSE(panel.edit_check->checked);
}

TEST_F(LayerMaskPanelTest, TheMaskButtonsRunTheirCommands) {
    LLayerMaskPanel& panel = open();
    // In button order, which is not number order: 1394 belongs to button 3, the first of the
    // second row.
    const int ids[6] = {1393, 1395, 1396, 1394, 1397, 1398};
    for (int i = 0; i < 6; ++i) press(panel.mask_buttons->button(i));
    EXPECT_EQ(host.commands_run, std::vector<int>(ids, ids + 6));
    EXPECT_EQ(panel.mask_buttons->button(3)->label, "S\x81\xA8LM");
}

TEST_F(LayerMaskPanelTest, TheMenuSliderStoresWholePercentsAndIsMadeOnce) {
    LLayerMaskPanel& panel = open();
    // Set with no idle tick before the press: the menu's slider has to take the setting as it is
    // made, in its value and in its height of 40.
    host.config[kvdevu::layer_mask_panel_scale_key] = 200;
    press(panel.popup_button);
    auto slider = panel.popup_button->scale_slider;
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->value, 200);
    EXPECT_EQ(slider->height, 40);
    EXPECT_EQ(host.windows.back()->shown_at.back().width, 800);
    slider->set_value_from_input(75.6);
    EXPECT_EQ(host.config[kvdevu::layer_mask_panel_scale_key], 75);
    EXPECT_EQ(slider->value, 75);
    EXPECT_EQ(slider->value_text(), "75");
    // Input under the range is raised to 50 before it is stored, and the slider shows the same 50
    // when the menu opens again.
    slider->set_value_from_input(10);
    EXPECT_EQ(host.config[kvdevu::layer_mask_panel_scale_key], 50);
    press(panel.popup_button);
    EXPECT_EQ(panel.popup_button->scale_slider, slider);
    EXPECT_EQ(slider->value, 50);
}

// Every operation missing: the panels paint, and input and idle ticks change nothing and raise
// nothing (called past the bridge's guards, so that a raise would show).
TEST_F(PluginTest, WithoutAnyHostOperationThePanelsPaintAndIgnoreInput) {
    // Emptied before the panels open, so that building them has to do without the program too.
    host.clear_all_slots();
    kvdevu::KVPlugin& plugin = *kvdevu::KVPlugin::instance();
    std::vector<TestWindow*> windows;
    for (int index : {0, 1, 2}) windows.push_back(open_panel(index, 300, 600));
    for (TestWindow* w : windows) {
        LRootControl* root = host.root(w);
        EXPECT_NO_THROW(root->paint(root->graphics.get()));
        EXPECT_FALSE(recording(w).calls.empty());
        // A grid of 46 rows by 13 columns, 598 presses in each window.
        for (float y = 5; y < 600; y += 13) {
            for (float x = 5; x < 300; x += 23) {
                KvpMouseRecord rec = w->mouse(x, y);
                EXPECT_NO_THROW(plugin.control_manager.on_left_down(&rec));
                // Seven pixels between press and release make it a short drag; the last column,
                // 281, moves to 288 and stays within the width of 300.
                rec.x += 7;
                EXPECT_NO_THROW(plugin.control_manager.on_mouse_move(&rec));
                EXPECT_NO_THROW(plugin.control_manager.on_left_up(&rec));
            }
        }
        EXPECT_NO_THROW(kvdevu::idle_tick(KvDevuIdleRecord{}));
        EXPECT_NO_THROW(root->paint(root->graphics.get()));
    }
    // Checked after all three windows: no press may have reached the program or left a popup open.
    EXPECT_TRUE(host.calls.empty());
    EXPECT_TRUE(plugin.popup_manager.open.empty());
}

}  // namespace
}  // namespace kvdevu_test
