// The option block through the dispatcher: GUI scale steps and their broadcasts, brush
// densities, the division crop, parameter rows, colours and their link, the transparent mode
// painting, the brush rows' rules, and the drawing log replayed through the brush engine.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "app/commands/command_dispatcher.h"
#include "app/window/window_manager.h"
#include "app/app_fixture.h"
#include "paint/picture/layer_pixels.h"
#include "paint/brush/brush.h"
#include "paint/brush/brush_mgr.h"
#include "paint/brush/brush_text.h"
#include "paint/brush_engine/brush_engine.h"
#include "paint/brush_engine/dab_placement.h"
#include "paint/canvas/canvas_view.h"
#include "paint/color/color_mgr.h"
#include "paint/layer/layer.h"
#include "paint/picture/anime_logger.h"
#include "paint/picture/pic.h"
#include "paint/seams/app_listener.h"
#include "paint/seams/app_picture_services.h"
#include "paint/seams/stroke_options.h"
#include "paint/settings/config_params.h"
#include "paint/tiles/tile_views.h"
#include "paint/tiles/tiles.h"

namespace option_commands_test {

using namespace paint;

// Adds up the top byte of each pixel, its alpha, so a whole layer becomes one number: 0 means that
// nothing was painted, and a smaller sum after a second stroke means that paint was taken away.
uint64_t alpha_sum(const std::vector<uint32_t>& pixels)
{
    uint64_t sum = 0;
    for (uint32_t v : pixels)
        sum += v >> 24;
    return sum;
}

// The samples of one stroke: picture x, y, pressure, time.
struct sample {
    float x, y, pressure;
    int32_t time;
};
// The first and last samples have pressure 0 and become pen-down and pen-up; the three between
// them become moves. All points lie inside 200 by 160, the smallest picture the tests draw them
// on.
const std::vector<sample> kStroke = {{20, 20, 0, 0}, {30, 24, 2000, 1}, {40, 30, 3000, 2}, {55, 33, 2500, 3},
                                     {70, 40, 0, 4}};

class OptionsTest : public testing::Test {
protected:
    OptionsTest()
    {
        fixture.start();
        fixture.app->ui_mgr->new_main_form(-1);
        pic = fixture.app->new_picture(800, 600, 72, "");
    }
    // These are globals that outlive the fixture, so a mode or scale left behind by one test would
    // be the starting state of the next one in the same process.
    ~OptionsTest() override
    {
        division_mode = 0;
        stamp_first_dab = 0;
        params::gui_scale = 100;
    }

    int brush_int(int n) const { return current_brush()->param(n).as_int; }
    void set_brush(int n, double value) { get_brush_mgr()->set_param(current_brush(), n, value); }

    // The stroke through the brush engine with the brush tool, straight from its samples.
    void draw_directly(Pic* target)
    {
        BrushEngine& engine = *brush_engine();
        engine.begin_stroke(target, nullptr, 2);
        for (size_t i = 0; i < kStroke.size(); ++i) {
            const sample& s = kStroke[i];
            // The position picks the engine's method: sample 0 goes to pen_down, sample 4 of the 5
            // to pen_up, and 1 to 3 to pen_move. The three share one signature, so a single call
            // through the member pointer serves them.
            const auto step = i == 0 ? &BrushEngine::pen_down
                                     : i + 1 == kStroke.size() ? &BrushEngine::pen_up : &BrushEngine::pen_move;
            (engine.*step)(s.x, s.y, s.pressure, s.time);
        }
        engine.end_stroke();
    }

