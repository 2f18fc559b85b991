// The layer+ panel over the test program: one tree per picture kept across picture switches,
// the panel's scale, the opacity slider, the two property checks, the blend-mode popups, the
// command bar and the ">" menu.
#include "kv_devu_qt/toolkit/popup_manager.h"
#include "plugin/kv_devu_qt/layer_panel_fixture.h"

namespace kvdevu_test {
namespace {

// Drives the panel the way the program does, through the host's entry points and simulated mouse
// input, then checks the controls' state and the calls the host recorded. The tests share the
// layer ids below, which are -1 until make_picture() fills them. Pictures are filled before
// open(), whose idle tick and paint bring the tree up, while activate() comes after it so the open
// controls hear the change. Scale changes go straight into the host's configuration and reach the
// open panel at the next frame().
struct LayerPanelControlsTest : LayerPanelTest {
    // Picture 0 with a layer and a folder; the layer active.
    void make_picture() {
        // The list runs from the bottom up: "ink", then the end marker (kind 3), then the open
        // folder (kind 1). Nothing lies between marker and folder, so the folder is empty and
        // "ink" stays outside it.
        layer = host.add_layer(0, "ink");
        folder_end = host.add_layer(0, "</F>", 3);
        folder = host.add_layer(0, "F", 1);
        host.active_layer[0] = layer;
    }
    // The program reports the active layer.
    void activate(int id) {
        // The old id is saved before it is overwritten because the notification carries both. The
        // host's state changes first, so a listener that reads it back finds the new layer.
        const int old = host.active_layer[0];
        host.active_layer[0] = id;
        host.entries().on_active_layer_changed(id, old);
    }
    LayerBlendModeList& blend_list() {
        // The cast is unchecked: the list has to remain the second child of the blend row. at()
        // throws if that child is missing.
        return static_cast<LayerBlendModeList&>(*panel->blend_row->children().at(1));
    }
    // This is the newest window in the host's list, so it is a popup only after a press has opened
    // one.
    TestWindow* popup_window() { return host.windows.back().get(); }

