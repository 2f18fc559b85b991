// The command dispatcher: ids and blocks, the enable test with the vector-layer restriction, the
// running-command guard, the sounds, exceptions, the checked table and the command objects.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <stdexcept>

#include "app/commands/command.h"
#include "app/commands/command_blocks.h"
#include "app/commands/command_dispatcher.h"
#include "app/commands/picture_commands.h"
#include "app/window/main_window.h"
#include "app/window/window_manager.h"
#include "app/app_fixture.h"
#include "paint/picture/layer_pixels.h"
#include "paint/formats/safe_save.h"
#include "paint/tiles/tile_mgr.h"
#include <QProcess>
#include "paint/base/kv_bad_alloc.h"
#include "paint/bitmap/bitmap.h"
#include "paint/brush/brush_mgr.h"
#include "paint/canvas/canvas_view.h"
#include "paint/color/color_mgr.h"
#include "paint/layer/layer.h"
#include "paint/picture/pic.h"
#include "paint/seams/app_picture_services.h"
#include "paint/seams/paint_modes.h"
#include "paint/seams/stroke_options.h"
#include "paint/settings/config_params.h"
#include "paint/tiles/tile_views.h"
#include "platform/test_hooks.h"
#include "platform/win32_sound.h"

namespace {

using namespace paint;

// What a test block handler saw: the ids it ran and the picture's running command meanwhile.
struct block_probe {
    std::vector<int32_t> ran;
    // Runs parallel to ran: entry i is the picture's running_command while ran[i] was handled, or
    // -1 without a current picture.
    std::vector<int32_t> running;
    // The single answer given for every id of a taken block.
    bool enabled = true;
    std::function<void(int32_t)> action;
};
// The block handlers are plain functions without a context argument, so they reach the test's
// state through this pointer. It is valid only between the fixture's constructor and destructor.
block_probe* probe = nullptr;

bool probe_enabled(int32_t) { return probe->enabled; }
void probe_run(int32_t id)
{
    probe->ran.push_back(id);
    Pic* pic = get_current_pic();
    probe->running.push_back(pic ? pic->running_command : -1);
    // Runs after both records are made, so an action that throws still leaves its id in them.
    if (probe->action)
        probe->action(id);
}

class CommandsTest : public testing::Test {
protected:
    CommandsTest()
    {
        // The application is used only after start(); the new picture then becomes the one the
        // dispatcher works on.
        fixture.start();
        pic = fixture.app->new_picture(100, 80, 72, "");
        probe = &seen;
    }
    ~CommandsTest() override
    {
        // The old handlers go back before probe is cleared, since the probe handlers dereference
        // it unchecked. A test takes each base at most once, so the saved handler is the one that
        // was there before the test.
        for (const auto& [base, handler] : replaced)
            set_command_block_handler(base, handler);
        probe = nullptr;
        params::wav_dir.clear();
        kvplatform::set_sound_handler(nullptr);
    }

    // The test's probe answers for the block.
    void take_block(int32_t base)
    {
        // set_command_block_handler hands back the handler it replaces, which is kept with its
        // base for the destructor.
        replaced.emplace_back(base, set_command_block_handler(base, {probe_enabled, probe_run}));
    }
    void select_rect(int x0, int y0, int x1, int y1)
    {
        // The far edges are exclusive: (0, 0, 10, 10) marks columns and rows 0 to 9. The rectangle
        // must lie inside the mask, as nothing clips it, and the flag is set by hand because the
        // bytes are written directly.
        for (int y = y0; y < y1; ++y)
            std::memset(pic->selection_mask()->row(y) + x0, 255, size_t(x1 - x0));
        pic->has_selection = 1;
    }
    // Needs an open view, because the pointer is dereferenced without a check.
    CanvasView& view() { return *get_current_canvas_view(); }
    // Tests compare this count before and after a command, so earlier messages do not matter.
    int unknown_errors() const { return int(std::count(fixture.messages.begin(), fixture.messages.end(), "Unknown Error")); }

