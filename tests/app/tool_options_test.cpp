// The tool option panel offscreen against the real registry and tool data: the bound check box,
// sliders and pick lists, the mode buttons, the pages and their switching, and their layouts.
#include <QApplication>
#include <QProcess>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "app/app_text.h"
#include "app/c_app0.h"
#include "app/orvopanel.h"
#include "app/qkvtoolopt.h"
#include "app_fixture.h"
#include "paint/settings/config.h"
#include "paint/settings/config_file.h"
#include "paint/settings/config_params.h"
#include "paint/tools/tool_data.h"
#include "paint/tools/tool_types.h"

namespace tool_options_test {

using namespace paint;

// Each test gets a freshly started program. The GUI scale and the language are globals that
// outlive it, so the destructor puts them back; otherwise a test that changes them would alter the
// layouts and texts seen by the next one.
class ToolOptionsTest : public testing::Test {
protected:
    ToolOptionsTest() { fixture.start(); }
    ~ToolOptionsTest() override
    {
        params::gui_scale = 100;
        ui_language_japanese = 1;
    }

    // The settings hold their texts in code page 932, while the literals here are UTF-8; both
    // sides of a comparison must be in the same encoding.
    static std::string sjis(const char* utf8) { return kvplatform::utf8_to_cp932(utf8); }

