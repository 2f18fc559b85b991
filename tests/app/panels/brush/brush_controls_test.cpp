// The brush panels' controls and the curve editor offscreen, against the application's real
// brush manager: value bars, check boxes, mode and blend lists, tip and texture lists, the
// pressure-curve editors, and the panels the factory builds from them.
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <cmath>
#include <vector>

#include "app/base/app_text.h"
#include "app/panels/brush/brush_type_list.h"
#include "app/drag_to.h"
#include "app/panels/dock_panel.h"
#include "app/panels/panel_factory.h"
#include "app/panels/brush/brush_controls.h"
#include "app/forms/curve_editor.h"
#include "app/app_fixture.h"
#include "paint/brush/brush.h"
#include "paint/brush/brush_resources.h"
#include "paint/settings/config_params.h"

namespace brush_controls_test {

using namespace paint;

// Records what the brush manager tells its listeners.
class Recorder : public q_brush_ui {
public:
    // Listens from construction on, so codes holds only what is notified after this point. Tests
    // create it right before the step they want to observe.
    Recorder() { register_brush_ui(this); }
    // The code is the number of the changed parameter, for example 2 for the opacity.
    void brush_changed(c_brush*, int code) override { codes.push_back(code); }
    std::vector<int> codes;
};

// Runs each test on a started application with its real brush manager. The size limit is set
// before the start and gives the size bar its maximum of 400; the destructor restores the language
// that one test switches.
class BrushControlsTest : public testing::Test {
protected:
    BrushControlsTest()
    {
        params::max_brush_size = 400;
        fixture.start();
    }
    ~BrushControlsTest() override { ui_language_japanese = 1; }

    c_brush_mgr& mgr() { return *get_brush_mgr(); }
    // Brush names and string parameters are kept in the program's encoding, so literals are
    // converted before they are stored or compared.
    static std::string cp932(const char* utf8) { return to_program(QString::fromUtf8(utf8)); }