    AppFixture fixture;
    Pic* pic = nullptr;
    block_probe seen;
    std::vector<std::pair<int32_t, command_block_handler>> replaced;
};

TEST(CommandIdsTest, BlocksEndBeforeItem0xFF)
{
    // The base is the id with its low byte cleared, so 0x82FE gives 0x8200. A low byte of 0xFF
    // belongs to no block, and neither do ids below 0x8200 or negative ones; those give -1.
    const struct {
        int32_t id, base;
    } rows[] = {{0x8200, 0x8200}, {0x82FE, 0x8200}, {0x82FF, -1}, {0x8300, 0x8300}, {0x90EC, 0x9000},
                {0xA0FE, 0xA000}, {0, -1},          {0x81FF, -1},   {0x7FFF, -1},     {-5, -1}};
    for (const auto& row : rows)
        EXPECT_EQ(command_block_base(row.id), row.base) << std::hex << row.id;
}

TEST_F(CommandsTest, IdZeroIsEnabledAndNeitherItNor0x82FFRunsAnything)
{
    // The probe would accept any id, so the refusal of 0x82FF comes from the dispatcher, and an id
    // passed on by mistake would show up in seen.ran.
    take_block(0x8200);
    take_block(0x9000);
    EXPECT_TRUE(is_command_enabled(0));
    EXPECT_FALSE(is_command_enabled(0x82FF));
    run_command(0);
    run_command(0x82FF);
    EXPECT_TRUE(seen.ran.empty());
    EXPECT_EQ(pic->running_command, 0);
}

TEST_F(CommandsTest, ACommandObjectAloneDecidesAndSetsNoRunningCommand)
{
    // Id 0x8301 lies in the taken block but has a command object, which must win over the probe.
    // Selecting everything supplies the step to undo, and the vanished selection shows that the
    // object ran.
    take_block(0x8300);
    pic->select_all();
    ASSERT_TRUE(pic->can_undo());
    EXPECT_EQ(find_command(0x8301)->name(), "undo");
    run_command(0x8301);
    EXPECT_TRUE(seen.ran.empty());
    EXPECT_FALSE(pic->has_selection);
    EXPECT_EQ(pic->running_command, 0);
}

TEST_F(CommandsTest, ABlockHandlerRunsUnderTheRecordedIdExceptViewsWindowsAndOptions)
{
    for (const int32_t base : {0x8300, 0x8B00, 0x8D00, 0x9000})
        take_block(base);
    // 0x9060 and 0x9061 sit on either side of a limit: the first still runs with its id recorded,
    // while the second sees 0, as do the 0x8B00 and 0x8D00 ids.
    for (const int32_t id : {0x8316, 0x8B12, 0x8D06, 0x9060, 0x9061, 0x9002})
        run_command(id);
    EXPECT_EQ(seen.ran, (std::vector<int32_t>{0x8316, 0x8B12, 0x8D06, 0x9060, 0x9061, 0x9002}));
    EXPECT_EQ(seen.running, (std::vector<int32_t>{0x8316, 0, 0, 0x9060, 0, 0}));
    // The recorded id is cleared again once the handler has returned.
    EXPECT_EQ(pic->running_command, 0);
}

TEST_F(CommandsTest, OptionsOnlyFrom0x9002To0x90ECAndOtherIdsNever)
{
    take_block(0x9000);
    // The probe says yes to everything, so the refusals just outside 0x9002 to 0x90EC are the
    // dispatcher's own.
    EXPECT_FALSE(is_command_enabled(0x9001));
    EXPECT_TRUE(is_command_enabled(0x9002));
    EXPECT_TRUE(is_command_enabled(0x90EC));
    EXPECT_FALSE(is_command_enabled(0x90ED));
    // From here on the ids lie outside the taken block, so the probe has no part in the answers.
    EXPECT_FALSE(is_command_enabled(0x8100));
    EXPECT_FALSE(is_command_enabled(0x9300));
    EXPECT_TRUE(is_command_enabled(0x8901));
    EXPECT_TRUE(is_command_enabled(0x9105));
    EXPECT_TRUE(is_command_enabled(0x9B01));
    EXPECT_TRUE(is_command_enabled(0xA001));
}

TEST_F(CommandsTest, TheVectorLayerRestriction)
{
    take_block(0x8300);
    take_block(0x9000);
    // Flag 0 alone is enough to bring the current layer under the restriction.
    pic->current_layer()->vector_flags[0] = 1;
    // Refused only because there is nothing to undo yet. The selection made next adds a step, and
    // the id is then enabled in spite of the vector layer.
    EXPECT_FALSE(is_command_enabled(0x8301));
    pic->select_all();
    EXPECT_TRUE(is_command_enabled(0x8301));   // its own rule
    // The probe would allow this id, so the vector layer is what turns it off. The following lines
    // check permitted and refused ids in pairs, such as 0x8B20 and 0x8B21.
    EXPECT_FALSE(is_command_enabled(0x8316));
    EXPECT_FALSE(is_command_enabled(0x8B21));
    EXPECT_TRUE(is_command_enabled(0x8B20));
    EXPECT_FALSE(is_command_enabled(0x9002));
    EXPECT_TRUE(is_command_enabled(0x9011));
    EXPECT_TRUE(is_command_enabled(0x8C01));
    EXPECT_FALSE(is_command_enabled(0x8C02));
    // A held left button also turns off 0x8C01, which the vector layer alone left enabled, but not
    // 0x905A.
    view().left_held = true;
    EXPECT_FALSE(is_command_enabled(0x8C01));
    EXPECT_TRUE(is_command_enabled(0x905A));
    view().left_held = false;
}

TEST_F(CommandsTest, SoundsPlayFromTheSoundFolderBeforeTheCommandRuns)
{
    std::vector<std::pair<std::string, DWORD>> played;
    kvplatform::set_sound_handler([&](const char* path, DWORD flags) {
        played.emplace_back(path, flags);
        return TRUE;
    });
    // 0x8311 needs a selection to be enabled. Its first run has an empty sound folder and
    // therefore stays silent.
    select_rect(0, 0, 10, 10);
    run_command(0x8311);
    EXPECT_TRUE(played.empty());
    params::wav_dir = "wav";
    run_command(0x8311);
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].first, get_app_dir_string() + "/wav/copy.wav");
    // 0x20001 is SND_FILENAME (0x20000) together with SND_ASYNC (0x1).
    EXPECT_EQ(played[0].second, DWORD(0x20001));
    pic->has_selection = 0;
    run_command(0x8311);   // disabled: silent
    take_block(0x8C00);
    // Checked inside the handler: the second sound must already have been requested when the
    // command starts.
    seen.action = [&](int32_t) { EXPECT_EQ(played.size(), 2u); };
    run_command(0x8C01);
    EXPECT_EQ(played.back().first, get_app_dir_string() + "/wav/brush_tool.wav");
}

