// Names, thumbnails and row drag and drop of the layer tree under a test clock: the kind
// prefixes, the double click and the modifier clicks on a name, the active channel, the
// selection and mask-editing clicks on the thumbnails, where a dragged row lands, and thumbnails
// that show a preview which existed before their row.
#include "plugin/kv_devu_qt/layer_panel_fixture.h"

namespace kvdevu_test {
namespace {

struct LayerTitleTest : LayerPanelTest {
    // The press of a double click's second half at the title, dx and dy from the first.
    void press_title(LayerTitle& t, float px, float py) { left_down(at(t, px, py)); }
    void release_title(LayerTitle& t, float px, float py) { left_up(at(t, px, py)); }
    LayerTitle& title(int id) { return *tree().rows.at(id)->title; }
    void give_preview(int id, int w, int h) {
        TestLayer& l = *host.layer(id);
        l.preview_width = w;
        l.preview_height = h;
        l.preview.assign(size_t((w * 3 + 3) & ~3) * size_t(h), 0x80);
    }
};

TEST_F(LayerTitleTest, NamesShowTheirKindPrefixesAndTheActiveLayerAndChannel) {
    const int plain = host.add_layer(0, "ink");
    const int one_bit = host.add_layer(0, "mono");
    const int eight_bit = host.add_layer(0, "grey");
    const int vector = host.add_layer(0, "lines");
    const int vector_one_bit = host.add_layer(0, "both");
    host.layer(one_bit)->pixel_kind = 1;
    host.layer(eight_bit)->pixel_kind = 2;
    host.layer(vector)->vector_layer = 1;
    host.layer(vector_one_bit)->vector_layer = 1;
    host.layer(vector_one_bit)->pixel_kind = 1;
    open();
    EXPECT_EQ(title(plain).text(), "ink");
    EXPECT_EQ(title(one_bit).text(), "[1] mono");
    EXPECT_EQ(title(eight_bit).text(), "[8] grey");
    EXPECT_EQ(title(vector).text(), "v: lines");
    EXPECT_EQ(title(vector_one_bit).text(), "v: [1] both");

    // A right click makes the layer the active channel (a red frame), a second one clears it.
    host.active_layer[0] = plain;
    right_click(at(title(plain), 10, 5));
    EXPECT_EQ(host.active_channel[0], plain);
    paint(window);
    const LPoint p = at(title(plain), 0, 0);
    bool filled = false, framed = false;
    for (const auto& call : recording(window).calls) {
        if (call.rect.x != p.x || call.rect.y != p.y) continue;
        filled |= call.op == RecordingGraphics::Op::fill_rect && call.color == LColor{0.6f, 0.6f, 1.0f, 0.7f};
        framed |= call.op == RecordingGraphics::Op::draw_rect && call.color == LColor{0.8f, 0, 0, 0.7f};
    }
    EXPECT_TRUE(filled);
    EXPECT_TRUE(framed);
    right_click(at(title(plain), 10, 5));
    EXPECT_EQ(host.active_channel[0], -1);
}

TEST_F(LayerTitleTest, ADoubleClickWithinTheTimeAndDistanceRenamesOnce) {
    const int id = host.add_layer(0, "ink");
    open();
    LayerTitle& t = title(id);
    struct Case {
        DWORD gap;          // between the presses
        float second_dx;    // the second press from the first
        float release_dx;   // the release from the second press
        int renames;
    };
    const Case cases[] = {{500, 10, 5, 1}, {900, 10, 5, 0}, {500, 25, 0, 0}, {500, 10, 16, 0}};
    for (const Case& k : cases) {
        host.calls.clear();
        clock() += 5000;
        press_title(t, 20, 5);
        release_title(t, 20, 5);
        clock() += k.gap;
        press_title(t, 20 + k.second_dx, 5);
        clock() += 100;
        release_title(t, 20 + k.second_dx + k.release_dx, 5);
        EXPECT_EQ(host.count_calls("edit_layer_name"), k.renames) << k.gap << " " << k.second_dx;
        EXPECT_EQ(host.count_calls("set_active_layer"), 2) << "each press selects";
    }
}

TEST_F(LayerTitleTest, ModifiedPressesOnANameRenameAtOnceAndCtrlAloneSelects) {
    const int id = host.add_layer(0, "ink");
    open();
    const std::initializer_list<int> renaming[] = {{VK_CONTROL, VK_SHIFT}, {VK_MENU}};
    for (const auto& keys : renaming) {
        host.calls.clear();
        clock() += 5000;
        hold(keys);
        press(title(id));
        release_keys();
        EXPECT_EQ(host.calls, std::vector<std::string>{"edit_layer_name " + std::to_string(id)});
    }
    // A rename press soon after a click is no second half of a double click: its release (which
    // the program passes on after the form) opens no second form.
    host.calls.clear();
    clock() += 5000;
    press_title(title(id), 20, 5);
    release_title(title(id), 20, 5);
    clock() += 200;
    hold({VK_MENU});
    press_title(title(id), 20, 5);
    release_keys();
    release_title(title(id), 20, 5);
    EXPECT_EQ(host.count_calls("edit_layer_name"), 1);
    host.calls.clear();
    clock() += 5000;
    hold({VK_CONTROL});
    press(title(id));
    EXPECT_EQ(host.calls, std::vector<std::string>{"set_active_layer 0 " + std::to_string(id)});
}

TEST_F(LayerTitleTest, ThumbnailClicksTurnAlphaOrMaskIntoTheSelectionAndSwitchMaskEditing) {
    const int id = host.add_layer(0, "ink");
    host.layer(id)->has_mask = 1;
    open();
    LTV_Layer& row = *tree().rows.at(id);
    const std::string sid = std::to_string(id);
    struct Case {
        std::vector<int> keys;
        bool mask;
        int mask_edit;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {{VK_CONTROL, VK_MENU}, false, 0, {"subtract_layer_alpha 0 " + sid}},
        {{VK_CONTROL, VK_SHIFT}, false, 0, {"select_layer_alpha 0 " + sid + " 1"}},
        {{VK_MENU}, false, 0, {"select_layer_alpha 0 " + sid + " 0"}},
        {{}, false, 1, {"set_active_layer 0 " + sid, "run 1392"}},
        {{}, false, 0, {"set_active_layer 0 " + sid}},
        {{VK_CONTROL, VK_SHIFT}, true, 0, {"mask_to_selection " + sid + " 1"}},
        {{VK_CONTROL, VK_MENU}, true, 0, {"mask_to_selection " + sid + " 2"}},
        {{VK_CONTROL}, true, 0, {"mask_to_selection " + sid + " 0"}},
        {{}, true, 0, {"set_active_layer 0 " + sid, "run 1392"}},
        {{}, true, 1, {"set_active_layer 0 " + sid}},
    };
    int n = 0;
    for (const Case& k : cases) {
        host.mask_edit = k.mask_edit;
        host.calls.clear();
        for (int vk : k.keys) kvplatform::set_key_down(vk, true);
        press(k.mask ? static_cast<LControl&>(*row.mask_thumbnail) : *row.thumbnail);
        release_keys();
        EXPECT_EQ(host.calls, k.calls) << "case " << n;
        ++n;
    }
}

TEST_F(LayerTitleTest, ADraggedRowLandsAboveBelowInsideOrAfterAFolder) {
    // From the bottom: layer D, closed folder C (with x and its end), open folder O (with y and its
    // end), layer T.
    const int d = host.add_layer(0, "D");
    const int c_end = host.add_layer(0, "</C>", 3);
    host.add_layer(0, "x");
    const int c = host.add_layer(0, "C", 2);
    const int o_end = host.add_layer(0, "</O>", 3);
    host.add_layer(0, "y");
    const int o = host.add_layer(0, "O", 1);
    const int t = host.add_layer(0, "T");
    open();
    auto drag = [&](LControl& target, float dy) {
        host.calls.clear();
        left_down(at(title(d), 10, 5));
        move(at(title(d), 10, -30));  // leaves the name: the drag starts
        move(at(target, 10, dy));
        LayerTitle* name = dynamic_cast<LayerTitle*>(&target);
        if (name) {
            EXPECT_EQ(name->drop_mark, dy < target.height / 2 ? -1 : 1);
        }
        left_up(at(target, 10, dy));
        if (name) {
            EXPECT_EQ(name->drop_mark, 0);
        }
        // The press selected the dragged layer; the drop moved it.
        return host.calls.size() == 2 ? host.calls.back() : std::string("unexpected calls");
    };
    const std::string sd = std::to_string(d);
    EXPECT_EQ(drag(title(t), 2), "move_layer_after " + sd + " " + std::to_string(t));
    LayerTitle& closed = *tree().folders.at(c)->header->title;
    EXPECT_EQ(drag(closed, closed.height - 2),
              "move_layer_before " + sd + " " + std::to_string(c_end));
    LayerTitle& opened = *tree().folders.at(o)->header->title;
    EXPECT_EQ(drag(opened, opened.height - 2),
              "move_layer_before " + sd + " " + std::to_string(o));
    FolderFooter& footer = *tree().folders.at(o)->footer;
    EXPECT_EQ(drag(footer, 5), "move_layer_before " + sd + " " + std::to_string(o_end));
    EXPECT_FALSE(footer.highlight);
    // A payload that is no row is refused.
    EXPECT_FALSE(title(t).accepts_drop(nullptr, std::string("text"), 0, 0));
    EXPECT_FALSE(footer.accepts_drop(nullptr, 7, 0, 0));
}

TEST_F(LayerTitleTest, ThumbnailsShowPreviewsThatExistedBeforeTheirRowsAndKeepTheImagesAspect) {
    const int wide = host.add_layer(0, "wide");
    const int square = host.add_layer(0, "square");
    give_preview(wide, 40, 10);
    give_preview(square, 20, 20);
    open();
    paint(window);
    LayerThumbnail& w = *tree().rows.at(wide)->thumbnail;
    LayerThumbnail& s = *tree().rows.at(square)->thumbnail;
    ASSERT_NE(w.bitmap, nullptr) << "the first paint fetches the preview";
    ASSERT_NE(s.bitmap, nullptr);
    // k = (40 - 1) / 10: 156 wide, 39 tall.
    EXPECT_EQ(w.width, 158);
    EXPECT_GT(w.width, w.height);
    EXPECT_EQ(s.width, 41);
    // Later paints fetch only after a preview notification.
    const auto first = w.bitmap;
    give_preview(wide, 30, 10);
    paint(window);
    EXPECT_EQ(w.bitmap, first);
    host.entries().on_preview_updated(wide, 0);
    paint(window);
    EXPECT_EQ(w.bitmap->size().width, 30);
    EXPECT_EQ(w.width, 119);
}

}  // namespace
}  // namespace kvdevu_test
