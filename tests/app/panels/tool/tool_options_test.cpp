// The tool option panel offscreen against the real registry and tool data: the bound check box,
// sliders and pick lists, the mode buttons, the pages and their switching, and their layouts.
#include <QApplication>
#include <QProcess>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "app/base/app_text.h"
#include "app/core/app_object.h"
#include "app/panels/dock_panel.h"
#include "app/panels/tool/tool_options.h"
#include "app/app_fixture.h"
#include "paint/settings/config.h"
#include "paint/settings/config_file.h"
#include "paint/settings/config_params.h"
#include "paint/tools/tool_data.h"
#include "paint/tools/tool_types.h"

namespace tool_options_test {

using namespace paint;

// Checks the tool option controls in both directions: a user's action must reach the setting or
// tool data behind a control, and a change made elsewhere must come back to it. The first tests
// take single controls, the later ones whole pages inside the panel that swaps them as the tool
// changes. Check boxes catch up on an idle call, whereas mode buttons and pages react to
// broadcasts. Scale and language are process-wide, so the destructor resets them after each test.
class ToolOptionsTest : public testing::Test {
protected:
    ToolOptionsTest() { fixture.start(); }
    ~ToolOptionsTest() override
    {
        params::gui_scale = 100;
        ui_language_japanese = 1;
    }

    // Text settings are held in code page 932 while the sources are UTF-8, so expected and stored
    // strings must be converted before they are compared.
    static std::string sjis(const char* utf8) { return kvplatform::utf8_to_cp932(utf8); }