    AppFixture fixture;
};

// The exponential bar's filled length for a value, solved independently of the slider's loop.
int exponential_fill(double value, double lo, double hi, int width)
{
    // Pixel x stands for lo + (1.015^x - 1) * (hi - lo) / top, so x = 0 gives lo and x = width
    // gives hi.
    const double top = std::pow(1.015, width) - 1;
    // The inverse of that scale, rounded up to whole pixels. Subtracting 1e-9 keeps a value that
    // lies exactly on a pixel from being pushed to the next one by rounding errors; lo gives 0 and
    // hi gives the full width.
    return std::min(width, static_cast<int>(std::ceil(std::log1p((value - lo) * top / (hi - lo)) / std::log(1.015) - 1e-9)));
}

TEST_F(BrushControlsTest, TheSizeBarFollowsItsExponentialScaleAndShowsWhatTheBrushTook)
{
    CBrushSlider size(1);
    size.resize(300, 20);
    EXPECT_EQ(size.mode, 1);
    EXPECT_EQ(size.minimum, 0.5);
    EXPECT_EQ(size.maximum, 400);
    QTest::mouseClick(&size, Qt::LeftButton, Qt::NoModifier, QPoint(150, 10));
    // Half the width is far from half the range: 1.015^150 is about 9.33 and 1.015^300 about
    // 87.06, so the value is 0.5 + 8.33 * 399.5 / 86.06, about 39.2. A linear bar would give about
    // 200.
    const double expected = 0.5 + (std::pow(1.015, 150) - 1) * 399.5 / (std::pow(1.015, 300) - 1);
    EXPECT_NEAR(current_brush_param(1, 0), expected, 1e-9);
    EXPECT_NEAR(expected, 39.2, 0.05);
    EXPECT_NEAR(size.bar_length(), 150, 1) << "the bar's powers are built by repeated multiplication";
    // Another writer's change shows at once; a linear parameter keeps the linear scale.
    set_current_brush_param(1, 12);
    EXPECT_EQ(size.value, 12);
    EXPECT_EQ(CBrushSlider(2).mode, 0);
}

TEST_F(BrushControlsTest, TheOpacityBarTakesTypedTextInShownUnitsAndDragsAtEveryStep)
{
    CBrushSlider opacity(2);
    opacity.resize(256, 20);
    opacity.show();
    QTest::mousePress(&opacity, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    // Typed while the button is still down. The release at x 200 of 256 would mean about 78 if it
    // counted as a drag, but the typed 50 must win.
    QTest::keyClicks(&opacity, "50");
    QTest::mouseRelease(&opacity, Qt::LeftButton, Qt::NoModifier, QPoint(200, 10));
    EXPECT_EQ(current_brush_param(2, 0), 128);
    // The value is stored in the parameter's own range and converted to the shown range only for
    // display.
    EXPECT_EQ(format_value(opacity.shown_max * opacity.value / opacity.maximum, true), "50");

    // Created only now, so the typed change above is not among the counted codes.
    Recorder recorder;
    QTest::mousePress(&opacity, Qt::LeftButton, Qt::NoModifier, QPoint(0, 10));
    std::vector<double> seen;
    // Seven positions, 32 to 224. Reading the parameter after each one shows that the brush is
    // updated during the drag and not just on release.
    for (int x = 32; x <= 224; x += 32) {
        drag_to(&opacity, QPoint(x, 10));
        seen.push_back(current_brush_param(2, 0));
        EXPECT_EQ(opacity.value, seen.back());
    }
    QTest::mouseRelease(&opacity, Qt::LeftButton, Qt::NoModifier, QPoint(224, 10));
    for (size_t i = 1; i < seen.size(); ++i)
        EXPECT_GT(seen[i], seen[i - 1]) << "step " << i;
    EXPECT_GE(std::count(recorder.codes.begin(), recorder.codes.end(), 2), 7);
}

TEST_F(BrushControlsTest, AShiftDragMovesAnEighthAsFastFromTheAnchor)
{
    CBrushSlider spacing(6);
    spacing.resize(256, 20);
    spacing.show();
    QTest::mousePress(&spacing, Qt::LeftButton, Qt::ShiftModifier, QPoint(80, 10));
    drag_to(&spacing, QPoint(240, 10), Qt::ShiftModifier);
    const double lo = spacing.minimum, hi = spacing.maximum;
    // The anchor is x 80 and the pointer moves 160 pixels, of which an eighth, 20, counts. The
    // result is the value at x 100 of 256 on a linear scale.
    EXPECT_NEAR(current_brush_param(6, -1), lo + (80 + 160 * 0.125) * (hi - lo) / 256, 1e-9);
    QTest::mouseRelease(&spacing, Qt::LeftButton, Qt::ShiftModifier, QPoint(240, 10));
}

TEST_F(BrushControlsTest, TheModeListsMapValuesAndShowNothingForUnknownOnes)
{
    CBrushMixModeCtrl mix;
    set_current_brush_param(15, 2);
    // Row and value are different numbers: value 2 is row 1 and value 5 is row 2, while 3 has no
    // row and clears the selection.
    EXPECT_EQ(mix.currentIndex(), 1);
    set_current_brush_param(15, 3);
    EXPECT_EQ(mix.currentIndex(), -1);
    EXPECT_EQ(current_brush_param(15, 0), 3) << "showing nothing writes nothing";
    mix.setCurrentIndex(2);
    EXPECT_EQ(current_brush_param(15, 0), 5);
    EXPECT_EQ(mix.currentText(), QString::fromUtf8("細かく2"));

    CBrushRotModeCtrl rotation;
    EXPECT_EQ(rotation.count(), 7);
    set_current_brush_param(25, 6);
    EXPECT_EQ(rotation.currentText(), "cos");
    CBrushTextureEffectCtrl effect;
    effect.setCurrentIndex(2);
    EXPECT_EQ(current_brush_param(21, -1), 2);

    // The item texts are chosen when the control is built, so the language is switched before a
    // new one is made.
    ui_language_japanese = 0;
    CBrushMixModeCtrl english;
    EXPECT_EQ(english.itemText(0), "rough");
}

TEST_F(BrushControlsTest, TheBlendListStoresTheShownNameAndShowsNothingForOthers)
{
    CBrushBlendModeCtrl blend;
    ASSERT_EQ(blend.count(), 15);
    blend.setCurrentIndex(1);
    // The brush stores the visible Japanese name itself, not a row number, so a text that matches
    // no row, such as "beta" below, can only be shown as no selection.
    EXPECT_EQ(current_brush_string_param(8), cp932("乗算"));
    set_current_brush_string_param(8, "beta");
    EXPECT_EQ(blend.currentIndex(), -1);
    set_current_brush_string_param(8, cp932("ベタ"));
    EXPECT_EQ(blend.currentIndex(), 13);
}

TEST_F(BrushControlsTest, TipAndTextureListsFindTheBrushsEntryAndSetTheChosenOne)
{
    const std::string tip_a = fixture.png("brush_bitmap/a.png");
    mgr().add_bitmap_source("a", tip_a, "/");
    mgr().add_bitmap_source(cp932("なし"), tip_a, "/");
    // Shares its name with the first tip and differs only in the folder, so finding it needs both
    // parts of the key.
    mgr().add_bitmap_source("a", fixture.png("brush_bitmap/sub/a.png"), "sub");
    mgr().add_texture("t", fixture.png("texture/t.png"), "/");
    current_brush()->set_tip_bitmap("zz", "", true);  // no such tip: the brush has none
    ASSERT_EQ(current_brush()->tip(), nullptr);
    CBrushBitmapCtrl tips;
    EXPECT_EQ(tips.model.rowCount(), static_cast<int>(mgr().bitmap_sources.size()));
    EXPECT_EQ(tips.currentText(), QString::fromUtf8("なし")) << "no tip is looked up as なし in /";
    // Choosing the row sets the tip on the current brush, and the folder check shows which of the
    // two "a" entries was taken.
    tips.setCurrentIndex(tips.model.find("a", "sub"));
    ASSERT_NE(current_brush()->tip(), nullptr);
    EXPECT_EQ(current_brush()->tip_folder(), "sub");

    CTextureBitmapCtrl textures;
    EXPECT_EQ(textures.currentIndex(), -1) << "no texture and no なし entry";
    textures.setCurrentIndex(textures.model.find("t", "/"));
    EXPECT_EQ(current_brush()->texture_name(), "t");
    // No texture was added under this folder, so the list becomes empty. The selection lost in the
    // refill must not be written to the brush.
    textures.set_folder("sub");
    EXPECT_EQ(textures.model.rowCount(), 0);
    EXPECT_EQ(current_brush()->texture_name(), "t") << "refilling writes nothing";
}

TEST_F(BrushControlsTest, TickingPressureToSizeTellsEveryPanelAndUngreysTheSizeCurve)
{
    set_current_brush_flag(99, false);
    // The check box and the curve sit in separate panels with no link between them, so the tick
    // can reach the curve only through the brush manager's notification.
    OrvoPanel pressure(nullptr), curves(nullptr);
    pressure.build_content("brush_prs_panel");
    curves.build_content("brush_prs_curve_panel");
    auto* box = dynamic_cast<CBrushCheckBox*>(pressure.items[0]->widget);
    auto* size_curve = dynamic_cast<CBrushSplineCtrl*>(curves.items[0]->widget);
    // The casts give null when the factory built another kind of widget; stop here rather than
    // dereference it.
    ASSERT_TRUE(box && size_curve);
    ASSERT_EQ(box->number, 99);
    ASSERT_EQ(size_curve->number, 201);
    // A second box for the same parameter, outside both panels, which must follow the click too.
    CBrushCheckBox other(99);
    pressure.resize(220, 300);
    curves.resize(220, 560);
    pressure.show();
    curves.show();
    EXPECT_FALSE(size_curve->isEnabled());
    // The grid's first line: disabled grey before, the enabled dark grey after the tick.
    const QPoint grid = size_curve->geometry().topLeft() + QPoint(50, 10 + size_curve->inner_height / 4);
    EXPECT_EQ(curves.grab().toImage().pixelColor(grid), QColor(150, 150, 150));
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(5, box->height() / 2));
    ASSERT_TRUE(box->isChecked());
    EXPECT_EQ(current_brush_param(99, 0), 1);
    EXPECT_TRUE(other.isChecked());
    EXPECT_TRUE(size_curve->isEnabled());
    EXPECT_EQ(curves.grab().toImage().pixelColor(grid), QColor(128, 128, 128));
}

TEST_F(BrushControlsTest, ABrushSwitchRefreshesEveryControl)
{
    // The brush tool gets size 7 with the flag on and the eraser 33 with it off, so each control
    // has to change on every switch.
    set_current_brush_param(1, 7);
    set_current_brush_flag(99, true);
    CBrushSlider size(1);
    CBrushCheckBox prs(99);
    CBrushSplineCtrl curve(201);
    // From here the setters act on the eraser's brush, since each tool has its own.
    mgr().select_tool_brush(tool_eraser);
    set_current_brush_param(1, 33);
    set_current_brush_flag(99, false);
    mgr().notify_brush_changed(current_brush(), 99);
    mgr().select_tool_brush(tool_brush);
    // The switch back writes no parameter, so these values can only come from the controls
    // reloading themselves from the newly selected brush.
    EXPECT_EQ(size.value, 7);
    EXPECT_TRUE(prs.isChecked());
    EXPECT_TRUE(curve.isEnabled());
    mgr().select_tool_brush(tool_eraser);
    EXPECT_EQ(size.value, 33);
    EXPECT_FALSE(prs.isChecked());
    EXPECT_FALSE(curve.isEnabled());
}

TEST_F(BrushControlsTest, ADraggedCurveIsWrittenAtEveryStepAndNotReadBack)
{
    set_current_brush_flag(99, true);
    set_current_brush_string_param(201, "");
    CBrushSplineCtrl curve(201);
    curve.resize(220, 120);  // a 200 x 100 plotting area
    curve.show();
    // The 10 pixel margins put this press at the middle of the plotting area. It adds a point
    // between the two ends, which makes three.
    QTest::mousePress(&curve, Qt::LeftButton, Qt::NoModifier, QPoint(110, 60));
    ASSERT_EQ(curve.curve->spline->point_count(), 3);
    // Reading a text builds a new spline, so an unchanged address after the drag means the editor
    // ignored the notifications caused by its own writes.
    const c_spline* edited = curve.curve->spline.get();
    std::string last;
    for (int y = 50; y >= 20; y -= 10) {
        drag_to(&curve, QPoint(110, y));
        const std::string text = current_brush_string_param(201);
        EXPECT_NE(text, last);
        EXPECT_EQ(text, curve.text);
        last = text;
    }
    QTest::mouseRelease(&curve, Qt::LeftButton, Qt::NoModifier, QPoint(110, 20));
    EXPECT_EQ(curve.curve->spline.get(), edited) << "the editor reloaded its own text";
    // The point ends at x (110 - 10) / 200 = 0.5 and y (110 - 20) / 100 = 0.9. In units of 4096
    // that is 2048 and 3686, with 3686.4 cut to a whole number.
    EXPECT_EQ(last, "0 0 2048 3686 4096 4096");
    // Another writer's curve is read.
    set_current_brush_string_param(201, "0 0 4096 0");
    EXPECT_EQ(curve.curve->spline->point(1).y, 0);
}

TEST_F(BrushControlsTest, TheBrushTypeListFollowsOnlyItsParameterAndKeepsItsChoiceForUnknownTypes)
{
    set_current_brush_param(22, 4);
    CBrushTypeList types;
    EXPECT_EQ(types.currentText(), QString::fromUtf8("文字"));
    set_current_brush_param(22, 7);  // no item has type 7
    EXPECT_EQ(types.currentText(), QString::fromUtf8("文字"));
    EXPECT_EQ(current_brush_param(22, 0), 7) << "showing writes nothing back";
    // Gives the eraser's brush type 7 as well, before the current brush moves on to type 10.
    mgr().tool_brush(tool_eraser)->copy_params_from(*current_brush());
    set_current_brush_param(22, 10);
    mgr().select_tool_brush(tool_eraser);  // type 7 again: the choice stays
    // "p1" is the row of type 10. Type 7 has no row, so the list keeps showing the last type it
    // knew.
    EXPECT_EQ(types.currentText(), "p1");
}

// ---------------------------------------------------------------------------- curve editor

class CountingEditor : public CSplineCtrl {
public:
    // Uses the same 220 x 120 size as the curve test above, so x = 10 + 200 * u and y = 110 - 100
    // * v in all the tests that keep it.
    CountingEditor()
    {
        resize(220, 120);
        show();  // a hidden widget hears of its size only when shown
    }
    void curve_changed() override { ++changes; }
    int changes = 0;
    const c_spline& spline() const { return *curve->spline; }
};

TEST_F(BrushControlsTest, TheCurveEditorAddsSelectsAndKeepsPointsApart)
{
    CountingEditor editor;
    EXPECT_EQ(CSplineCtrl().size(), QSize(200, 100));
    // Texts count in units of 4096: 2048 is 0.5 and 2150 about 0.525, which puts the two inner
    // points only 5 pixels apart.
    editor.set_curve_text("0 0 2048 2048 2150 2150 4096 4096");
    ASSERT_EQ(editor.point_screen_x(1), 110);
    // Four points have the indices 0 to 3; an index past the end gives -1.
    EXPECT_EQ(editor.point_screen_x(4), -1);

    struct Press {
        int x, y;
        int points;   // afterwards
        int changes;  // curve_changed calls
    } presses[] = {
        {113, 57, 4, 0},   // within 5 pixels of (110, 60): selected, nothing changed
        {112, 30, 4, 0},   // between two points 0.025 apart: nothing added
        {215, 50, 4, 0},   // right of the last point
        {60, 30, 5, 1},    // a gap of 0.5: a point under the pointer
    };
    // The presses run in order on one editor, so each point count builds on the press before it;
    // only the change counter is reset.
    for (const Press& p : presses) {
        editor.changes = 0;
        editor.on_left_down(p.x, p.y);
        EXPECT_EQ(editor.spline().point_count(), p.points) << p.x;
        EXPECT_EQ(editor.changes, p.changes) << p.x;
    }
    // Points stay sorted by x, so the new one lands between the first and the old second. Its
    // place is (60 - 10) / 200 = 0.25 and (110 - 30) / 100 = 0.8.
    EXPECT_EQ(editor.selected, 1);
    EXPECT_DOUBLE_EQ(editor.spline().point(1).x, 0.25);
    EXPECT_DOUBLE_EQ(editor.spline().point(1).y, 0.8);
}

TEST_F(BrushControlsTest, DraggingClampsRemovesPastANeighbourAndMovesEndsVertically)
{
    CountingEditor editor;
    editor.set_curve_text("0 0 1024 1024 2048 2048 4096 4096");
    editor.on_left_down(110, 60);  // the point at u 0.5
    ASSERT_EQ(editor.selected, 2);
    editor.on_left_drag(62, 40);   // towards the neighbour at u 0.25 (x 60)
    // x 62 would be 0.26, closer than 0.02 to the neighbour at 0.25, so the point is held at 0.27.
    // The height is not affected.
    EXPECT_DOUBLE_EQ(editor.spline().point(2).x, 0.25 + 0.02);
    EXPECT_DOUBLE_EQ(editor.spline().point(2).y, 0.7);
    editor.on_left_drag(58, 40);   // past it
    // x 58 is 0.24, beyond the neighbour. The dragged point is removed and the selection cleared,
    // so further dragging has no stale index to use.
    EXPECT_EQ(editor.spline().point_count(), 3);
    EXPECT_EQ(editor.selected, -1);

    editor.on_left_down(10, 110);  // the first point
    ASSERT_EQ(editor.selected, 0);
    editor.on_left_drag(80, 80);
    // An end point keeps its x however far the pointer goes sideways; only the height follows,
    // (110 - 80) / 100 = 0.3.
    EXPECT_EQ(editor.spline().point(0).x, 0);
    EXPECT_DOUBLE_EQ(editor.spline().point(0).y, 0.3);
    editor.on_left_drag(80, 200);  // below the area: clamped
    EXPECT_EQ(editor.spline().point(0).y, 0);

    editor.changes = 0;
    // A right press resets the curve to the straight line between the corners and reports this as
    // one change.
    editor.on_right_down(50, 50);
    EXPECT_EQ(editor.changes, 1);
    ASSERT_EQ(editor.spline().point_count(), 2);
    EXPECT_EQ(spline_to_text(&editor.spline()), "0 0 4096 4096");
}

TEST_F(BrushControlsTest, HandDrawingFillsEveryIndexBetweenTwoPositions)
{
    CountingEditor editor;
    c_tone_curve& curve = *editor.curve;
    curve.hand_drawn = 1;
    editor.on_left_down(10, 110);     // index 0, value 0
    // The jump crosses the whole table in a single event, so the entries between must be filled
    // along the line, which here makes entry i equal to i.
    editor.on_left_drag(210, 10);     // index 255, value 255 in one step
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(curve.table[size_t(i)], i) << i;
    // x 300 lies beyond the last index, and writing there would run past the 256 entries. The
    // height far above the area counts as 255.
    editor.on_left_drag(300, -500);   // outside: indices skipped, values clamped
    EXPECT_EQ(curve.table[255], 255);
    EXPECT_EQ(editor.changes, 2);
    editor.on_right_down(20, 20);     // a table is not reset
    EXPECT_EQ(curve.table[100], 100);
}

TEST_F(BrushControlsTest, AnEditorNarrowerThanItsMarginsTakesPressesAndDrawing)
{
    CountingEditor editor;
    // The margins take 20 pixels, so the inner width is 15 - 20 = -5. Positions computed from it
    // must neither crash nor lead outside the table.
    editor.resize(15, 15);
    EXPECT_LT(editor.inner_width, 0);
    editor.on_left_down(7, 7);
    editor.on_left_drag(12, 3);
    editor.curve->hand_drawn = 1;
    editor.on_left_down(3, 3);
    editor.on_left_drag(14, 14);
    EXPECT_EQ(editor.curve->table[0], 0);
    // Painting has to cope with the negative size as well, and grab forces it.
    editor.grab();
}

// ---------------------------------------------------------------------------- panels

TEST_F(BrushControlsTest, TheFactorysBrushPanelShowsTheSizeBarFilledByTheExponentialScale)
{
    set_current_brush_param(1, 39.2);
    OrvoPanel panel(nullptr);
    panel.build_content("brush_panel");
    ASSERT_EQ(panel.items.size(), 17);
    auto* size = dynamic_cast<CBrushSlider*>(panel.items[2]->widget);
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->number, 1);
    // A placeholder stands where the factory built no real control for an item.
    for (int i = 0; i < panel.items.size(); ++i)
        EXPECT_EQ(dynamic_cast<CPanelPlaceholder*>(panel.items[i]->widget), nullptr) << i;
    panel.resize(306, 600);
    // Grabbing renders the panel offscreen, and the bar's geometry is read after it.
    const QImage shot = panel.grab().toImage();
    const QRect bar = size->geometry();
    const int y = bar.y() + bar.height() - 2;
    int filled = 0;
    // Counts pixels of exactly the bar's colour from the left edge, along a row close to the
    // bottom of the bar.
    while (filled < bar.width() && shot.pixelColor(bar.x() + filled, y) == QColor(size->bar_color[0], size->bar_color[1], size->bar_color[2]))
        ++filled;
    // The expected length uses the value the brush really holds and the width the layout gave the
    // bar. One pixel of tolerance covers the bar's own way of building its powers.
    EXPECT_NEAR(filled, exponential_fill(current_brush_param(1, 0), 0.5, 400, bar.width()), 1);
}

TEST_F(BrushControlsTest, EveryBrushPanelIsBuiltWithoutPlaceholders)
{
    for (const char* name : {"brush_rot_panel", "brush_mix_panel", "brush_prs_panel", "brush_prs_curve_panel",
                             "brush_ex_panel", "brush_set_panel", "brush_bitmap", "texture_bitmap", "sample_brush_panel"}) {
        OrvoPanel panel(nullptr);
        panel.build_content(name);
        // An empty panel would pass the loop below without checking anything.
        ASSERT_FALSE(panel.items.empty()) << name;
        for (int i = 0; i < panel.items.size(); ++i)
            EXPECT_EQ(dynamic_cast<CPanelPlaceholder*>(panel.items[i]->widget), nullptr) << name << " " << i;
    }
}

}  // namespace brush_controls_test