TEST(PlaySoundTest, AMissingFileIsSilent)
{
    // The failure is reported at once even with SND_ASYNC, so a caller needs no check that the
    // file exists.
    EXPECT_FALSE(PlaySoundA("/no/such/folder/x.wav", nullptr, SND_FILENAME | SND_ASYNC));
}

TEST_F(CommandsTest, FreeTransformCommitsTheFloatingObjectFirst)
{
    take_block(0x8300);
    select_rect(0, 0, 20, 20);
    // Lifts the selected pixels into float_object, the state that the command has to settle first.
    pic->begin_move_selection();
    ASSERT_NE(pic->float_object, nullptr);
    // Checked from within the handler, because a commit made after it would look the same once
    // run_command returns.
    seen.action = [&](int32_t) { EXPECT_EQ(pic->float_object, nullptr); };
    run_command(0x8324);
    EXPECT_EQ(seen.ran, std::vector<int32_t>{0x8324});
}

TEST_F(CommandsTest, AnExceptionShowsUnknownErrorOnceAndClearsTheRunningCommand)
{
    take_block(0x8300);
    // Covers a string literal, an allocation failure, a standard exception and a plain int. The
    // int has no base class, so catching std::exception would not stop it.
    const std::function<void()> throws[] = {[] { throw "error"; }, [] { throw kv_bad_alloc(); },
                                            [] { throw std::runtime_error("x"); }, [] { throw 7; }};
    for (const auto& thrower : throws) {
        seen.action = [&](int32_t) { thrower(); };
        const int before = unknown_errors();
        run_command(0x8316);
        // Exactly one message per failure, whatever type was thrown.
        EXPECT_EQ(unknown_errors(), before + 1);
        EXPECT_EQ(pic->running_command, 0);
    }
    // The nesting count must also return to zero, though each of the four runs left its handler by
    // an exception.
    EXPECT_EQ(fixture.app->command_depth, 0);
}

