// The id blocks' rules and handlers, run through the dispatcher: the rows that are never
// enabled, the layout files, the selection steps, layers made, recoloured, chosen and moved past
// folders, the layer-mask edit mode, the sample brushes, the tools and the command sounds.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/core/channel_to_load.h"
#include "app/commands/command_dispatcher.h"
#include "app/commands/command_handlers.h"
#include "app/plugin_host/plugin_manager.h"
#include "app/window/window_manager.h"
#include "app/app_fixture.h"
#include "paint/brush/brush.h"
#include "paint/brush/brush_mgr.h"
#include "paint/canvas/canvas_view.h"
#include "paint/color/color_mgr.h"
#include "paint/layer/image_object.h"
#include "paint/bitmap/bitmap.h"
#include "paint/layer/layer.h"
#include "paint/layer/layer_image.h"
#include "paint/picture/pic.h"
#include "paint/seams/app_picture_services.h"
#include "paint/seams/paint_modes.h"
#include "paint/seams/stroke_options.h"
#include "paint/settings/config_params.h"
#include "paint/tiles/tile_mgr.h"
#include "paint/tiles/tile_views.h"
#include "paint/tiles/tiles.h"
#include "paint/tools/tool_data.h"

namespace handlers_test {

using namespace paint;

// Starts the application with one window and one 200 by 160 picture for each test. Most tests run
// a command by its id and then look at the picture, so pic must be the current picture when the
// command runs.
class HandlersTest : public testing::Test {
protected:
    HandlersTest()
    {
        fixture.start();
        fixture.app->ui_mgr->new_main_form(-1);
        pic = fixture.app->new_picture(200, 160, 72, "");
    }
    ~HandlersTest() override
    {
        // Both settings are globals that outlive the application, so a test that stops halfway
        // would pass them on to the next. The fixture member is destroyed only after this body, so
        // the application still exists here.
        layer_mask_edit_mode = 0;
        params::wav_dir.clear();
    }

    // The right and bottom edges are excluded: (10, 10, 20, 20) marks 10 by 10 pixels. The
    // rectangle must fit the mask and x1 must not be less than x0, because the difference is
    // turned into an unsigned size.
    void select_rect(int x0, int y0, int x1, int y1)
    {
        for (int y = y0; y < y1; ++y)
            std::memset(pic->selection_mask()->row(y) + x0, 255, size_t(x1 - x0));
        // Writing the mask directly does not raise this flag, and it has to agree with the mask.
        pic->has_selection = 1;
    }

    // The names of the picture's layers, bottom first.
    std::vector<std::string> layer_names() const
    {
        std::vector<std::string> names;
        for (int i = 0; i < pic->layer_count(); ++i)
            names.push_back(pic->layer_at(i)->name);
        return names;
    }
    // The index counts from the bottom, and layers at or above it move up by one.
    Layer* named_layer(const std::string& name, int index)
    {
        Layer* layer = pic->new_layer(index);
        layer->name = name;
        return layer;
    }

