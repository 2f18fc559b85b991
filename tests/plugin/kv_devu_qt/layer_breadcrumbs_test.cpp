// The path bar above the layer tree: its entries for the active layer's folders, their widths
// (following a rename at once), the root and folder popups with their sizes and colours, and a
// pick from a popup that shows a dress-up part, opens the closed folders above the layer and
// scrolls the tree to it.
#include "kv_devu_qt/toolkit/popup_manager.h"
#include "plugin/kv_devu_qt/layer_panel_fixture.h"

namespace kvdevu_test {
namespace {

// Every name measures 40 pixels.
class FortyWide : public RecordingGraphics {
public:
    std::optional<LSize> measure_text(const std::string&, LSize, const LTextFormat*) override { return LSize{40, 14}; }
};

// Ten pixels a letter.
class TenALetter : public RecordingGraphics {
public:
    std::optional<LSize> measure_text(const std::string& text, LSize, const LTextFormat*) override {
        return LSize{10.0f * float(text.size()), 14};
    }
};

struct BreadcrumbsTest : LayerPanelTest {
    // From the bottom: B's end, L, B (in A), A's end, M, A: L in B in A, with M beside B.
    void make_nested() {
        a_end = host.add_layer(0, "</A>", 3);
        m = host.add_layer(0, "M");
        b_end = host.add_layer(0, "</B>", 3);
        l = host.add_layer(0, "L");
        b = host.add_layer(0, "B", 1);
        a = host.add_layer(0, "A", 1);
        host.layer(m)->parent = a;
        host.layer(b)->parent = a;
        host.layer(l)->parent = b;
        // A's end marker belongs below M in the list.
        host.pictures[0] = {a_end, m, b_end, l, b, a};
    }
    void activate(int layer) {
        const int old = host.active_layer.count(0) ? host.active_layer[0] : -1;
        host.active_layer[0] = layer;
        host.entries().on_active_layer_changed(layer, old);
        paint(window);
    }
    std::vector<int> path() {
        std::vector<int> ids;
        for (const auto& item : bar().items) ids.push_back(item->layer_id);
        return ids;
    }
    // The popup window, sized as the program sizes it when it shows it.
    TestWindow* popup_window() {
        TestWindow* w = host.windows.back().get();
        if (!w->shown_at.empty() && host.root(w)->height != w->shown_at.back().height)
            w->binding.on_resize(&w->binding, w->shown_at.back().width, w->shown_at.back().height);
        return w;
    }
    LContainer& popup() { return *bar().popup; }
    LayerBreadcrumbs::PopupItem& line(int i) {
        return static_cast<LayerBreadcrumbs::PopupItem&>(*popup().children().at(size_t(i)));
    }
    void pick(int i) {
        paint(popup_window());
        const LPoint p = line(i).title->position_in_root();
        click(popup_window(), p.x + 5, p.y + 5);
    }