TEST_F(CommandsTest, CheckedTable)
{
    // Several rows below write parameters of this brush, so the test stops here without one.
    c_brush* brush = current_brush();
    ASSERT_NE(brush, nullptr);
    // Each setter makes its id's condition true or false. For ids that stand for one value of a
    // setting, the false case often stores a neighbouring value: 0x90C4 is checked at 20 minutes
    // and not at 15. Brush parameter 44 works the same way, with 1, 5 and 10 checking 0x9071,
    // 0x9075 and 0x907A.
    const struct {
        int32_t id;
        std::function<void(bool)> set;
    } rows[] = {
        {0x8538, [&](bool on) { pic->current_layer_only = on; }},
        {0x8570, [](bool on) { layer_mask_edit_mode = on; }},
        {0x8613, [](bool on) { params::view_option_30403 = on; }},
        {0x8B20, [&](bool on) { view().mirror_x = on; }},
        {0x8B21, [&](bool on) { view().mirror_y = on; }},
        {0x8B22, [&](bool on) { view().smoothing = on; }},
        {0x8B24, [&](bool on) { pic->ruler_shown = on; }},
        {0x8B26, [&](bool on) { view().quick_supersampling = on; }},
        {0x8B27, [&](bool on) { view().high_quality_pass = on; }},
        {0x9045, [](bool on) { params::xinput = on; }},
        {0x9051, [](bool on) { get_color_mgr()->link = on; }},
        {0x9052, [](bool on) { get_color_mgr()->link_hue = on; }},
        {0x9053, [](bool on) { get_color_mgr()->link_sat = on; }},
        {0x9054, [](bool on) { get_color_mgr()->link_val = on; }},
        {0x9055, [](bool on) { params::hand_multitouch = on; }},
        {0x9069, [](bool on) { params::dressup_mode = on; }},
        {0x906A, [](bool on) { params::mirror_on = on; }},
        {0x9071, [&](bool on) { get_brush_mgr()->set_param(brush, 44, on ? 1 : 2); }},
        {0x9075, [&](bool on) { get_brush_mgr()->set_param(brush, 44, on ? 5 : 2); }},
        {0x907A, [&](bool on) { get_brush_mgr()->set_param(brush, 44, on ? 10 : 2); }},
        {0x9082, [](bool on) { params::stroke_eraser = on; }},
        {0x9083, [](bool on) { stamp_first_dab = on; }},
        {0x908B, [](bool on) { params::hand_tool2 = on; }},
        {0x90A0, [&](bool on) { get_brush_mgr()->set_param(brush, 39, on); }},
        {0x90A3, [&](bool on) { get_brush_mgr()->set_param(brush, 42, on); }},
        {0x90B0, [&](bool on) { get_brush_mgr()->set_param(brush, 46, on); }},
        {0x90B3, [](bool on) { params::auto_diff_save = on; }},
        {0x90B4, [](bool on) { params::auto_diff_save_interval = on ? 60 : 120; }},
        {0x90BA, [](bool on) { params::auto_diff_save_interval = on ? 1200 : 900; }},
        {0x90C0, [](bool on) { params::auto_save_minutes = on ? 0 : 5; }},
        {0x90C4, [](bool on) { params::auto_save_minutes = on ? 20 : 15; }},
        {0x90C7, [](bool on) { params::psd_save_ex = on; }},
        {0x90CA, [](bool on) { params::tool_switch_time = on ? 1000000 : 300; }},
        {0x90CB, [](bool on) { params::tool_switch_time = on ? 300 : 500; }},
        {0x90CC, [](bool on) { params::tool_switch_time = on ? 500 : 300; }},
        {0x90D0, [](bool on) { params::tablet_correction = on ? 0 : 5; }},
        {0x90D4, [](bool on) { params::tablet_correction = on ? 20 : 15; }},
        {0x90E0, [](bool on) { params::command_option_30600 = on ? 0 : 1; }},
        {0x90E4, [](bool on) { params::command_option_30600 = on ? 4 : 3; }},
    };
    for (const auto& row : rows) {
        // Both directions are tested, so an id that is permanently checked or unchecked fails.
        row.set(true);
        EXPECT_TRUE(is_command_checked(row.id)) << std::hex << row.id;
        row.set(false);
        EXPECT_FALSE(is_command_checked(row.id)) << std::hex << row.id;
    }
    EXPECT_FALSE(is_command_checked(0x8301));
    // One past the last id of its group, 0x90E4.
    EXPECT_FALSE(is_command_checked(0x90E5));
}