    AppFixture fixture;
    Pic* pic = nullptr;
};

TEST_F(HandlersTest, RowsThatAreNeverEnabledAndUnlistedIds)
{
    const int32_t never[] = {0x8212, 0x8213, 0x8D35, 0x8D36, 0x8D45, 0x8D46, 0x8D11, 0x8D14,
                             0x8209, 0x8305, 0x8405, 0x8506, 0x8618, 0x8705, 0x8D50, 0x8E12};
    // The first pass runs with the picture open, the second after its view was closed, so the rows
    // are shown to be disabled in both states.
    for (int state = 0; state < 2; ++state) {
        for (int32_t id : never)
            EXPECT_FALSE(is_command_enabled(id)) << std::hex << id << " state " << state;
        // Without any picture or view.
        fixture.app->close_view(fixture.app->current_view());
    }
    // These two need no picture and stay enabled after the views are closed, while an id without a
    // rule counts as disabled.
    EXPECT_TRUE(is_command_enabled(0x8211));
    EXPECT_TRUE(is_command_enabled(0x8D06));
    EXPECT_FALSE(is_command_enabled(0x8214));
}

TEST_F(HandlersTest, FileAndWindowRows)
{
    EXPECT_TRUE(is_command_enabled(0x8D80));
    EXPECT_TRUE(is_command_enabled(0x8D7A));
    // One id both hides and shows the tool windows, so it is run twice.
    run_command(0x8D06);
    EXPECT_TRUE(fixture.app->tool_windows_hidden);
    run_command(0x8D06);
    EXPECT_FALSE(fixture.app->tool_windows_hidden);

    const int views = fixture.app->open_views.size();
    ASSERT_TRUE(is_command_enabled(0x8208));
    run_command(0x8208);
    EXPECT_EQ(fixture.app->open_views.size(), views - 1);
}

TEST_F(HandlersTest, LayoutLoadIsEnabledOnlyWhileItsFileExistsAndDoesNothing)
{
    EXPECT_FALSE(is_command_enabled(0x8D41));
    fixture.write("config/layout1.cfg", "x");
    // Nothing but the file has changed since the first check, so the rule looks for the file at
    // each call. Each layout id depends on its own file, which is why the next one stays disabled.
    EXPECT_TRUE(is_command_enabled(0x8D41));
    EXPECT_FALSE(is_command_enabled(0x8D42));
    const int layers = pic->layer_count();
    run_command(0x8D41);
    EXPECT_EQ(pic->layer_count(), layers);
    EXPECT_EQ(fixture.read("config/layout1.cfg"), "x");
    EXPECT_TRUE(fixture.messages.empty());
}

TEST_F(HandlersTest, SelectionMovesOneScreenPixelAtHighZoomAndOnePicturePixelOtherwise)
{
    struct row {
        double zoom;
        int step;
    };
    // The step is one screen pixel measured in picture pixels, but at least 1. At zoom 0.25 it is
    // 1 / 0.25 = 4; at zoom 4.0 it would be a quarter pixel and becomes 1.
    for (const row& r : {row{4.0, 1}, row{0.25, 4}, row{1.0, 1}}) {
        // A new picture for each row lets the floating object start from offset zero.
        pic = fixture.app->new_picture(200, 160, 72, "");
        select_rect(10, 10, 20, 20);
        get_current_canvas_view()->zoom = r.zoom;
        run_command(0x8317);
        // The first move lifts the selected pixels into a floating object. The second moves that
        // same object, so y keeps the first step and x shows only the second.
        ASSERT_NE(pic->float_object, nullptr);
        EXPECT_EQ(pic->float_object->y, r.step) << r.zoom;
        run_command(0x8318);
        EXPECT_EQ(pic->float_object->x, -r.step) << r.zoom;
        EXPECT_EQ(pic->running_command, 0);
    }
}

TEST_F(HandlersTest, NewOneAndEightBitLayersTakeTheSelectColour)
{
    set_select_color_rgb({10, 20, 30});
    for (const int32_t id : {0x8513, 0x8514}) {
        // The layer that is current now is the reference: the new one must appear directly above
        // it and become current itself.
        Layer* below = pic->current_layer();
        run_command(id);
        Layer* layer = pic->current_layer();
        ASSERT_NE(layer, below);
        EXPECT_EQ(pic->index_of(layer), pic->index_of(below) + 1);
        EXPECT_EQ(layer->color_mode, id == 0x8513 ? 1 : 2);
        EXPECT_EQ(std::vector<int>(layer->color, layer->color + 3), (std::vector<int>{10, 20, 30}));
    }
}

TEST_F(HandlersTest, VectorLayersRecordStrokesOrAreVectorLayers)
{
    run_command(0x8505);
    // The two flags tell the kinds apart: {0, 1} for the first command, {1, 1} for the second.
    EXPECT_EQ(std::vector<int>(pic->current_layer()->vector_flags, pic->current_layer()->vector_flags + 2),
              (std::vector<int>{0, 1}));
    run_command(0x8507);
    EXPECT_EQ(std::vector<int>(pic->current_layer()->vector_flags, pic->current_layer()->vector_flags + 2),
              (std::vector<int>{1, 1}));
    // The picture's first layer plus one from each command.
    EXPECT_EQ(pic->layer_count(), 3);
}

// Each row switches one property of the current layer or picture, and back.
TEST_F(HandlersTest, LayerPropertyRows)
{
    run_command(0x8501);
    Layer* layer = pic->current_layer();
    // The reader takes both the picture and the layer because one of the properties belongs to the
    // picture. Equal on and off ids mean a command that toggles.
    struct row {
        int32_t on, off;
        int (*value)(const Pic&, const Layer&);
        int changed;
    };
    const row rows[] = {
        {0x8520, 0x8521, [](const Pic&, const Layer& l) { return int(l.clipping); }, 1},
        {0x853C, 0x853C, [](const Pic&, const Layer& l) { return int(l.protect_alpha); }, 1},
        {0x8538, 0x8538, [](const Pic& p, const Layer&) { return int(p.current_layer_only); }, 1},
        {0x8582, 0x8580, [](const Pic&, const Layer& l) { return int(l.color_mode); }, 2},
    };
    for (const row& r : rows) {
        const int before = r.value(*pic, *layer);
        ASSERT_TRUE(is_command_enabled(r.on)) << std::hex << r.on;
        run_command(r.on);
        EXPECT_EQ(r.value(*pic, *layer), r.changed) << std::hex << r.on;
        // A command with a separate counterpart is disabled once its state is reached. A toggle
        // must stay enabled, or it could not switch back.
        if (r.on != r.off) {
            EXPECT_FALSE(is_command_enabled(r.on)) << std::hex << r.on;
        }
        run_command(r.off);
        EXPECT_EQ(r.value(*pic, *layer), before) << std::hex << r.off;
    }
}

TEST_F(HandlersTest, LayerColourChangeRecoloursTheLayerAndEveryTileRecord)
{
    // The picture's first layer has no colour of its own to change, so the command starts
    // disabled.
    EXPECT_FALSE(is_command_enabled(0x8516));
    set_select_color_rgb({1, 2, 3});
    run_command(0x8513);
    Layer* layer = pic->current_layer();
    // Choosing another colour does not touch the layer; the command run below applies it.
    set_select_color_rgb({200, 100, 50});
    ASSERT_TRUE(is_command_enabled(0x8516));
    run_command(0x8516);
    EXPECT_EQ(layer->color_mode, 1);
    EXPECT_EQ(std::vector<int>(layer->color, layer->color + 3), (std::vector<int>{200, 100, 50}));
    Tiles& grid = *layer->image->base;
    // Every tile record holds its own copy of the layer's colour and kind, so all of them are
    // visited. A tile left out would keep 1, 2, 3.
    for (int row = 0; row < grid.rows(); ++row)
        for (int col = 0; col < grid.cols(); ++col) {
            const Tile& tile = *grid.tile(col, row);
            EXPECT_EQ(std::vector<int>({tile.r, tile.g, tile.b}), (std::vector<int>{200, 100, 50}));
            EXPECT_EQ(tile.kind, 1);
        }
}

TEST_F(HandlersTest, ChoosingAndMovingAtTheEndsOfTheList)
{
    Layer* bottom = pic->current_layer();
    // With a single layer there is nothing to move past and nothing else to choose.
    EXPECT_FALSE(is_command_enabled(0x8554));
    EXPECT_FALSE(is_command_enabled(0x8553));
    EXPECT_FALSE(is_command_enabled(0x8550));
    run_command(0x8501);
    Layer* top = pic->current_layer();
    EXPECT_TRUE(is_command_enabled(0x8554));
    EXPECT_FALSE(is_command_enabled(0x8551));
    // 0x8550 chooses the layer below and 0x8551 the one above, while 0x8554 moves the current
    // layer down and leaves it current.
    run_command(0x8550);
    EXPECT_EQ(pic->current_layer(), bottom);
    run_command(0x8551);
    EXPECT_EQ(pic->current_layer(), top);
    run_command(0x8554);
    EXPECT_EQ(pic->index_of(top), 0);
    EXPECT_EQ(pic->current_layer(), top);
    EXPECT_FALSE(is_command_enabled(0x8554));
}

// Bottom first: L0, the folder F (its end marker, A, the header), L1.
TEST_F(HandlersTest, MovingPastOpenAndClosedFolders)
{
    Layer* l0 = pic->current_layer();
    l0->name = "L0";
    // A folder adds two entries, its end marker at index 1 and its header above. Inserting A at 2
    // therefore puts it between them, and L1 at 4 lands on top.
    Layer* folder = pic->new_folder(1);
    folder->name = "F";
    named_layer("A", 2);
    Layer* l1 = named_layer("L1", 4);
    // The marker's name is read from the list, so the test does not depend on how it is worded.
    const std::string end = pic->layer_at(1)->name;
    ASSERT_EQ(layer_names(), (std::vector<std::string>{"L0", end, "A", "F", "L1"}));

    struct row {
        bool closed;
        Layer* moved;
        int32_t id;
        std::vector<std::string> after;
    };
    const row rows[] = {
        {false, l1, 0x8554, {"L0", end, "A", "L1", "F"}},   // into the open folder, at its top
        {true, l1, 0x8554, {"L0", "L1", end, "A", "F"}},    // past the closed folder
        {false, l0, 0x8553, {end, "L0", "A", "F", "L1"}},   // into the open folder, at its bottom
        {true, l0, 0x8553, {end, "A", "F", "L0", "L1"}},    // past the closed folder
    };
    for (const row& r : rows) {
        // The folder's state decides the path: an open one is entered one entry at a time, a
        // closed one is passed as a single block.
        pic->set_section_type(folder, r.closed ? SECTION_CLOSED_FOLDER : SECTION_OPEN_FOLDER);
        // The type is changed directly, so the tree is rebuilt before the move has to work with
        // it.
        pic->rebuild_tree();
        pic->set_current_layer(r.moved);
        run_command(r.id);
        EXPECT_EQ(layer_names(), r.after) << r.moved->name << std::hex << r.id << " closed " << r.closed;
        // This undoes the move, so each row starts from the same order; the ASSERT stops the test
        // if it does not, since later rows would then mean nothing.
        run_command(0x8301);
        ASSERT_EQ(layer_names(), (std::vector<std::string>{"L0", end, "A", "F", "L1"}));
    }

    // An open folder moves down as a whole, below the layer under its end marker.
    pic->set_section_type(folder, SECTION_OPEN_FOLDER);
    pic->rebuild_tree();
    // The header is the entry to make current for moving the folder. Its marker and contents go
    // along in their order, and L0 ends up above all three.
    pic->set_current_layer(folder);
    run_command(0x8554);
    EXPECT_EQ(layer_names(), (std::vector<std::string>{end, "A", "F", "L0", "L1"}));
}

// Kept at namespace level so that the plug-in's callback can write to it without capturing
// anything.
int last_app_state_told = -1;

TEST_F(HandlersTest, LayerMaskEditModeFlipsAndTellsThePlugins)
{
    // No state equals -1 here, so the value shows whether the callback ran at all.
    last_app_state_told = -1;
    NPluginManager plugins;
    // A plug-in made by hand: loaded, with the one entry the command calls.
    auto* plugin = new NPlugin("hand");
    // No library is opened for this plug-in, so the flag is set by hand.
    plugin->loaded = true;
    plugin->api.entries.on_app_state_changed = [](int state) { last_app_state_told = state; };
    plugins.plugins.push_back(plugin);
    run_command(0x8570);
    EXPECT_EQ(layer_mask_edit_mode, 1);
    // Entering the edit mode is reported to plug-ins as state 4.
    EXPECT_EQ(last_app_state_told, 4);
    EXPECT_TRUE(is_command_checked(0x8570));
    run_command(0x8570);
    EXPECT_EQ(layer_mask_edit_mode, 0);
}

TEST_F(HandlersTest, MaskAndSelectionExchangeRules)
{
    // With neither a mask nor a selection, all three are disabled.
    EXPECT_FALSE(is_command_enabled(0x8571));
    EXPECT_FALSE(is_command_enabled(0x8572));
    EXPECT_FALSE(is_command_enabled(0x8576));
    select_rect(0, 0, 64, 64);
    // A selection is enough to make a mask from it, but 0x8575 also waits for the mask to exist.
    EXPECT_TRUE(is_command_enabled(0x8572));
    EXPECT_FALSE(is_command_enabled(0x8575));
    run_command(0x8572);
    ASSERT_TRUE(pic->current_layer()->has_mask());
    // Once the layer has its mask, the whole group is enabled, including the ids refused above.
    for (const int32_t id : {0x8571, 0x8573, 0x8574, 0x8575, 0x8576})
        EXPECT_TRUE(is_command_enabled(id)) << std::hex << id;
}

TEST_F(HandlersTest, SampleBrushTextsSetTheirCorrection)
{
    struct row {
        int32_t id;
        int n16, n45;
    };
    for (const row& r : {row{0x8901, 3, 2}, row{0x8902, 8, 7}}) {
        const std::string text = sample_brush_text(r.id);
        EXPECT_EQ(text.size(), 481u);
        // The literal is split because a hex escape takes in every hex digit that follows, so the
        // 2 would otherwise become part of \x7e.
        EXPECT_NE(text.find("b.bitmap_file=\x89\x7e" "2|"), std::string::npos);
        run_command(r.id);
        const c_brush* brush = current_brush();
        ASSERT_NE(brush, nullptr);
        // Parameters 16 and 45 differ between the two samples, 3 and 2 against 8 and 7, so running
        // the second must replace the values of the first.
        EXPECT_EQ(brush->param(16).as_int, r.n16);
        EXPECT_EQ(brush->param(45).as_int, r.n45);
    }
}

TEST_F(HandlersTest, ToolBlockSelectsEachToolAndStrokeMode)
{
    struct row {
        int32_t id;
        int tool;
        int mode;
    };
    // A tool of 0 marks a row that checks the stroke mode instead. Mode 1 comes last, after mode
    // 6, so that reaching it takes a real change; tool 2 follows tool 29 in the same way.
    const row rows[] = {
        {0x8C02, 3, 0},  {0x8C03, 5, 0},  {0x8C04, 6, 0},  {0x8C10, 11, 0}, {0x8C20, 8, 0},  {0x8C21, 7, 0},
        {0x8C22, 13, 0}, {0x8C23, 15, 0}, {0x8C24, 17, 0}, {0x8C25, 33, 0}, {0x8C30, 1, 0},  {0x8C31, 9, 0},
        {0x8C32, 10, 0}, {0x8C40, 4, 0},  {0x8C50, 12, 0}, {0x8C51, 16, 0}, {0x8C60, 29, 0}, {0x8C01, 2, 0},
        {0x8CA2, 0, 2},  {0x8CA3, 0, 3},  {0x8CA4, 0, 4},  {0x8CA5, 0, 5},  {0x8CA6, 0, 6},  {0x8CA1, 0, 1},
    };
    for (const row& r : rows) {
        ASSERT_TRUE(is_command_enabled(r.id)) << std::hex << r.id;
        run_command(r.id);
        if (r.tool)
            EXPECT_EQ(get_current_tool(), r.tool) << std::hex << r.id;
        else
            EXPECT_EQ(get_stroke_mode(), r.mode) << std::hex << r.id;
    }
    // An id in a gap of the block selects nothing and is disabled.
    EXPECT_FALSE(is_command_enabled(0x8C05));
}

TEST_F(HandlersTest, SoundsOnAndOff)
{
    // Sound is on while the folder name is set, and an empty name turns it off.
    run_command(0x8E16);
    EXPECT_EQ(params::wav_dir, "wav");
    run_command(0x8E15);
    EXPECT_EQ(params::wav_dir, "");
}

TEST_F(HandlersTest, UndoHistoryClearedOnlyWhenThereIsHistory)
{
    EXPECT_FALSE(is_command_enabled(0x8303));
    // Each new layer is recorded for undo, which gives the command something to clear.
    run_command(0x8501);
    run_command(0x8501);
    ASSERT_TRUE(is_command_enabled(0x8303));
    run_command(0x8303);
    EXPECT_FALSE(pic->can_undo());
    EXPECT_FALSE(is_command_enabled(0x8303));
}

TEST_F(HandlersTest, ClearingTheHistoryDropsAFloatingSelectionFirst)
{
    Layer* layer = pic->current_layer();
    Tile* tile = layer->base_tile(0, 0);
    pic->tile_mgr->alloc_tile_buffer(tile);
    std::memset(tile->data, 0, Tile::kFullBytes);
    // The alpha byte of pixel (10, 10), at (10 * 64 + 10) * 4 + 3 = 2603. It is the only opaque
    // pixel, so its path can be followed.
    tile->data[(10 * 64 + 10) * 4 + 3] = 255;
    select_rect(10, 10, 11, 11);
    // Moves the one selected pixel a step to the right, which leaves it floating above the layer.
    run_command(0x8319);
    ASSERT_NE(pic->float_object, nullptr);
    ASSERT_TRUE(is_command_enabled(0x8303));
    run_command(0x8303);
    EXPECT_EQ(pic->float_object, nullptr);
    EXPECT_TRUE(fixture.messages.empty());
    const c_tile_rgba_read pixels(layer->base_tile(0, 0));
    // The floating pixel was put down at (11, 10), where the move had brought it, and not returned
    // to (10, 10). Clearing the history therefore loses no picture content.
    EXPECT_EQ(pixels.pixels()[(10 * 64 + 11) * 4 + 3], 255);
    EXPECT_EQ(pixels.pixels()[(10 * 64 + 10) * 4 + 3], 0);
}

TEST_F(HandlersTest, ChannelsAndTheSpareChannel)
{
    EXPECT_FALSE(is_command_enabled(0x8614));
    EXPECT_FALSE(is_command_enabled(0x8619));
    // Makes a channel and chooses it, which is enough for 0x8614. 0x8615 needs a selection as
    // well.
    run_command(0x8616);
    ASSERT_NE(pic->current_alpha_channel, nullptr);
    EXPECT_TRUE(is_command_enabled(0x8614));
    EXPECT_FALSE(is_command_enabled(0x8615));
    select_rect(0, 0, 10, 10);
    EXPECT_TRUE(is_command_enabled(0x8615));
    channel_to_load().set(pic, pic->current_alpha_channel);
    EXPECT_TRUE(is_command_enabled(0x8619));
    // The spare channel is shared by the whole program and would otherwise keep pointing at this
    // picture and its channel after the test.
    channel_to_load().set(nullptr, nullptr);
    run_command(0x8617);
    EXPECT_EQ(pic->current_alpha_channel, nullptr);
}

}  // namespace handlers_test