    AppFixture fixture;
};

// Counts what a widget is told: shows and hides.
class VisibilityCounter : public QObject {
public:
    explicit VisibilityCounter(QWidget* watched) { watched->installEventFilter(this); }
    // Returning false passes every event on to the watched widget, so counting does not change its
    // behaviour.
    bool eventFilter(QObject*, QEvent* event) override
    {
        shows += event->type() == QEvent::Show;
        hides += event->type() == QEvent::Hide;
        return false;
    }
    int shows = 0, hides = 0;
};

// Making a page broadcasts the GUI scale, so the number of broadcasts heard here tells how many
// pages were built.
class ScaleCounter : public QAppListener {
public:
    void on_gui_scale(int) override { ++count; }
    int count = 0;
};

TEST_F(ToolOptionsTest, ACheckBoxWritesItsStateAndFollowsTheVariableAfterTheIdleStep)
{
    // Set before the box is made, so that it starts unticked. The id 10502 ties the box to this
    // same variable.
    params::mirror_on = false;
    std::unique_ptr<QParamCheckBox> box(make_param_check_box(nullptr, 10502));
    EXPECT_EQ(box->text().toStdString(), "左右対称");
    EXPECT_FALSE(box->isChecked());
    box->click();
    EXPECT_TRUE(params::mirror_on);
    // Another part of the program changes the variable: the box follows on the next idle call.
    params::mirror_on = false;
    EXPECT_TRUE(box->isChecked());
    // The idle step only reads the variable. If it wrote the box's old tick back, the change made
    // elsewhere would be lost, which the check on mirror_on below would show.
    box->on_idle(0, nullptr);
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(params::mirror_on);
    EXPECT_TRUE(box->record_looked_up);
    // Through the application's own idle step as well.
    params::mirror_on = true;
    uint8_t done = 1;
    fixture.app->on_idle(&done);
    EXPECT_TRUE(box->isChecked());
}

TEST_F(ToolOptionsTest, SlidersTruncateIntegersAndShowTheirRecordsKind)
{
    std::unique_ptr<QParamSlider> tolerance(make_param_slider(nullptr, 10104));
    EXPECT_EQ(tolerance->one_decimal, 0);
    EXPECT_EQ(tolerance->caption.toStdString(), "色の範囲");
    EXPECT_EQ(tolerance->maximum, 255);
    EXPECT_EQ(tolerance->value, params::wand_tolerance);
    // The bound variable is an integer, so the fraction is cut off and not rounded: 40.7 is stored
    // as 40.
    tolerance->set_value_notify(40.7);
    EXPECT_EQ(params::wand_tolerance, 40);
    EXPECT_DOUBLE_EQ(tolerance->value, 40.7) << "the bar keeps the fraction";
    tolerance->set_value_notify(300);
    EXPECT_EQ(params::wand_tolerance, 255) << "the slider clamps before it writes";

    // This kind of slider is bound to a floating-point setting, so 72.5 is stored whole.
    std::unique_ptr<QParamSlider2> resolution(make_param_slider2(nullptr, 20003));
    EXPECT_EQ(resolution->one_decimal, 1);
    resolution->set_value_notify(72.5);
    EXPECT_DOUBLE_EQ(params::new_pic_resolution, 72.5);

    // A drag writes at every step.
    tolerance->resize(255, 20);
    tolerance->on_left_down(10, 5);
    tolerance->on_left_drag(100, 5);
    // Checked before the button is released, so the value can only have been written by the drag.
    // Comparing with the slider's own value keeps the test independent of how pixels map to
    // values.
    EXPECT_EQ(params::wand_tolerance, int(tolerance->value));
    tolerance->on_left_up(100, 5);

    // An id without a record still gives a usable slider, at 20 out of 100.
    std::unique_ptr<QParamSlider> unknown(make_param_slider(nullptr, 99999));
    EXPECT_EQ(unknown->value, 20);
    EXPECT_EQ(unknown->maximum, 100);
}

// Stands in for the real lists, whose on_select stores the pick, and keeps the reported ids in
// order instead.
class RecordingList : public QParamMenuList {
public:
    void on_select(int id) override { chosen.push_back(id); }
    std::vector<int> chosen;
};

TEST_F(ToolOptionsTest, APickListReportsOnlyReadyChangesOfTheCurrentItem)
{
    RecordingList list;
    list.add_item("a", "a", 5);
    list.add_item("b", "b", 7);
    list.setCurrentIndex(1);
    EXPECT_TRUE(list.chosen.empty()) << "not ready";
    // Moves back to the first item while the list is still not ready, so this step goes unreported
    // too.
    list.setCurrentIndex(0);
    list.ready = true;
    list.select_id(5);
    EXPECT_TRUE(list.chosen.empty()) << "already current";
    // No item has the id 9, and the selection stays where it was.
    list.select_id(9);
    EXPECT_EQ(list.currentIndex(), 0);
    // This is the one real change made while the list is ready. The report carries the item's id
    // 7, not its index 1.
    list.select_id(7);
    EXPECT_EQ(list.chosen, std::vector<int>{7});
    EXPECT_EQ(list.count(), 2);
    // An item has no rows beneath it, so the model is a flat list.
    EXPECT_EQ(list.items->rowCount(list.items->index(0, 0)), 0);
    EXPECT_FALSE(list.itemData(0, Qt::DecorationRole).isValid());
}

TEST_F(ToolOptionsTest, AModeButtonClickChecksExactlyTheNewModeAndOtherKindsChangeNothing)
{
    QWidget parent;
    std::vector<QShapeModeButton*> shapes;
    for (int mode = 1; mode <= 4; ++mode)
        shapes.push_back(make_shape_mode_button(&parent, mode, "none.bmp"));
    std::vector<QBrushModeButton*> brushes{make_brush_mode_button(&parent, 1, "x.bmp"),
                                           make_brush_mode_button(&parent, 5, "x.bmp")};
    get_tool_data()->set_shape_mode(2);
    // The vector starts at mode 1, so index 2 is the button for mode 3.
    shapes[2]->click();
    EXPECT_EQ(get_tool_data()->shape_mode(), 3);
    for (QShapeModeButton* b : shapes)
        EXPECT_EQ(b->isChecked(), b->mode == 3) << b->mode;
    EXPECT_TRUE(shapes[0]->icon().isNull()) << "a missing file leaves the button blank";
    EXPECT_TRUE(shapes[0]->text().isEmpty());

    // The brush buttons follow only stroke-mode broadcasts.
    get_tool_data()->stroke_mode = 5;
    notify_app_tool_mode_changed(2, 2);
    EXPECT_TRUE(brushes[0]->isChecked());
    EXPECT_FALSE(brushes[1]->isChecked());
    // The stored mode is already 5, yet the click must still move the check from one button to the
    // other.
    brushes[1]->click();
    EXPECT_EQ(get_tool_data()->stroke_mode, 5);
    EXPECT_FALSE(brushes[0]->isChecked());
    EXPECT_TRUE(brushes[1]->isChecked());
    // Nor do the shape buttons follow a lasso broadcast.
    get_tool_data()->set_lasso_mode(2);
    for (QShapeModeButton* b : shapes)
        EXPECT_EQ(b->isChecked(), b->mode == 3);
}

TEST_F(ToolOptionsTest, PagesAreMadeOnceAndSwitchWithTheTool)
{
    fixture.app->set_tool(TOOL_BRUSH);
    // Made before the panel, so that it hears the broadcast sent while the first page is built.
    ScaleCounter counter;
    QToolOptionPanel panel;
    panel.resize(200, 300);
    panel.show();
    QToolOptionCtrl* brush = panel.current_page;
    ASSERT_NE(dynamic_cast<QBrushOptionCtrl*>(brush), nullptr);
    EXPECT_EQ(counter.count, 1) << "making a page broadcasts the scale to every listener";
    EXPECT_EQ(brush->geometry(), QRect(0, 0, 200, 300));
    VisibilityCounter visibility(brush);

    // The eraser shares the brush page. The page must stay up without a hide and show in between,
    // which would make it flicker.
    fixture.app->set_tool(TOOL_ERASE);
    EXPECT_EQ(panel.current_page, brush);
    EXPECT_EQ(visibility.shows + visibility.hides, 0);
    // The hand tool has no options: the brush page is hidden but kept, and comes back as the same
    // object for the selection brush below.
    fixture.app->set_tool(TOOL_HAND);
    EXPECT_EQ(panel.current_page, nullptr);
    EXPECT_FALSE(brush->isVisible());
    params::mirror_on = true;
    // The page is hidden at this point. Its check box takes up the new value all the same, so the
    // tick is right when the page returns.
    brush->findChild<QParamCheckBox*>()->on_idle(0, nullptr);
    fixture.app->set_tool(TOOL_SELECT_BRUSH);
    EXPECT_EQ(panel.current_page, brush);
    EXPECT_TRUE(brush->isVisible());
    EXPECT_TRUE(static_cast<QBrushOptionCtrl*>(brush)->symmetry->isChecked());
    EXPECT_EQ(counter.count, 1);

    // Each of these seven tools has a page of its own that is built on first use, which brings the
    // count from 1 to 8.
    for (int tool : {7, 8, 11, 13, 15, 17, 33}) {
        fixture.app->set_tool(tool);
        ASSERT_NE(panel.current_page, nullptr) << tool;
        EXPECT_EQ(panel.page_for_tool(tool), panel.current_page);
    }
    EXPECT_EQ(counter.count, 8);
    EXPECT_EQ(panel.page_for_tool(TOOL_MOVE), nullptr);
    // A resize of the panel is handed on to the page in view.
    panel.resize(150, 120);
    EXPECT_EQ(panel.current_page->size(), QSize(150, 120));
}

TEST_F(ToolOptionsTest, EveryPageOfTheFactoryPlacesItsControlsAtTheScale)
{
    OrvoPanel dock(nullptr);
    dock.build_content("tool_option_panel");
    auto* panel = static_cast<QToolOptionPanel*>(dock.items[0]->widget);
    // Without a parent the panel is a window of its own, so the size given next is not governed by
    // the dock.
    panel->setParent(nullptr);
    panel->resize(200, 300);
    panel->show();
    // Each page gets the panel's size while it is current.
    for (int tool : {2, 7, 8, 11, 13, 15, 17, 33}) {
        fixture.app->set_tool(tool);
        QApplication::processEvents();
    }
    auto* brush = static_cast<QBrushOptionCtrl*>(panel->page_for_tool(2));
    auto* wand = static_cast<QMagicWandOptionCtrl*>(panel->page_for_tool(7));
    auto* bucket = static_cast<QBucketOptionCtrl*>(panel->page_for_tool(8));
    auto* spuit = static_cast<QSpuitOptionCtrl*>(panel->page_for_tool(11));
    auto* lasso = static_cast<QLassoOptionCtrl*>(panel->page_for_tool(13));
    auto* shape = static_cast<QShapeOptionCtrl*>(panel->page_for_tool(15));
    auto* grad = static_cast<QGradOptionCtrl*>(panel->page_for_tool(17));
    auto* lasso_fill = static_cast<QLassoFillOptionCtrl*>(panel->page_for_tool(33));
    // Read back rather than assumed to be 200, since the expected widths below are derived from
    // it.
    const int w = panel->width();
    ASSERT_GT(w, 100);
    for (int s : {100, 200}) {
        params::gui_scale = s;
        broadcast_gui_scale();
        // Here a is the height of a check box or button row and d that of a slider or list; e, f
        // and g are the tops of later rows. Only the rows scale, the gaps stay fixed: at 100
        // percent they are 18, 20, 46, 112 and 158, at 200 percent 36, 40, 84, 208 and 294.
        const int a = s * 18 / 100, d = s * 20 / 100, e = a + d + 8, f = 2 * a + 3 * d + 16, g = 2 * a + 5 * d + 22;
        struct place {
            QWidget* widget;
            QRect rect;
        };
        // The two size boxes differ: the bucket's stays 15 wide at both scales, while the wand's
        // grows from 15 to 30.
        std::vector<place> scaled{
            {brush->shape_pressure, {2, a + 12, w - 4, d}},
            {brush->rot_symmetry, {2, a + d + 14, w - 4, d}},
            {brush->symmetry, {4, a + 2 * d + 18, w - 4, a}},
            {grad->modes[0], {2, 2, a, a}},
            {grad->modes[1], {a + 2, 2, a, a}},
            {grad->blend_list, {2, a + 12, w - 4, d}},
            {grad->color_list, {2, a + d + 14, w - 4, d}},
            {grad->opacity, {2, a + 2 * d + 16, w - 4, d}},
            {spuit->target_list, {2, 2, w - 4, d}},
            {bucket->opacity, {2, f + d + 2, w - 4, d}},
            {bucket->pattern_list, {2, g, w - 4, d}},
            {bucket->use_size, {4, f + 2, 15, a}},
            {wand->use_size, {4, f + 2, s * 15 / 100, a}},
            {wand->pattern_list, {2, f + d + 2, w - 4, d}},
            {wand->use_selection, {4, g, w - 4, a}},
            {wand->close_gaps, {4, g + a + 2, s * 15 / 100, a}},
            {wand->gap_size, {s * 16 / 100, g + a, w - 4 - s * 18 / 100, d}},
        };
        // The mode buttons stand side by side without a gap, so at 200 percent the third starts at
        // 2 + 2 * 36 = 74.
        for (size_t k = 0; k < brush->modes.size(); ++k)
            scaled.push_back({brush->modes[k], {2 + int(k) * a, 2, a, a}});
        // Bucket and wand inherit these controls from one base, so the same expectations hold for
        // both pages.
        for (QFillOptionCtrl* page : std::initializer_list<QFillOptionCtrl*>{bucket, wand}) {
            scaled.push_back({page->all_layers, {4, 2, w - 4, a}});
            scaled.push_back({page->target_list, {2, a + 4, w - 4, d}});
            scaled.push_back({page->antialias, {4, e, w * 6 / 10, a}});
            scaled.push_back({page->contiguous, {w * 6 / 10, e, w * 4 / 10, a}});
            scaled.push_back({page->tolerance, {2, a + e + 2, w - 4, d}});
            scaled.push_back({page->expand, {2, a + e + d + 4, w - 4, d}});
            scaled.push_back({page->size, {s * 16 / 100, f, w - 4 - s * 18 / 100, d}});
        }
        for (const place& p : scaled)
            EXPECT_EQ(p.widget->geometry(), p.rect) << s;

        // The fixed pages: the same pixels at every scale once they lay out (the controls
        // themselves still follow the scale in height).
        std::vector<place> fixed{
            {lasso->modes[0], {2, 2, 18, 18}},          {lasso->modes[1], {20, 2, 18, 18}},
            {lasso->fill_density, {2, 30, w - 4, 20}},  {lasso->erase_density, {2, 52, w - 4, 20}},
            {lasso->antialias, {2, 74, w - 4, 18}},     {lasso->add, {2, 94, w - 4, 18}},
            {lasso->pattern_list, {2, 114, w - 4, 20}}, {lasso_fill->fill_density, {2, 2, w - 4, 20}},
            {lasso_fill->erase_density, {2, 24, w - 4, 20}}, {lasso_fill->antialias, {2, 46, w - 4, 18}},
            {lasso_fill->pattern_list, {2, 66, w - 4, 20}},  {shape->opacity, {2, 48, w - 4, 20}},
            {shape->erase_density, {2, 70, w - 4, 20}}, {shape->antialias, {2, 92, w - 4, 18}},
            {shape->pattern_list, {2, 112, w - 4, 20}},
        };
        // Ten buttons in two rows of five: number 7 falls in the third column of the second row,
        // at x 38 and y 20.
        for (int k = 0; k < 10; ++k)
            fixed.push_back({shape->modes[k], {2 + (k % 5) * 18, 2 + (k / 5) * 18, 18, 18}});
        // The layout is run by hand at the current scale, so the positions compared next do not
        // depend on when the page last laid itself out.
        for (QToolOptionCtrl* page : std::initializer_list<QToolOptionCtrl*>{lasso, lasso_fill, shape})
            page->do_layout();
        for (const place& p : fixed) {
            EXPECT_EQ(p.widget->pos(), p.rect.topLeft()) << s;
            EXPECT_EQ(p.widget->width(), p.rect.width()) << s;
        }
    }
    // The loop leaves the scale at 200, so these are twice 18 and twice 20.
    EXPECT_EQ(brush->modes[0]->size(), QSize(36, 36));
    EXPECT_EQ(brush->shape_pressure->height(), 40);
}

TEST_F(ToolOptionsTest, PickListsStartFromTheirSettingsAndStoreTheJapaneseText)
{
    // The lists read their settings when they are made, so the texts must be in place first.
    config_set_string_by_id(10209, sjis("ﾊﾞｹﾂﾃｸｽﾁｬ"));
    config_set_string_by_id(10604, sjis("ﾊﾞｹﾂﾃｸｽﾁｬ"));
    config_set_string_by_id(10304, "brush texture");
    params::gradient_blend = 3;
    QBucketPatternList bucket;
    QShapePatternList shape;
    QLassoPatternList lasso(10304);
    QGradBlendModeList blend;
    EXPECT_EQ(bucket.currentIndex(), 2);
    EXPECT_EQ(bucket.currentText().toStdString(), "ﾊﾞｹﾂﾃｸｽﾁｬ");
    EXPECT_EQ(shape.currentIndex(), 0) << "a known text of another list";
    EXPECT_EQ(lasso.currentIndex(), 0) << "the English text is not stored";
    EXPECT_EQ(config_get_string_by_id(10304, ""), "brush texture") << "unchanged until a pick";
    EXPECT_EQ(blend.currentText().toStdString(), "スクリーン");
    // The setting is not the list index: entry 1 stores 2.
    blend.setCurrentIndex(1);
    EXPECT_EQ(params::gradient_blend, 2);

    ui_language_japanese = 0;
    QLassoPatternList english(10314);
    EXPECT_EQ(english.itemText(2).toStdString(), "lasso texture");
    // The list shows English but stores the Japanese text, so the setting reads the same whatever
    // language is in use.
    english.setCurrentIndex(2);
    EXPECT_EQ(config_get_string_by_id(10314, ""), sjis("投げ縄ﾃｽｸﾁｬ"));

    // These modes are not consecutive: 4 is the third entry, and picking the second stores 2.
    tool_modes::spuit = 4;
    QSpuitTargetList spuit;
    EXPECT_EQ(spuit.currentIndex(), 2);
    spuit.setCurrentIndex(1);
    EXPECT_EQ(tool_modes::spuit, 2);
}

TEST_F(ToolOptionsTest, OpacitySlidersShowTheirDisplayRanges)
{
    QGradOptionCtrl grad;
    QShapeOptionCtrl shape;
    QBrushOptionCtrl brush;
    EXPECT_EQ(grad.opacity->shown_max, 100);
    // The opacity runs to 256 inside but is shown on a scale to 100, so a stored 128 reads as 50.
    // The shape page shows its opacity unscaled, up to 256.
    EXPECT_EQ(grad.opacity->maximum, 256);
    EXPECT_EQ(shape.opacity->shown_max, 256);
    EXPECT_EQ(shape.erase_density->shown_max, 100);
    EXPECT_EQ(brush.shape_pressure->suffix, "%");
}

TEST_F(ToolOptionsTest, TheFactoryBuildsThePanelsWithTheModeIcons)
{
    OrvoPanel panel(nullptr);
    panel.build_content("tool_option_panel");
    ASSERT_EQ(panel.items.size(), 1);
    auto* options = dynamic_cast<QToolOptionPanel*>(panel.items[0]->widget);
    ASSERT_NE(options, nullptr);
    OrvoPanel keys(nullptr);
    keys.build_content("key1_panel");
    ASSERT_EQ(keys.items.size(), 1);
    EXPECT_NE(keys.items[0]->widget->metaObject()->className(), QString("CPanelPlaceholder"));

    // A mode button shows its file from the program's icon folder.
    QImage icon(18, 18, QImage::Format_RGB32);
    icon.fill(Qt::blue);
    // Saving an image does not create folders, so the icon folder has to exist first.
    QDir().mkpath(QString::fromStdString(fixture.native("icon")));
    icon.save(QString::fromStdString(fixture.native("icon/circle.bmp")), "BMP");
    // The buttons load their icons as the page is made, so the file must be written before this.
    // Only circle.bmp was written here, which is why the first button stays blank.
    QBrushOptionCtrl brush;
    EXPECT_FALSE(brush.modes[2]->icon().isNull());
    EXPECT_EQ(brush.modes[2]->iconSize(), QSize(18, 18));
    EXPECT_TRUE(brush.modes[0]->icon().isNull());
}

TEST_F(ToolOptionsTest, EveryModeButtonOfTheFactorysPagesShowsAGeneratedIcon)
{
    // Needs python3 on the path. A script that cannot start or that fails gives a result other
    // than 0, and the test stops here because every later check depends on the icons.
    ASSERT_EQ(QProcess::execute("python3", {KV_SOURCE_DIR "/scripts/make-mode-icons",
                                            QString::fromStdString(fixture.native("icon"))}),
              0);
    OrvoPanel dock(nullptr);
    dock.build_content("tool_option_panel");
    auto* panel = static_cast<QToolOptionPanel*>(dock.items[0]->widget);
    panel->resize(200, 300);
    panel->show();
    int buttons = 0;
    for (int tool : {2, 13, 15, 17}) {
        fixture.app->set_tool(tool);
        QApplication::processEvents();
        for (QPushButton* button : panel->current_page->findChildren<QPushButton*>()) {
            EXPECT_FALSE(button->icon().isNull()) << tool << " " << button->geometry().x();
            ++buttons;
        }
    }
    // The sum lists brush, lasso, shape and gradient in the order of the loop, and catches a page
    // that came up with too few buttons, which the icon check alone would pass.
    EXPECT_EQ(buttons, 6 + 2 + 10 + 2);
    // The filled ellipse of the shape page shows in a grab of the page at its place.
    fixture.app->set_tool(15);
    QApplication::processEvents();
    const QImage grab = panel->grab().toImage();
    // Counts the pixels of exactly the icon's fill colour in the 18 by 18 square at (20, 20),
    // which is the second button of the second row. More than 40 of the 324 must match, so the
    // test does not depend on the precise outline.
    int blue = 0;
    for (int y = 20; y < 38; ++y)
        for (int x = 20; x < 38; ++x)
            blue += QColor(grab.pixel(x, y)) == QColor(40, 90, 200);
    EXPECT_GT(blue, 40);
}

}  // namespace tool_options_test