TEST_F(CommandsTest, CommandObjectsAreNeverChecked)
{
    // The setting behind 0x8613 is on, yet its command object still reports unchecked. Check marks
    // must therefore be asked of is_command_checked, not of the object.
    params::view_option_30403 = true;
    for (const int32_t id : {0x8201, 0x8301, 0x8552, 0x8613})
        EXPECT_FALSE(find_command(id)->checked());
    EXPECT_TRUE(is_command_checked(0x8613));
    EXPECT_EQ(find_command(0x8613)->name(), "show select");
    // A block's base id need not have a command object of its own.
    EXPECT_EQ(find_command(0x8300), nullptr);
}

TEST_F(CommandsTest, SelectionAndLayerRules)
{
    // 0x8602 depends on a selection, which running 0x8601 then creates.
    EXPECT_FALSE(is_command_enabled(0x8602));
    EXPECT_TRUE(is_command_enabled(0x8601));
    run_command(0x8601);
    EXPECT_TRUE(pic->has_selection);
    EXPECT_TRUE(is_command_enabled(0x8602));

    // The held button blocks 0x8601 but leaves the two layer commands available.
    view().left_held = true;
    EXPECT_TRUE(is_command_enabled(0x8511));
    EXPECT_TRUE(is_command_enabled(0x8512));
    EXPECT_FALSE(is_command_enabled(0x8601));
    view().left_held = false;
    // Flag 1 blocks these two commands; it is cleared again so that the folder check below has a
    // single cause.
    pic->current_layer()->vector_flags[1] = 1;
    EXPECT_FALSE(is_command_enabled(0x8511));
    EXPECT_FALSE(is_command_enabled(0x8512));
    pic->current_layer()->vector_flags[1] = 0;
    Layer* folder = pic->new_folder(1);
    pic->set_current_layer(folder);
    // With a folder current, 0x8511 is refused while 0x8517 is accepted.
    EXPECT_FALSE(is_command_enabled(0x8511));
    EXPECT_TRUE(is_command_enabled(0x8517));
}

TEST_F(CommandsTest, UndoRaisesTheCounterOnlyWhenItUndoes)
{
    // A known start value makes the single step from 5 to 6 visible.
    params::undo_count_setting = 5;
    run_command(0x8301);
    // Calling execute() directly bypasses the dispatcher's enable test, so the command itself must
    // notice that there is nothing to undo.
    find_command(0x8301)->execute();
    EXPECT_EQ(params::undo_count_setting, 5);
    pic->select_all();
    run_command(0x8301);
    EXPECT_EQ(params::undo_count_setting, 6);
    EXPECT_FALSE(pic->has_selection);
    // Redo brings the selection back but leaves the counter at 6.
    run_command(0x8302);
    EXPECT_TRUE(pic->has_selection);
    EXPECT_EQ(params::undo_count_setting, 6);
}