    AppFixture fixture;
    Pic* pic = nullptr;
};

// Writes both broadcasts into one list, tagged 1 for the scale and 2 for the relayout, so a test
// can check their order as well as their number.
class scale_listener : public AppListener {
public:
    void on_gui_scale(int percent) override { heard.emplace_back(1, percent); }
    void on_gui_scale_relayout(int percent) override { heard.emplace_back(2, percent); }
    std::vector<std::pair<int, int>> heard;
};

TEST_F(OptionsTest, GuiScaleStepsWrapAboveTheTopAndEveryListenerHearsBothPasses)
{
    // The two ends of the range: at 100 only the step up is enabled, at 400 only the step down.
    params::gui_scale = 100;
    EXPECT_FALSE(is_command_enabled(0x9016));
    EXPECT_TRUE(is_command_enabled(0x9017));
    params::gui_scale = 400;
    EXPECT_FALSE(is_command_enabled(0x9017));
    EXPECT_TRUE(is_command_enabled(0x9016));

    scale_listener first, second;
    add_app_listener(&first);
    add_app_listener(&second);
    // A step up from 390 does not stop at 400 but starts again at 100, and the listeners must hear
    // the wrapped value.
    params::gui_scale = 390;
    run_command(0x9017);
    EXPECT_EQ(params::gui_scale, 100);
    const std::vector<std::pair<int, int>> both = {{1, 100}, {2, 100}};
    EXPECT_EQ(first.heard, both);
    EXPECT_EQ(second.heard, both);
    params::gui_scale = 110;
    run_command(0x9016);
    EXPECT_EQ(params::gui_scale, 100);
    // The listeners are locals registered by address, so they must be taken out before they go out
    // of scope. The checks above are EXPECT and not ASSERT, so a failing one still gets here.
    remove_app_listener(&first);
    remove_app_listener(&second);
}

TEST_F(OptionsTest, DensityStepsEndAt255)
{
    // Tenths of 255 with the fraction cut off: one tenth is 25.5 and gives 25, three tenths are
    // 76.5 and give 76, nine tenths are 229.5 and give 229.
    const int expected[] = {25, 51, 76, 102, 127, 153, 178, 204, 229};
    for (int i = 0; i < 9; ++i) {
        run_command(0x9031 + i);
        EXPECT_EQ(brush_int(2), expected[i]) << i;
    }
    // Full density has an id outside the run 0x9031 to 0x9039; the id right after that run,
    // 0x903A, has to stay disabled.
    run_command(0x9040);
    EXPECT_EQ(brush_int(2), 255);
    EXPECT_FALSE(is_command_enabled(0x903A));
}

TEST_F(OptionsTest, DivisionCropKeepsTheMiddleOfEachMode)
{
    // With no division mode chosen there is nothing to crop to, so the command starts disabled.
    EXPECT_FALSE(is_command_enabled(0x9060));
    struct row {
        int32_t mode_id;
        int width, height;
    };
    // From 800 by 600, the first and third modes keep half of each side, 400 by 300, and the
    // second keeps a quarter of the width and half of the height, 200 by 300. The crop changes the
    // picture itself, so each row needs a new one.
    for (const row& r : {row{0x9062, 400, 300}, row{0x9063, 200, 300}, row{0x9064, 400, 300}}) {
        pic = fixture.app->new_picture(800, 600, 72, "");
        run_command(r.mode_id);
        ASSERT_TRUE(is_command_enabled(0x9060));
        run_command(0x9060);
        EXPECT_EQ(pic->width, r.width) << std::hex << r.mode_id;
        EXPECT_EQ(pic->height, r.height) << std::hex << r.mode_id;
    }
    run_command(0x9061);
    EXPECT_EQ(division_mode, 0);
    EXPECT_FALSE(is_command_enabled(0x9060));
}

TEST_F(OptionsTest, ParameterRowsWriteOnlyTheirParameter)
{
    // The value 15 is a marker: the row for the tool switch time must leave it alone, and only
    // 0x90D1 further down may change it, to 5.
    params::tablet_correction = 15;
    run_command(0x90CB);
    EXPECT_EQ(params::tool_switch_time, 300);
    EXPECT_EQ(params::tablet_correction, 15);
    run_command(0x90BA);
    EXPECT_EQ(params::auto_diff_save_interval, 1200);
    run_command(0x90C3);
    EXPECT_EQ(params::auto_save_minutes, 15);
    run_command(0x90D1);
    EXPECT_EQ(params::tablet_correction, 5);
    run_command(0x90E0);
    EXPECT_EQ(params::command_option_30600, 0);
    // This row flips its parameter instead of setting it, so the expected value depends on the one
    // read here.
    const bool eraser = params::stroke_eraser;
    run_command(0x9082);
    EXPECT_EQ(params::stroke_eraser, !eraser);
    // Read last, after five other rows have run, so the check mark must still follow the 300
    // written at the start.
    EXPECT_TRUE(is_command_checked(0x90CB));
}

TEST_F(OptionsTest, ColourSwapResetAndLink)
{
    set_select_color_rgb({10, 20, 30});
    ColorMgr& colours = *get_color_mgr();
    // Both colours are copied before the swap; one swap must bring the back colour to the front,
    // and a second must restore the pair.
    const Rgb select = colours.get_select_rgb(), back = colours.get_back_rgb();
    run_command(0x9021);
    EXPECT_EQ(colours.get_select_rgb().r, back.r);
    run_command(0x9021);
    EXPECT_EQ(colours.get_select_rgb().g, select.g);
    EXPECT_EQ(colours.get_back_rgb().b, back.b);

    run_command(0x9023);
    EXPECT_EQ(colours.index, 0);
    EXPECT_EQ(std::vector<int>({colours.get_select_rgb().r, colours.get_select_rgb().g}), (std::vector<int>{0, 0}));
    EXPECT_EQ(colours.get_back_rgb().b, 255);

    // The three rows for the parts of the link are usable only while the link itself is on.
    for (int32_t id : {0x9052, 0x9053, 0x9054})
        EXPECT_FALSE(is_command_enabled(id));
    run_command(0x9051);
    ASSERT_TRUE(colours.link);
    for (int32_t id : {0x9052, 0x9053, 0x9054})
        EXPECT_TRUE(is_command_enabled(id));
    // Switching one part off must leave the others as they were: saturation goes, hue stays.
    run_command(0x9053);
    EXPECT_FALSE(colours.link_sat);
    EXPECT_TRUE(colours.link_hue);
    run_command(0x9051);
}

TEST_F(OptionsTest, TransparentModeMakesTheBrushErase)
{
    Layer* layer = pic->current_layer();
    draw_directly(pic);
    const uint64_t painted = alpha_sum(layer_pixels(*pic, layer));
    // Without paint from the first stroke the later comparison could not succeed, so the test
    // stops here if the layer is empty.
    ASSERT_GT(painted, 0u);
    run_command(0x9050);
    ASSERT_TRUE(get_color_mgr()->transparent);
    // The same samples again, so the second stroke runs over the paint of the first and the alpha
    // sum has to fall.
    draw_directly(pic);
    EXPECT_LT(alpha_sum(layer_pixels(*pic, layer)), painted);
    run_command(0x9050);
}

TEST_F(OptionsTest, BrushRowsAndTheirRules)
{
    // Parameter 34 governs these rows: at 0 they are disabled, and at 1 row 0x9075 writes 5.0 to
    // parameter 44.
    set_brush(34, 0);
    for (int32_t id : {0x9071, 0x9075, 0x907A})
        EXPECT_FALSE(is_command_enabled(id));
    set_brush(34, 1);
    run_command(0x9075);
    EXPECT_EQ(current_brush()->param(44).as_double, 5.0);

    set_brush(40, 0);
    run_command(0x90A1);
    EXPECT_EQ(brush_int(40), 1);
    run_command(0x90A1);
    EXPECT_EQ(brush_int(40), 0);

    const double size = current_brush()->size();
    run_command(0x9011);
    EXPECT_GT(current_brush()->size(), size);
    // The view shows the new size as a circle around its centre.
    const CanvasView* view = get_current_canvas_view();
    ASSERT_NE(view, nullptr);
    EXPECT_NE(view->size_circle.time, 0u);
    // The brush size is a diameter in picture pixels, so the circle's radius on the view is half
    // of it times the zoom: size 20 at zoom 0.5 gives 5.
    EXPECT_DOUBLE_EQ(view->size_circle.radius_point[0] - view->size_circle.centre[0],
                     current_brush()->size() * view->zoom / 2);
    // The step down must undo the step up exactly; the sizes are compared without a tolerance.
    run_command(0x9012);
    EXPECT_EQ(current_brush()->size(), size);

    EXPECT_FALSE(is_command_enabled(0x909A));
    run_command(0x9083);
    EXPECT_TRUE(is_command_checked(0x9083));
}

TEST_F(OptionsTest, BrushTextPasteTakesWellFormedTextOnlyAndCopyPlacesTheBrush)
{
    QGuiApplication::clipboard()->setText("b.n16=5|b.n45=4");
    ASSERT_TRUE(is_command_enabled(0x9092));
    run_command(0x9092);
    EXPECT_EQ(brush_int(16), 5);
    EXPECT_EQ(brush_int(45), 4);

    // The first field is well formed and only the second is not, yet parameter 16 must stay 5: one
    // bad field rejects the whole text, with one message.
    QGuiApplication::clipboard()->setText("b.n16=6|b.n45=x");
    run_command(0x9092);
    EXPECT_EQ(brush_int(16), 5);
    EXPECT_EQ(fixture.messages, std::vector<std::string>{"Unknown Error"});

    run_command(0x9093);
    // The brush text is in code page 932 while the clipboard holds Unicode, so the text is
    // converted to UTF-8 before the two are compared.
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), kvplatform::cp932_to_utf8(current_brush_to_text()));
    EXPECT_NE(current_brush_to_text().find("b.n16=5"), std::string::npos);
}