    int layer = -1, folder = -1, folder_end = -1;
};

TEST_F(LayerPanelControlsTest, EachPictureKeepsItsTreeAndScrollPositionAcrossSwitches) {
    // No active picture: no tree until one becomes active.
    host.active_picture = -1;
    // Forty rows of 40 make 1600, twice the window's height of 800, so the scroll position 300
    // used below is within range.
    for (int i = 0; i < 40; ++i) host.add_layer(1, "one " + std::to_string(i));
    for (int i = 0; i < 3; ++i) host.add_layer(2, "two " + std::to_string(i));
    open();
    EXPECT_EQ(area().current_view, nullptr);
    host.active_picture = 1;
    host.entries().on_active_picture_changed(1);
    frame();
    LayerTreeView* first = area().current_view;
    ASSERT_NE(first, nullptr);
    first->scroll_pos_y = 300;
    first->update_scroll();
    // The copied shared pointer keeps the row alive. A rebuilt row therefore cannot take the same
    // address and pass the later comparison.
    const auto row = first->rows.begin()->second;
    host.entries().on_active_picture_changed(2);
    frame();
    EXPECT_FALSE(first->visible);
    EXPECT_EQ(bar().current_tree, area().current_view);
    // Counted after picture 2's tree is built, so any further read would come from going back to
    // picture 1.
    const int reads = host.picture_info_reads;
    host.entries().on_active_picture_changed(1);
    frame();
    EXPECT_EQ(area().current_view, first);
    EXPECT_TRUE(first->visible);
    EXPECT_EQ(first->scroll_pos_y, 300);
    EXPECT_EQ(first->rows.begin()->second, row);
    EXPECT_EQ(host.picture_info_reads, reads) << "no rebuild";
    EXPECT_EQ(area().views.size(), 2u);

    // Closing the active picture hides its tree until another one is active.
    host.pictures.erase(1);
    host.entries().on_active_picture_changed(-1);
    EXPECT_FALSE(first->visible);
    EXPECT_EQ(area().current_view, nullptr);
    EXPECT_EQ(bar().current_tree, nullptr);
    host.entries().on_active_picture_changed(2);
    EXPECT_TRUE(area().current_view->visible);
}

TEST_F(LayerPanelControlsTest, APanelMadeWhileAPictureIsActiveShowsItsTreeAtOnce) {
    make_picture();
    open();
    ASSERT_NE(area().current_view, nullptr);
    EXPECT_EQ(area().current_view->picture_id, 0);
    // Two nodes from three list entries: the layer and the folder. The end marker closes the
    // folder and gets no node.
    EXPECT_EQ(area().current_view->body->children().size(), 2u);
}

TEST_F(LayerPanelControlsTest, TheScaleSizesRowsTextAndCommandButtons) {
    make_picture();
    open();
    struct Case {
        int scale;
        float row, text, button;
    };
    // Sizes are the 100 % values times scale / 100: at 50 %, 20, 12 and 18 become 10, 6 and 9.
    for (const Case& k : {Case{100, 20, 12, 18}, Case{50, 10, 6, 9}, Case{400, 80, 48, 72}}) {
        host.config[layer_panel_scale_key] = k.scale;
        frame();
        for (LControl* c : {static_cast<LControl*>(panel->blend_row.get()), static_cast<LControl*>(panel->opacity_slider.get()),
                            static_cast<LControl*>(panel->protect_check.get()),
                            static_cast<LControl*>(panel->clipping_check.get()),
                            static_cast<LControl*>(panel->command_bar.get())})
            EXPECT_EQ(c->height, k.row) << k.scale;
        EXPECT_EQ(panel->popup_button->width, k.row) << k.scale;
        EXPECT_EQ(panel->text_format->size, k.text) << k.scale;
        EXPECT_EQ(panel->find_text_format("anything"), panel->text_format);
        for (const auto& b : panel->command_bar->buttons) EXPECT_EQ(b->width, k.button) << k.scale;
        // Dividing by a float keeps the half: 15 at 50 % is 7.5.
        EXPECT_EQ(area().current_view->bar_thickness, 15 * k.scale / 100.0f);
        EXPECT_EQ(bar().height, k.row);
    }
    // Read from the left at 100 %: up, down, new folder, new layer, delete, flush right.
    host.config[layer_panel_scale_key] = 100;
    frame();
    const float w = panel->command_bar->width;
    const int commands[5] = {1363, 1364, 1337, 1281, 1283};
    // Offsets from the right edge are 97, 78, 58, 38 and 19. With buttons 18 wide, a step of 19
    // leaves a gap of 1 and a step of 20 a gap of 2, which sets the new-folder button apart from
    // "down" and "new layer".
    const float xs[5] = {w - 19 * 2 - 20 * 2 - 19, w - 19 * 2 - 20 * 2, w - 19 * 2 - 20, w - 19 * 2, w - 19};
    for (int i = 0; i < 5; ++i) {
        for (const auto& b : panel->command_bar->buttons)
            if (b->command_id == commands[i]) {
                EXPECT_EQ(b->x, xs[i]) << commands[i];
            }
    }
}

TEST_F(LayerPanelControlsTest, TheOpacitySliderWritesEveryStepAndShowsThePercentage) {
    make_picture();
    host.layer(layer)->opacity = 128;
    open();
    activate(layer);
    ActiveLayerOpacitySlider& slider = *panel->opacity_slider;
    EXPECT_EQ(slider.value, 128);
    // 128 / 255 is 50.196 %; the text cuts it to one decimal, where rounding would give 50.2.
    EXPECT_EQ(slider.value_text(), "50.1");
    // Drops the calls made while opening and activating, so the count below covers the drag alone.
    host.calls.clear();
    kvplatform::stamp_message_time();
    // Press, move and release each write once, hence three calls. The release at the full width
    // gives the maximum, 255.
    left_down(at(slider, slider.width / 2, 5));
    move(at(slider, slider.width / 4, 5));
    left_up(at(slider, slider.width, 5));
    EXPECT_EQ(host.count_calls("set_layer_property " + std::to_string(layer) + " 2 "), 3);
    EXPECT_EQ(host.calls.back(), "set_layer_property " + std::to_string(layer) + " 2 255");
    EXPECT_EQ(slider.value_text(), "100");
    // The program reports a change made elsewhere.
    host.layer(layer)->opacity = 64;
    host.entries().on_layer_property_changed(layer, 2);
    EXPECT_EQ(slider.value, 64);
}

TEST_F(LayerPanelControlsTest, TheChecksWriteTheirPropertyAndFollowOnlyItsChanges) {
    make_picture();
    open();
    activate(layer);
    ActiveLayerParamCheck& protect = *panel->protect_check;
    ActiveLayerParamCheck& clipping = *panel->clipping_check;
    EXPECT_EQ(protect.label, "\x93\xA7\x96\xBE\x95\xDB\x8C\xEC");
    EXPECT_EQ(clipping.label, "\xB8\xDE\xD9\xB0\xCC\xDF\x89\xBB");
    press(protect);
    EXPECT_EQ(host.layer(layer)->protect_alpha, 1);
    EXPECT_TRUE(protect.checked);
    press(clipping);
    EXPECT_EQ(host.layer(layer)->clipping, 1);
    EXPECT_TRUE(clipping.checked);
    // Changes made elsewhere: each check follows its own property only.
    host.layer(layer)->protect_alpha = 0;
    // Property 8 is clipping and 32 is alpha protection. The host's protect value is already 0
    // here, so a check that refreshed on any property would wrongly clear.
    host.entries().on_layer_property_changed(layer, 8);
    EXPECT_TRUE(protect.checked);
    host.entries().on_layer_property_changed(layer, 32);
    EXPECT_FALSE(protect.checked);
    EXPECT_TRUE(clipping.checked);
    // Another layer becoming active shows its state.
    activate(folder);
    EXPECT_FALSE(clipping.checked);
}

TEST_F(LayerPanelControlsTest, AFolderBlendPopupStartsWithPassThroughAndAPickClosesThePopups) {
    make_picture();
    open();
    activate(layer);
    LayerBlendModeList& list = blend_list();
    press(list);
    ASSERT_FALSE(popup_window()->shown_at.empty());
    const float layer_height = popup_window()->shown_at.back().height;
    // Two entries of 23 plus 10 give 56; the folder's extra pass-through entry makes it 79.
    EXPECT_EQ(layer_height, 23 * 2 + 10);
    EXPECT_EQ(list.layer_list->children().size(), 2u);
    const auto first_list = list.layer_list;

    activate(folder);
    press(list);
    EXPECT_EQ(popup_window()->shown_at.back().height, layer_height + 23);
    EXPECT_EQ(list.layer_list, first_list) << "the lists are kept while set and scale stay";
    auto pass = std::static_pointer_cast<LayerBlendModeList::BlendModeCtrl>(list.folder_list->children().at(0));
    EXPECT_EQ(pass->name, "\x92\xCA\x89\xDF");
    EXPECT_EQ(pass->blend_code, pass_through_code);

    // A pick sets the mode and closes every popup.
    popup_window()->binding.on_resize(&popup_window()->binding, 300, layer_height + 23);
    paint(popup_window());
    host.calls.clear();
    const LPoint p = list.folder_list->children().at(2)->position_in_root();
    click(popup_window(), p.x + 5, p.y + 5);
    // Property 4 is the blend mode, and the call records its code in decimal. It names the folder
    // because that is the active layer, and it comes before the popups are hidden.
    EXPECT_EQ(host.calls.front(), "set_layer_property " + std::to_string(folder) + " 4 " + std::to_string(0x206C756D));
    EXPECT_EQ(host.count_calls("hide_popups"), 1);
    EXPECT_TRUE(PopupManager::instance()->open.empty());
    // A new scale builds new lists.
    host.config[layer_panel_scale_key] = 200;
    // No frame() comes between the new scale and this press: opening the popup is what notices the
    // change and replaces the lists. first_list still holds the old one, so the pointers can be
    // compared reliably.
    press(list);
    EXPECT_NE(list.layer_list, first_list);
    EXPECT_EQ(list.folder_list->children().at(0)->height, 40);
}

TEST_F(LayerPanelControlsTest, TheMenuIsBuiltOnceFollowsThePanelsFontAndStoresWholeValues) {
    make_picture();
    open();
    LayerPopupButton& button = *panel->popup_button;
    press(button);
    ASSERT_NE(button.menu, nullptr);
    const auto menu = button.menu;
    ASSERT_EQ(button.entries.size(), 7u);
    const int commands[7] = {1281, 1287, 1282, 1303, 1304, 1283, 1284};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(button.entries[size_t(i)]->command_id, commands[i]);
    EXPECT_EQ(button.entries[0]->label, "\x90V\x8BK\x83\x8C\x83" "C\x83\x84\x81[");
    EXPECT_EQ(button.thumbnail_slider->minimum, 20);
    EXPECT_EQ(button.thumbnail_slider->maximum, 200);
    EXPECT_EQ(button.thumbnail_slider->value, 40);
    EXPECT_EQ(button.scale_slider->minimum, 50);
    EXPECT_EQ(button.scale_slider->maximum, 400);
    EXPECT_EQ(button.menu_format->size, 12);
    EXPECT_EQ(popup_window()->shown_at.back().width, 400);
    // Nine rows of 23: the seven commands and the two sliders.
    EXPECT_EQ(popup_window()->shown_at.back().height, 9 * 23);

    host.calls.clear();
    // The fraction is cut, not rounded: 37.6 becomes 37, and that whole number is stored by a
    // single configuration write.
    button.thumbnail_slider->set_value_from_input(37.6);
    EXPECT_EQ(button.thumbnail_slider->value, 37);
    EXPECT_EQ(host.calls, std::vector<std::string>{"set_config kv_devu_layer_thumbnail_size 37"});

    host.config[layer_panel_scale_key] = 150;
    frame();
    press(button);
    // Unlike the blend-mode lists, the menu survives a change of scale and is resized in place: at
    // 150 % the font goes from 12 to 18, an entry from 20 to 30 and the width from 400 to 600.
    EXPECT_EQ(button.menu, menu);
    EXPECT_EQ(button.menu_format->size, 18);
    EXPECT_EQ(button.entries[0]->height, 30);
    EXPECT_EQ(button.scale_slider->value, 150);
    EXPECT_EQ(popup_window()->shown_at.back().width, 600);
}

}  // namespace
}  // namespace kvdevu_test