TEST_F(CommandsTest, NewLayersGoAboveTheCurrentOne)
{
    Layer* bottom = pic->current_layer();
    run_command(0x8501);
    ASSERT_EQ(pic->layer_count(), 2);
    EXPECT_EQ(pic->layer_at(0), bottom);
    EXPECT_EQ(pic->current_layer(), pic->layer_at(1));
    // The place is relative to the layer passed in, not to the current one. The vector layer takes
    // index 1 and the layer added before it moves up to 2.
    Layer* vector = insert_vector_layer_above(pic, bottom);
    ASSERT_NE(vector, nullptr);
    EXPECT_EQ(pic->index_of(vector), 1);
    EXPECT_EQ(pic->current_layer(), vector);
    EXPECT_TRUE(vector->vector_flags[0] && vector->vector_flags[1]);
    // A null picture or layer gives a null result and no new layer.
    EXPECT_EQ(insert_vector_layer_above(pic, nullptr), nullptr);
    EXPECT_EQ(insert_vector_layer_above(nullptr, bottom), nullptr);
}

}  // namespace

namespace {

// A brush stroke from (20, 20) to (60, 40) of the picture through the current canvas view.
void draw_stroke(CanvasView& canvas)
{
    get_c_app0()->set_tool(2);
    // Converts picture coordinates to whole screen pixels, dropping the fraction, so the stroke
    // follows the view's present zoom and position.
    const auto client = [&](double x, double y) {
        double out[2];
        canvas.picture_to_screen(x, y, out);
        return std::pair<int, int>(int(out[0]), int(out[1]));
    };
    canvas.mouse_down(0, client(20, 20).first, client(20, 20).second);
    // Each move advances by (4, 2): the fifth reaches (40, 30) and the tenth the end point (60,
    // 40).
    for (int i = 1; i <= 10; ++i) {
        canvas.mouse_move(client(20 + 4 * i, 20 + 2 * i).first, client(20 + 4 * i, 20 + 2 * i).second);
        canvas.feed_tablet_packets();
    }
    canvas.mouse_up(0, client(60, 40).first, client(60, 40).second);
}

TEST_F(CommandsTest, AStrokeIsUndoneAndRedoneByItsCommands)
{
    fixture.app->ui_mgr->new_main_form(-1);
    pic = fixture.app->new_picture(100, 80, 72, "");
    Layer* layer = pic->current_layer();
    const std::vector<uint32_t> before = layer_pixels(*pic, layer);
    draw_stroke(view());
    const std::vector<uint32_t> drawn = layer_pixels(*pic, layer);
    // Without this the undo comparison would also pass for a stroke that painted nothing.
    ASSERT_NE(drawn, before);
    run_command(0x8301);
    EXPECT_EQ(layer_pixels(*pic, layer), before);
    run_command(0x8302);
    EXPECT_EQ(layer_pixels(*pic, layer), drawn);
}

// Moves within a share of a frame hold the picture's refresh; a command run meanwhile (an
// undo, a save, a script) finds the picture refreshed.
TEST_F(CommandsTest, ACommandDuringAStrokeRunsTheHeldRefreshFirst)
{
    fixture.app->ui_mgr->new_main_form(-1);
    pic = fixture.app->new_picture(100, 80, 72, "");
    // The clock stands still at 7000, so no time passes between the moves and the refresh stays
    // held. The previous source is kept to be put back.
    const kvplatform::time_source clock = kvplatform::set_time_source([]() -> DWORD { return 7000; });
    CanvasView& canvas = view();
    get_c_app0()->set_tool(2);
    double at[2];
    canvas.picture_to_screen(20, 20, at);
    canvas.mouse_down(0, int(at[0]), int(at[1]));
    // Stops at the first move that leaves a refresh held, and at most after ten.
    for (int i = 1; i <= 10 && !pic->held_refresh; ++i)
        canvas.mouse_move(int(at[0]) + 4 * i, int(at[1]) + 2 * i);
    // Both states are copied while the stroke is still in progress, then checked after the button
    // is released and the clock restored.
    const bool held = static_cast<bool>(pic->held_refresh);
    run_command(0x8B12);
    const bool held_after = static_cast<bool>(pic->held_refresh);
    canvas.mouse_up(0, int(at[0]) + 40, int(at[1]) + 20);
    kvplatform::set_time_source(clock);
    EXPECT_TRUE(held);
    EXPECT_FALSE(held_after);
}

}  // namespace