    int a = -1, a_end = -1, b = -1, b_end = -1, l = -1, m = -1;
};

TEST_F(BreadcrumbsTest, ThePathListsTheFoldersFromTheOutermostAndAClickSelectsAnEntry) {
    make_nested();
    open(300, 800, std::make_shared<FortyWide>());
    activate(l);
    EXPECT_EQ(path(), (std::vector<int>{l, b, a}));
    EXPECT_NE(bar().items[2]->child_button, nullptr);
    EXPECT_NE(bar().items[1]->child_button, nullptr);
    EXPECT_EQ(bar().items[0]->child_button, nullptr);
    // Left to right: the root button, A, B, L; an entry is 24 + the measured 40 wide.
    EXPECT_EQ(bar().root_button->width, 20);
    const LayerBreadcrumbs::Item& entry_a = *bar().items[2];
    EXPECT_EQ((LRect{entry_a.x, entry_a.y, entry_a.width, entry_a.height}), (LRect{20, 0, 64, 20}));
    EXPECT_EQ(entry_a.title->width, 44);
    EXPECT_EQ(entry_a.child_button->x, 44);
    EXPECT_EQ(entry_a.child_button->width, 20);
    EXPECT_EQ(bar().items[1]->x, 84);
    EXPECT_EQ(bar().items[0]->x, 148);

    host.calls.clear();
    press(*entry_a.title);
    EXPECT_EQ(host.calls, std::vector<std::string>{"set_active_layer 0 " + std::to_string(a)});
    activate(a);
    EXPECT_EQ(path(), std::vector<int>{a});
    // No active layer: only the root button.
    activate(-1);
    EXPECT_TRUE(bar().items.empty());
    EXPECT_EQ(bar().children().size(), 1u);
}

TEST_F(BreadcrumbsTest, ARenamedFolderOfThePathTakesItsNewNamesWidthAtOnce) {
    make_nested();
    open(300, 800, std::make_shared<TenALetter>());
    activate(l);
    ASSERT_EQ(path(), (std::vector<int>{l, b, a}));
    EXPECT_EQ(bar().items[1]->width, 34);
    host.layer(b)->name = "Bravo";
    host.entries().on_layer_property_changed(b, 16);
    paint(window);
    // A at 20 and 34 wide, then B 24 + 50 wide, then L.
    EXPECT_EQ(bar().items[1]->x, 54);
    EXPECT_EQ(bar().items[1]->width, 74);
    EXPECT_EQ(bar().items[0]->x, 128);
    EXPECT_EQ(path(), (std::vector<int>{l, b, a}));
}

TEST_F(BreadcrumbsTest, TheRootPopupListsTheTopLevelInLinesSizedToTheScale) {
    make_nested();
    const int below = host.add_layer(0, "below");
    const int above = host.add_layer(0, "above");
    host.pictures[0].insert(host.pictures[0].begin(), host.pictures[0].back());  // "above" to the bottom
    host.pictures[0].pop_back();
    open();
    activate(l);
    struct Case {
        int scale;
        float line, width, height;
    };
    for (const Case& k : {Case{100, 20, 200, 79}, Case{150, 30, 300, 118.5f}}) {
        host.config[layer_panel_scale_key] = k.scale;
        press(*bar().root_button);
        ASSERT_FALSE(popup_window()->shown_at.empty());
        const LRect shown = popup_window()->shown_at.back();
        EXPECT_EQ(shown.width, k.width) << k.scale;
        EXPECT_EQ(shown.height, k.height) << k.scale;
        ASSERT_EQ(popup().children().size(), 3u);
        EXPECT_EQ(line(0).layer_id, below);
        EXPECT_EQ(line(1).layer_id, a);
        EXPECT_EQ(line(2).layer_id, above);
        EXPECT_EQ(line(0).height, k.line);
    }
    // A's folder popup lists B and M; the lines of the active layer and of its folders have
    // their colours.
    host.config[layer_panel_scale_key] = 100;
    paint(window);
    press(*bar().items[2]->child_button);
    ASSERT_EQ(popup().children().size(), 2u);
    EXPECT_EQ(line(0).layer_id, b);
    EXPECT_EQ(line(1).layer_id, m);
    paint(popup_window());
    auto filled_with = [&](LControl& c, LColor colour) {
        const LPoint p = c.position_in_root();
        for (const auto& call : recording(popup_window()).calls)
            if (call.op == RecordingGraphics::Op::fill_rect && call.rect.x == p.x && call.rect.y == p.y &&
                call.color == colour)
                return true;
        return false;
    };
    EXPECT_TRUE(filled_with(*line(0).title, {0, 0, 1, 0.1f}));
    EXPECT_FALSE(filled_with(*line(1).title, {0, 0, 1, 0.1f}));
    activate(b);
    press(*bar().items[1]->child_button);
    paint(popup_window());
    EXPECT_TRUE(filled_with(*line(0).title, {0.6f, 0.6f, 1.0f, 0.7f}));

    // With no active layer the root popup is empty and 10 x s tall.
    activate(-1);
    press(*bar().root_button);
    EXPECT_TRUE(popup().children().empty());
    EXPECT_EQ(popup_window()->shown_at.back().height, 10);
}

TEST_F(BreadcrumbsTest, APickShowsAHiddenDressUpPartOnlyWithTheOption) {
    struct Case {
        const char* name;
        int option;
        int visible_after;
    };
    const Case cases[] = {{"hat@red", 1, 1}, {"hat|red", 1, 1}, {"hat@red", 0, 0}, {"hat", 1, 0}};
    std::vector<int> ids;
    for (const Case& k : cases) {
        ids.push_back(host.add_layer(0, k.name));
        host.layer(ids.back())->visible = 0;
    }
    open();
    activate(ids[0]);
    for (size_t i = 0; i < ids.size(); ++i) {
        host.dress_up = cases[i].option;
        press(*bar().root_button);
        // Lines run from the top of the list: the last layer first.
        pick(int(ids.size() - 1 - i));
        EXPECT_EQ(host.layer(ids[i])->visible, cases[i].visible_after) << cases[i].name << " " << cases[i].option;
        EXPECT_EQ(host.active_layer[0], ids[i]);
    }
}

TEST_F(BreadcrumbsTest, APickTwoClosedFoldersDeepOpensThemScrollsToTheRowAndClosesThePopup) {
    // 20 layers at the bottom, then P (closed) holding Q (closed) holding Z, then 20 more on top.
    for (int i = 0; i < 20; ++i) host.add_layer(0, "low " + std::to_string(i));
    host.add_layer(0, "</P>", 3);
    host.add_layer(0, "</Q>", 3);
    const int z = host.add_layer(0, "Z");
    const int q = host.add_layer(0, "Q", 2);
    const int p = host.add_layer(0, "P", 2);
    for (int i = 0; i < 20; ++i) host.add_layer(0, "high " + std::to_string(i));
    host.layer(z)->parent = q;
    host.layer(q)->parent = p;
    open();
    activate(q);
    EXPECT_EQ(path(), (std::vector<int>{q, p}));
    host.calls.clear();
    press(*bar().items[0]->child_button);
    ASSERT_EQ(popup().children().size(), 1u);
    pick(0);
    EXPECT_EQ(host.active_layer[0], z);
    EXPECT_EQ(host.layer(p)->section_kind, 1);
    EXPECT_EQ(host.layer(q)->section_kind, 1);
    EXPECT_EQ(host.count_calls("hide_popups"), 1);
    EXPECT_TRUE(PopupManager::instance()->open.empty());
    paint(window);
    EXPECT_GT(tree().scroll_pos_y, 0);
    EXPECT_EQ(tree().rows.at(z)->position_in(&tree()).y, 0);

    // Without a tree the pick still selects, and nothing scrolls.
    const float scrolled = tree().scroll_pos_y;
    LayerTreeView& shown = tree();
    bar().current_tree = nullptr;
    activate(q);
    press(*bar().items[0]->child_button);
    pick(0);
    EXPECT_EQ(host.active_layer[0], z);
    EXPECT_EQ(shown.scroll_pos_y, scrolled);
}

}  // namespace
}  // namespace kvdevu_test