    AppFixture fixture;
};

// Counts what a widget is told: shows and hides.
class VisibilityCounter : public QObject {
public:
    explicit VisibilityCounter(QWidget* watched) { watched->installEventFilter(this); }
    // Returning false lets the event go on to the watched widget, so counting does not change how
    // it behaves.
    bool eventFilter(QObject*, QEvent* event) override
    {
        shows += event->type() == QEvent::Show;
        hides += event->type() == QEvent::Hide;
        return false;
    }
    int shows = 0, hides = 0;
};

// Constructing the object is enough to receive broadcasts; the test makes no separate call to
// register it.
class ScaleCounter : public QAppListener {
public:
    void on_gui_scale(int) override { ++count; }
    int count = 0;
};

TEST_F(ToolOptionsTest, ACheckBoxWritesItsStateAndFollowsTheVariableAfterTheIdleStep)
{
    params::mirror_on = false;
    std::unique_ptr<QParamCheckBox> box(make_param_check_box(nullptr, 10502));
    EXPECT_EQ(box->text().toStdString(), "左右対称");
    EXPECT_FALSE(box->isChecked());
    box->click();
    EXPECT_TRUE(params::mirror_on);
    // Another part of the program changes the variable: the box follows on the next idle call.
    params::mirror_on = false;
    // The box does not watch the variable: it keeps its old state until on_idle compares the two.
    EXPECT_TRUE(box->isChecked());
    box->on_idle(0, nullptr);
    EXPECT_FALSE(box->isChecked());
    // Following the variable must not count as a click, which would write the old state back.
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
    // The integer variable gets the truncated value, 40 and not 41, while the slider itself stays
    // at 40.7.
    tolerance->set_value_notify(40.7);
    EXPECT_EQ(params::wand_tolerance, 40);
    EXPECT_DOUBLE_EQ(tolerance->value, 40.7) << "the bar keeps the fraction";
    tolerance->set_value_notify(300);
    EXPECT_EQ(params::wand_tolerance, 255) << "the slider clamps before it writes";

    // This record is a fractional one: the slider shows one decimal and 72.5 reaches the variable
    // uncut.
    std::unique_ptr<QParamSlider2> resolution(make_param_slider2(nullptr, 20003));
    EXPECT_EQ(resolution->one_decimal, 1);
    resolution->set_value_notify(72.5);
    EXPECT_DOUBLE_EQ(params::new_pic_resolution, 72.5);

    // A drag writes at every step.
    tolerance->resize(255, 20);
    tolerance->on_left_down(10, 5);
    tolerance->on_left_drag(100, 5);
    // The expected number comes from the slider's own value, so the check does not depend on how
    // the bar maps pixels to values.
    EXPECT_EQ(params::wand_tolerance, int(tolerance->value));
    tolerance->on_left_up(100, 5);

    // An id without a record still gives a usable slider, with value 20 and maximum 100.
    std::unique_ptr<QParamSlider> unknown(make_param_slider(nullptr, 99999));
    EXPECT_EQ(unknown->value, 20);
    EXPECT_EQ(unknown->maximum, 100);
}

class RecordingList : public QParamMenuList {
public:
    void on_select(int id) override { chosen.push_back(id); }
    std::vector<int> chosen;
};

// A change is reported when the list is ready and the current row really moves. Filling the list
// or setting its first row must not look like a choice by the user.
TEST_F(ToolOptionsTest, APickListReportsOnlyReadyChangesOfTheCurrentItem)
{
    RecordingList list;
    list.add_item("a", "a", 5);
    list.add_item("b", "b", 7);
    list.setModel(&list.model);
    list.setCurrentIndex(1);
    EXPECT_TRUE(list.chosen.empty()) << "not ready";
    list.setCurrentIndex(0);
    list.ready = true;
    list.select_id(5);
    EXPECT_TRUE(list.chosen.empty()) << "already current";
    // No item has the id 9, so the current row stays as it was and nothing is reported.
    list.select_id(9);
    EXPECT_EQ(list.currentIndex(), 0);
    list.select_id(7);
    EXPECT_EQ(list.chosen, std::vector<int>{7});
    EXPECT_EQ(list.model.rowCount(), 2);
    // The model is flat: Qt asks for the rows below an item too, and a list has to answer 0 there.
    EXPECT_EQ(list.model.rowCount(list.model.index(0)), 0);
    EXPECT_FALSE(list.model.data(list.model.index(0), Qt::DecorationRole).isValid());
}

TEST_F(ToolOptionsTest, AModeButtonClickChecksExactlyTheNewModeAndOtherKindsChangeNothing)
{
    QWidget parent;
    std::vector<QShapeModeButton*> shapes;
    for (int mode = 1; mode <= 4; ++mode)
        shapes.push_back(make_shape_mode_button(&parent, mode, "none.bmp"));
    std::vector<QBrushModeButton*> brushes{make_brush_mode_button(&parent, 1, "x.bmp"),
                                           make_brush_mode_button(&parent, 5, "x.bmp")};
    // Starting from mode 2 makes the click on shapes[2], the button of mode 3, a real change.
    get_tool_data()->set_shape_mode(2);
    shapes[2]->click();
    EXPECT_EQ(get_tool_data()->shape_mode(), 3);
    for (QShapeModeButton* b : shapes)
        EXPECT_EQ(b->isChecked(), b->mode == 3) << b->mode;
    EXPECT_TRUE(shapes[0]->icon().isNull()) << "a missing file leaves the button blank";
    EXPECT_TRUE(shapes[0]->text().isEmpty());

    // The brush buttons follow only stroke-mode broadcasts.
    get_tool_data()->stroke_mode = 5;
    // stroke_mode was written directly, without a broadcast, so the buttons still show mode 1.
    // Reacting to this broadcast of another kind would show up as a check mark on the button of
    // mode 5.
    notify_app_tool_mode_changed(2, 2);
    EXPECT_TRUE(brushes[0]->isChecked());
    EXPECT_FALSE(brushes[1]->isChecked());
    // The data already holds 5, yet the click must still move the check mark from the first button
    // to the second.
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
    // The tool is chosen before the panel exists because the panel takes its first page from the
    // current tool. The counter also has to come before the panel, or it would miss the broadcast
    // made with that page.
    fixture.app->set_tool(TOOL_BRUSH);
    ScaleCounter counter;
    QToolOptionPanel panel;
    panel.resize(200, 300);
    panel.show();
    QToolOptionCtrl* brush = panel.current_page;
    ASSERT_NE(dynamic_cast<QBrushOptionCtrl*>(brush), nullptr);
    EXPECT_EQ(counter.count, 1) << "making a page broadcasts the scale to every listener";
    EXPECT_EQ(brush->geometry(), QRect(0, 0, 200, 300));
    // Installed after the first show, so both counts start at zero for the switches below.
    VisibilityCounter visibility(brush);

    // Brush and eraser share one page. It must stay untouched, as hiding and showing it again
    // would flicker.
    fixture.app->set_tool(TOOL_ERASE);
    EXPECT_EQ(panel.current_page, brush);
    EXPECT_EQ(visibility.shows + visibility.hides, 0);
    // The hand tool has no page: the brush page is hidden but kept, so the pointer stays valid for
    // the return below.
    fixture.app->set_tool(TOOL_HAND);
    EXPECT_EQ(panel.current_page, nullptr);
    EXPECT_FALSE(brush->isVisible());
    params::mirror_on = true;
    // The variable changes while the page is hidden; after the idle step the page has to come back
    // with the new state.
    brush->findChild<QParamCheckBox*>()->on_idle(0, nullptr);
    fixture.app->set_tool(TOOL_SELECT_BRUSH);
    EXPECT_EQ(panel.current_page, brush);
    EXPECT_TRUE(brush->isVisible());
    EXPECT_TRUE(static_cast<QBrushOptionCtrl*>(brush)->symmetry->isChecked());
    EXPECT_EQ(counter.count, 1);

    for (int tool : {7, 8, 11, 13, 15, 17, 33}) {
        fixture.app->set_tool(tool);
        ASSERT_NE(panel.current_page, nullptr) << tool;
        EXPECT_EQ(panel.page_for_tool(tool), panel.current_page);
    }
    // One broadcast for the brush page and one for each of the seven pages made in the loop: 1 + 7
    // = 8.
    EXPECT_EQ(counter.count, 8);
    EXPECT_EQ(panel.page_for_tool(TOOL_MOVE), nullptr);
    panel.resize(150, 120);
    EXPECT_EQ(panel.current_page->size(), QSize(150, 120));
}

TEST_F(ToolOptionsTest, PagesLayOutAtTheGuiScale)
{
    QToolOptionPanel panel;
    panel.resize(200, 300);
    auto* brush = static_cast<QBrushOptionCtrl*>(panel.page_for_tool(TOOL_BRUSH));
    auto* bucket = static_cast<QBucketOptionCtrl*>(panel.page_for_tool(TOOL_BUCKET));
    auto* wand = static_cast<QMagicWandOptionCtrl*>(panel.page_for_tool(TOOL_MAGIC_WAND));
    auto* lasso = static_cast<QLassoOptionCtrl*>(panel.page_for_tool(TOOL_LASSO));
    auto* shape = static_cast<QShapeOptionCtrl*>(panel.page_for_tool(TOOL_SHAPE));
    auto* grad = static_cast<QGradOptionCtrl*>(panel.page_for_tool(TOOL_GRADATION));
    for (QWidget* page : std::initializer_list<QWidget*>{brush, bucket, wand, lasso, shape, grad})
        page->setGeometry(0, 0, 200, 300);
    // The second round proves that a page already laid out moves to the new scale, and that the
    // lasso and shape pages keep the same pixels at both scales.
    for (int scale : {100, 200}) {
        params::gui_scale = scale;
        broadcast_gui_scale();
        QApplication::processEvents();
        // The fixed pages lay out when resized or shown; these stay hidden.
        lasso->do_layout();
        shape->do_layout();
        // Button side and row height: 18 and 20 at scale 100, 36 and 40 at 200. Margins and gaps
        // are not scaled, so the first row below the buttons starts at 18 + 12 = 30, then at 36 +
        // 12 = 48.
        const int a = scale * 18 / 100, d = scale * 20 / 100;
        for (size_t k = 0; k < brush->modes.size(); ++k)
            EXPECT_EQ(brush->modes[k]->geometry(), QRect(2 + int(k) * a, 2, a, a));
        EXPECT_EQ(brush->shape_pressure->geometry(), QRect(2, a + 12, 196, d));
        EXPECT_EQ(brush->rot_symmetry->geometry(), QRect(2, a + d + 14, 196, d));
        EXPECT_EQ(grad->opacity->geometry(), QRect(2, a + 2 * d + 16, 196, d));
        const int f = 2 * a + 3 * d + 16;
        // The bucket page keeps this box 15 pixels wide at both scales, while the wand page widens
        // its own from 15 to 30.
        EXPECT_EQ(bucket->use_size->width(), 15) << scale;
        EXPECT_EQ(wand->use_size->width(), scale * 15 / 100);
        EXPECT_EQ(bucket->size->geometry(), QRect(scale * 16 / 100, f, 196 - a, d));
        EXPECT_EQ(wand->gap_size->geometry().y(), 2 * a + 5 * d + 22 + a);
        EXPECT_EQ(lasso->modes[1]->geometry(), QRect(20, 2, 18, 18));
        EXPECT_EQ(lasso->pattern_list->geometry(), QRect(2, 114, 196, 20));
        // Five buttons fit in a row, so index 9 is the fifth of the second row: x = 2 + 4 * 18 =
        // 74, y = 2 + 18 = 20.
        EXPECT_EQ(shape->modes[9]->geometry(), QRect(74, 20, 18, 18));
        EXPECT_EQ(shape->opacity->geometry(), QRect(2, 48, 196, 20));
    }
    EXPECT_EQ(brush->modes[0]->size(), QSize(36, 36));
    EXPECT_EQ(brush->shape_pressure->height(), 40);
}

TEST_F(ToolOptionsTest, PickListsStartFromTheirSettingsAndStoreTheJapaneseText)
{
    // The settings must be stored before the lists are constructed, since each list picks its
    // starting row then.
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
    // Falling back to the first row must not overwrite a setting that the list does not recognise.
    EXPECT_EQ(config_get_string_by_id(10304, ""), "brush texture") << "unchanged until a pick";
    EXPECT_EQ(blend.currentText().toStdString(), "スクリーン");
    // The stored mode is not the row number: picking row 1 stores 2.
    blend.setCurrentIndex(1);
    EXPECT_EQ(params::gradient_blend, 2);

    ui_language_japanese = 0;
    QLassoPatternList english(10314);
    EXPECT_EQ(english.itemText(2).toStdString(), "lasso texture");
    // The labels are English now, but the pick stores the Japanese text, so the setting does not
    // depend on the language in use.
    english.setCurrentIndex(2);
    EXPECT_EQ(config_get_string_by_id(10314, ""), sjis("投げ縄ﾃｽｸﾁｬ"));

    // Rows and stored values differ here too: 4 selects row 2, and picking row 1 stores 2.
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
    // The gradation opacity runs to 256 inside but reads 100 when full; the shape page shows its
    // 256 as it is.
    EXPECT_EQ(grad.opacity->shown_max, 100);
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
    // Comparing with a QString compares the characters; two plain C strings would be compared by
    // address.
    EXPECT_NE(keys.items[0]->widget->metaObject()->className(), QString("CPanelPlaceholder"));

    // A mode button shows its file from the program's icon folder.
    QImage icon(18, 18, QImage::Format_RGB32);
    icon.fill(Qt::blue);
    // QImage::save does not create folders, so the icon folder has to exist first. The icon must
    // also be there before the page is made, because the buttons load their files at that point.
    QDir().mkpath(QString::fromStdString(fixture.native("icon")));
    icon.save(QString::fromStdString(fixture.native("icon/circle.bmp")), "BMP");
    QBrushOptionCtrl brush;
    EXPECT_FALSE(brush.modes[2]->icon().isNull());
    EXPECT_EQ(brush.modes[2]->iconSize(), QSize(18, 18));
    EXPECT_TRUE(brush.modes[0]->icon().isNull());
}

TEST_F(ToolOptionsTest, EveryModeButtonOfTheFactorysPagesShowsAGeneratedIcon)
{
    // execute returns the exit code, or a negative number if the script cannot be started or
    // crashes, so 0 means the icons were written.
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
    // The total guards the loop above, which would pass without checking anything on a page that
    // had no buttons.
    EXPECT_EQ(buttons, 6 + 2 + 10 + 2);
    // The filled ellipse of the shape page shows in a grab of the page at its place.
    fixture.app->set_tool(15);
    QApplication::processEvents();
    const QImage grab = panel->grab().toImage();
    int blue = 0;
    // This square is the second button of the second row, at 2 + 18 = 20 both ways. The ellipse
    // does not fill its 324 pixels, so a modest number of exact matches is enough.
    for (int y = 20; y < 38; ++y)
        for (int x = 20; x < 38; ++x)
            blue += QColor(grab.pixel(x, y)) == QColor(40, 90, 200);
    EXPECT_GT(blue, 40);
}

}  // namespace tool_options_test