TEST_F(OptionsTest, AnEmptyLogReplaysNothing)
{
    Layer* layer = pic->current_layer();
    const std::vector<uint32_t> before = layer_pixels(*pic, layer);
    const int undo = pic->stacks.undo.size();
    // The command is enabled even with an empty log, so running it must be harmless: no pixel
    // changes and no undo step appears.
    ASSERT_TRUE(is_command_enabled(0x90EC));
    run_command(0x90EC);
    EXPECT_EQ(layer_pixels(*pic, layer), before);
    EXPECT_EQ(pic->stacks.undo.size(), undo);
}

TEST_F(OptionsTest, AReplayedLogPaintsWhatTheEngineDrawsFromTheSameSamples)
{
    // Both pictures have the same size, because the pixel lists are compared whole at the end.
    Pic* direct = fixture.app->new_picture(200, 160, 72, "");
    draw_directly(direct);
    pic = fixture.app->new_picture(200, 160, 72, "");
    auto& log = *static_cast<c_anime_logger*>(pic->drawing_log);
    // The log is filled by hand in the order draw_directly uses: the first sample begins the
    // stroke, the middle three are points, the last ends it. The 2 is the value draw_directly
    // hands to begin_stroke.
    log.begin_paint(2);
    log.stroke_begin(kStroke[0].x, kStroke[0].y, kStroke[0].pressure, kStroke[0].time);
    for (size_t i = 1; i + 1 < kStroke.size(); ++i)
        log.stroke_point(kStroke[i].x, kStroke[i].y, kStroke[i].pressure, kStroke[i].time);
    log.stroke_end(kStroke.back().x, kStroke.back().y, kStroke.back().pressure, kStroke.back().time);
    log.end_paint();
    run_command(0x90EC);
    const std::vector<uint32_t> replayed = layer_pixels(*pic, pic->current_layer());
    // Two blank layers would also be equal, so the replay must first be shown to have painted
    // something.
    EXPECT_GT(alpha_sum(replayed), 0u);
    EXPECT_EQ(replayed, layer_pixels(*direct, direct->current_layer()));
}

}  // namespace option_commands_test
