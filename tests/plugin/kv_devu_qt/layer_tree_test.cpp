// The layer tree of the layer+ panel over the test program: the tree built from the flat list,
// nodes kept by layer id and let go once their layer is gone, folders laid out open and closed,
// the rows' sizes, eyes, clipping marks and mask thumbnails.
#include "kv_devu_qt/panels/kv_plugin.h"
#include "plugin/kv_devu_qt/layer_panel_fixture.h"

namespace kvdevu_test {
namespace {

struct LayerTreeTest : LayerPanelTest {
    // From index 0: layer A, end marker, layer B, layer C, folder F (open).
    void make_folder_list() {
        a = host.add_layer(0, "A");
        end = host.add_layer(0, "</F>", 3);
        b = host.add_layer(0, "B");
        c = host.add_layer(0, "C");
        f = host.add_layer(0, "F", 1);
        host.layer(b)->parent = f;
        host.layer(c)->parent = f;
    }
    std::vector<std::shared_ptr<LControl>> top() { return tree().body->children(); }
    int listener_count() { return int(KVPlugin::instance()->listeners.size()); }
    int idle_handler_count() { return int(LControlManager::instance()->idle_handlers.size()); }

    int a = -1, end = -1, b = -1, c = -1, f = -1;
};

using Nodes = std::vector<std::shared_ptr<LControl>>;

TEST_F(LayerTreeTest, AFolderHoldsTheEntriesAboveItsEndMarkerAndClosedFoldersBuildTheSameNodes) {
    make_folder_list();
    open();
    const auto folder = tree().folders.at(f);
    const auto row_a = tree().rows.at(a), row_b = tree().rows.at(b), row_c = tree().rows.at(c);
    EXPECT_EQ(top(), (Nodes{folder, row_a}));
    EXPECT_EQ(folder->children(), (Nodes{row_c, row_b}));
    EXPECT_EQ(tree().rows.count(end), 0u);
    // Open: the children 12 in and w - 17 wide below the 40 pixel header, then a 10 pixel footer.
    const float w = folder->width;
    EXPECT_EQ((LRect{folder->header->x, folder->header->y, folder->header->width, folder->header->height}),
              (LRect{5, 1, w - 6, 40}));
    EXPECT_EQ(folder->items->x, 12);
    EXPECT_EQ(folder->items->y, 41);
    EXPECT_EQ(row_c->width, w - 17);
    EXPECT_EQ(row_b->y, row_c->height + 1);
    EXPECT_TRUE(folder->footer->visible);
    EXPECT_EQ((LRect{folder->footer->x, folder->footer->y, folder->footer->width, folder->footer->height}),
              (LRect{0, 41 + folder->items->height, w, 10}));
    EXPECT_EQ(folder->height, 41 + folder->items->height + 10);

    // Closed (the program's folder notification): the same nodes, the children hidden, 41 high.
    host.layer(f)->section_kind = 2;
    host.entries().on_folder_state_changed(f);
    paint(window);
    EXPECT_FALSE(folder->items->visible);
    EXPECT_FALSE(folder->footer->visible);
    EXPECT_EQ(folder->height, 41);
    EXPECT_EQ(row_a->y, folder->y + 41 + 3);
    list_changed();
    paint(window);
    EXPECT_EQ(top(), (Nodes{folder, row_a}));
    EXPECT_EQ(folder->children(), (Nodes{row_c, row_b}));
}

TEST_F(LayerTreeTest, AMovedLayerKeepsItsRowAndOddListsStillBuild) {
    make_folder_list();
    open();
    const auto row_b = tree().rows.at(b);
    host.layer(b)->parent = -1;
    host.move_layer_to(b, 0);
    EXPECT_EQ(tree().rows.at(b), row_b);
    EXPECT_EQ(top(), (Nodes{tree().folders.at(f), tree().rows.at(a), row_b}));
    EXPECT_EQ(tree().folders.at(f)->children(), (Nodes{tree().rows.at(c)}));

    // A folder without its end marker takes everything below it.
    host.take_out_layer(end);
    list_changed();
    EXPECT_EQ(top(), (Nodes{tree().folders.at(f)}));
    EXPECT_EQ(tree().folders.at(f)->children(), (Nodes{tree().rows.at(c), tree().rows.at(a), row_b}));

    // A stray end marker at the top level is a row named after it; no layers, no nodes shown.
    host.pictures[0] = {end};
    list_changed();
    paint(window);
    ASSERT_EQ(top().size(), 1u);
    EXPECT_EQ(top()[0], tree().rows.at(end));
    EXPECT_EQ(tree().rows.at(end)->title->text(), "</F>");
    host.pictures[0].clear();
    list_changed();
    EXPECT_TRUE(top().empty());
}

TEST_F(LayerTreeTest, WithoutLayerInfoEveryEntryIsARowAndWithoutTheValidityTestNodesStay) {
    make_folder_list();
    open();
    host.block.host_op_table.get_layer_info = nullptr;
    list_changed();
    frame();
    EXPECT_EQ(top().size(), 5u);
    EXPECT_EQ(top()[0], tree().rows.at(f));
    EXPECT_EQ(tree().rows.at(f)->title->text(), "");

    host.block.host_op_table.is_layer_valid = nullptr;
    const auto row_a = tree().rows.at(a);
    host.delete_layer(a);
    list_changed();
    frame();
    EXPECT_EQ(tree().rows.at(a), row_a) << "nothing can be told stale";
    EXPECT_EQ(top().size(), 4u);
}

TEST_F(LayerTreeTest, DeletedLayersLeaveNoNodeListenerOrIdleHandlerWhileAnUndoneDeletionReusesItsRow) {
    const int kept = host.add_layer(0, "kept");
    open();
    const int listeners = listener_count(), idle_handlers = idle_handler_count();
    std::vector<int> added;
    for (int i = 0; i < 100; ++i) added.push_back(host.add_layer(0, "layer " + std::to_string(i)));
    host.entries().on_layer_added(0);
    frame();
    EXPECT_EQ(tree().rows.size(), 101u);
    EXPECT_GT(listener_count(), listeners + 100);
    EXPECT_EQ(idle_handler_count(), idle_handlers + 100);

    for (int id : added) host.delete_layer(id);
    host.entries().on_layer_removed(0);
    frame();
    EXPECT_EQ(tree().rows.size(), 1u);
    EXPECT_EQ(listener_count(), listeners);
    EXPECT_EQ(idle_handler_count(), idle_handlers);

    // Taken out and brought back by undo: the layer stayed valid, so its row is the same one.
    const auto row = tree().rows.at(kept);
    host.take_out_layer(kept);
    host.entries().on_layer_removed(0);
    EXPECT_TRUE(top().empty());
    host.restore_layer(kept, 0);
    host.entries().on_layer_added(0);
    EXPECT_EQ(top(), (Nodes{row}));
}

TEST_F(LayerTreeTest, RowsFollowTheThumbnailSizeAndScaleWhileFolderHeadersStay40High) {
    make_folder_list();
    open();
    const auto row = tree().rows.at(a);
    const auto header = tree().folders.at(f)->header;
    EXPECT_EQ(row->height, 40);
    EXPECT_EQ(row->visible_button->x, 5);
    EXPECT_EQ(row->visible_button->width, 20);
    struct Case {
        int thumbnail, scale;
        float row, column, header_eye, header_mark, header_button;
    };
    const Case cases[] = {{200, 400, 800, 80, 80, 60, 80}, {40, 50, 20, 10, 10, 7.5f, 10}, {40, 100, 40, 20, 20, 15, 20}};
    for (const Case& k : cases) {
        host.config[layer_thumbnail_size_key] = k.thumbnail;
        host.config[layer_panel_scale_key] = k.scale;
        frame();
        EXPECT_EQ(row->height, k.row) << k.scale;
        EXPECT_EQ(row->visible_button->width, k.column) << k.scale;
        EXPECT_EQ(row->thumbnail->height, k.row) << k.scale;
        EXPECT_EQ(header->height, 40) << k.scale;
        EXPECT_EQ(header->visible_button->width, k.header_eye) << k.scale;
        EXPECT_EQ(header->group_mark->width, k.header_mark) << k.scale;
        EXPECT_EQ(header->folder_button->width, k.header_button) << k.scale;
    }
}

TEST_F(LayerTreeTest, MaskThumbnailsFollowTheMaskAtTheIdleTickAndClippingMarksFollowAtOnce) {
    make_folder_list();
    open();
    const auto row = tree().rows.at(a);
    EXPECT_FALSE(row->mask_thumbnail->visible);
    EXPECT_FALSE(row->group_mark->visible);
    host.layer(a)->has_mask = 1;
    EXPECT_FALSE(row->mask_thumbnail->visible);
    frame();
    EXPECT_TRUE(row->mask_thumbnail->visible);
    EXPECT_EQ(row->mask_thumbnail->x, row->thumbnail->x + row->thumbnail->width);
    host.layer(a)->has_mask = 0;
    frame();
    EXPECT_FALSE(row->mask_thumbnail->visible);

    // Clipping goes through the program, which reports it; another property changes nothing.
    set_layer_property(a, 8, 1);
    EXPECT_TRUE(row->group_mark->visible);
    paint(window);
    EXPECT_EQ(row->thumbnail->x, row->group_mark->x + row->group_mark->width);
    host.layer(a)->clipping = 0;
    host.entries().on_layer_property_changed(a, 2);
    EXPECT_TRUE(row->group_mark->visible);
    host.entries().on_layer_property_changed(a, 8);
    EXPECT_FALSE(row->group_mark->visible);
}

TEST_F(LayerTreeTest, DraggingFromOneEyeOverFourMoreGivesAllFiveItsNewState) {
    std::vector<int> ids;
    for (int i = 0; i < 6; ++i) ids.push_back(host.add_layer(0, "L" + std::to_string(i)));
    open();
    // Rows from the top: ids 5 down to 0; press the eye of 5, drag over 4..1, release.
    auto eye = [&](int id) -> LControl& { return *tree().rows.at(id)->visible_button; };
    left_down(at(eye(5), 5, 10));
    for (int id = 4; id >= 1; --id) move(at(eye(id), 5, 10));
    left_up(at(eye(1), 5, 10));
    for (int id = 1; id <= 5; ++id) EXPECT_EQ(host.layer(id)->visible, 0) << id;
    EXPECT_EQ(host.layer(0)->visible, 1);
    // A hover without the button sends nothing.
    host.calls.clear();
    move(at(eye(0), 5, 10));
    EXPECT_EQ(host.count_calls("set_layer_property"), 0);
    // A folder button opens and closes its folder.
    const int folder = host.add_layer(0, "F", 2);
    list_changed();
    paint(window);
    press(*tree().folders.at(folder)->header->folder_button);
    EXPECT_EQ(host.layer(folder)->section_kind, 1);
}

}  // namespace
}  // namespace kvdevu_test