namespace {

TEST_F(CommandsTest, FillWithTheBrushOnlyOnTheViewsVisibleLayer)
{
    Layer* layer = pic->current_layer();
    const std::vector<uint32_t> before = layer_pixels(*pic, layer);
    // A hidden layer disables the command, and the direct call that follows shows that
    // fill_with_brush refuses it by itself as well.
    layer->visible = 0;
    EXPECT_FALSE(is_command_enabled(0x830A));
    fill_with_brush(pic);
    EXPECT_EQ(layer_pixels(*pic, layer), before);
    layer->visible = 1;
    Pic* other = fixture.app->new_picture(30, 30, 72, "");
    fill_with_brush(pic);   // not the current view's picture
    EXPECT_EQ(layer_pixels(*pic, layer), before);
    // The picture and the view are switched back separately, as the fill needs pic to be the one
    // shown in the current view. The first open view belongs to it.
    set_current_pic(pic);
    fixture.app->set_current_view(fixture.app->open_views[0]);
    ASSERT_EQ(get_current_pic(), pic);
    run_command(0x830A);
    const std::vector<uint32_t> filled = layer_pixels(*pic, layer);
    EXPECT_NE(filled, before);
    // One undo step must take back the whole fill.
    pic->undo();
    EXPECT_EQ(layer_pixels(*pic, layer), before);
    (void)other;
}

TEST_F(CommandsTest, ExitClosesMainWindowZero)
{
    TKovralForm* form = fixture.app->ui_mgr->find_form(0);
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(form->isVisible());
    run_command(0x8220);
    // The form is read after the command has run, so closing may hide it but must not delete it at
    // once.
    EXPECT_FALSE(form->isVisible());
}

}  // namespace

namespace {

TEST_F(CommandsTest, SaveWritesThePsdItWasOpenedFrom)
{
    {
        // The inner scope destroys this picture before the file is opened, so the test continues
        // with the loaded one alone.
        Pic made(get_tile_mgr(), 100, 80);
        made.new_layer(0);
        ASSERT_TRUE(save_picture_file(&made, fixture.path("s.psd")));
    }
    fixture.app->ui_mgr->new_main_form(-1);
    pic = fixture.app->open_picture(fixture.path("s.psd"));
    ASSERT_NE(pic, nullptr);
    // Changes the opened picture, so the file can match only if the save wrote the new pixels.
    draw_stroke(view());
    uint32_t bgra = 0;
    const c_tile_rgba_read tile(pic->current_layer()->base_tile(0, 0));
    ASSERT_FALSE(tile.empty());
    // Tiles are 64 pixels wide with 4 bytes per pixel, so (40, 30) starts at byte (30 * 64 + 40) *
    // 4 = 7840 of the first tile. On a little-endian machine alpha ends up in the top byte, which
    // the next check tests.
    std::memcpy(&bgra, tile.pixels() + (30 * 64 + 40) * 4, 4);
    ASSERT_NE(bgra >> 24, 0u) << "the stroke passes (40, 30)";
    run_command(0x8203);
    QProcess python;
    // A separate PSD reader checks the saved file. Its layer image starts at the layer's own left
    // and top, hence the subtraction, and the channels are packed in the same order as bgra. The
    // test needs Python 3 at this path with psd_tools installed.
    python.start("/usr/bin/python3", {"-c",
                                      "import sys\nfrom psd_tools import PSDImage\n"
                                      "layer = PSDImage.open(sys.argv[1])[0]\n"
                                      "r, g, b, a = layer.topil().getpixel((40 - layer.left, 30 - layer.top))\n"
                                      "print(b | g << 8 | r << 16 | a << 24)",
                                      QString::fromStdString(fixture.native("s.psd"))});
    // Allows the script 20 seconds before the test fails.
    ASSERT_TRUE(python.waitForFinished(20000));
    EXPECT_EQ(python.readAllStandardOutput().trimmed().toStdString(), std::to_string(bgra));
}

}  // namespace
