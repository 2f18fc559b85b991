// The panel controls of the main window offscreen: the popup button, command buttons and the
// rotate and zoom bars, the tool box, and the ruler panel's check box, kinds and sliders.
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QToolBar>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <set>

#include "app/base/app_text.h"
#include "app/panels/brush/brush_type_list.h"
#include "app/core/app_object.h"
#include "app/commands/command_dispatcher.h"
#include "app/window/main_window.h"
#include "app/panels/command_buttons.h"
#include "app/panels/drawn_buttons.h"
#include "app/panels/tool/ruler_panel.h"
#include "app/panels/tool/toolbox.h"
#include "app/window/window_manager.h"
#include "app/app_fixture.h"
#include "paint/canvas/canvas_view.h"
#include "paint/picture/pic.h"
#include "paint/seams/app_picture_services.h"
#include "paint/settings/config_params.h"
#include "paint/tools/tool_data.h"

namespace controls_test {

using namespace paint;

// Drives the main window's controls through simulated input and direct calls, then reads the
// result back from the control, the picture, the view or the global settings. Each test starts a
// fresh application through the fixture member and builds the controls it needs. Some controls
// follow at once, while others wait for a timed tick or an idle call, so the order of steps in a
// test matters. The destructor resets the GUI scale and the language because both are globals that
// would otherwise leak into the next test.
class ControlsTest : public testing::Test {
protected:
    ControlsTest() { fixture.start(); }
    ~ControlsTest() override
    {
        params::gui_scale = 100;
        ui_language_japanese = 1;
    }

    AppFixture fixture;
};

TEST_F(ControlsTest, APopupButtonOpensItsMenuWithDisabledEntries)
{
    QPopupButton button;
    EXPECT_EQ(button.size(), QSize(20, 20));
    // The numbers are command ids. The test opens no picture before the menu is shown, and both
    // selection entries come up disabled.
    button.add_command("select all", 0x8601);
    button.add_command("deselect", 0x8602);
    button.show();
    QTest::mousePress(&button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_TRUE(button.menu->isVisible());
    for (QAction* action : button.menu->actions())
        EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
    button.menu->hide();
    // A chosen entry runs its command.
    QPopupButton shows;
    shows.add_command("show select", 0x8613);
    const bool before = params::view_option_30403;
    // Triggering the action directly runs the command without opening the menu. The command flips
    // the view option, so the check compares with the negated old value rather than a fixed one.
    shows.actions[0]->trigger();
    EXPECT_EQ(params::view_option_30403, !before);
    // The fixture's destructor does not cover this option, so the test puts it back itself.
    params::view_option_30403 = before;
}

TEST_F(ControlsTest, ACommandButtonFollowsItsCommandOnTheTickAndTheDispatcherChecksAgain)
{
    Pic* pic = fixture.app->new_picture(32, 32, 72, "");
    pic->select_all();
    // Undoing the selection leaves one step to redo, which is what makes the redo command
    // available.
    pic->undo();
    CCmdButton redo(0x8302);
    redo.show();
    fixture.app->tick_timed_ui();
    EXPECT_TRUE(redo.isEnabled());
    // This uses up the redo step behind the button's back. The button still looks enabled, so the
    // click below gets through to the dispatcher, and the unchanged undo count shows that nothing
    // ran.
    pic->redo();
    const int undo_steps = pic->undo_stacks().undo.size();
    QTest::mouseClick(&redo, Qt::LeftButton);
    EXPECT_EQ(pic->undo_stacks().undo.size(), undo_steps) << "the dispatcher refuses a disabled command";
    EXPECT_TRUE(redo.isEnabled()) << "until the next tick";
    fixture.app->tick_timed_ui();
    EXPECT_FALSE(redo.isEnabled());
}

TEST_F(ControlsTest, TheBarsScaleWithTheGui)
{
    CZoomCmdCtrl bar;
    bar.show();
    bar.resize(200, 20);
    // The layout runs from the right edge: 200 - 18 = 182 for the third button, then a gap of 4
    // and the first at 160, the second directly beside it at 142. The slider fills 2 to 138, which
    // leaves another gap of 4.
    EXPECT_EQ(bar.third->geometry(), QRect(182, 0, 18, 18));
    EXPECT_EQ(bar.first->geometry(), QRect(160, 0, 18, 18));
    EXPECT_EQ(bar.second->geometry(), QRect(142, 0, 18, 18));
    EXPECT_EQ(bar.slider->geometry(), QRect(2, 0, 136, 20));
    params::gui_scale = 150;
    // Assigning the variable tells nobody; the broadcast makes the bar lay itself out again. At
    // 150 percent a button of 18 becomes 27.
    broadcast_gui_scale();
    EXPECT_EQ(bar.height(), 33);
    EXPECT_EQ(bar.third->geometry().size(), QSize(27, 27));
    EXPECT_EQ(bar.first->geometry().size(), QSize(27, 27));
}

TEST_F(ControlsTest, TheSlidersFollowAndDriveTheCurrentView)
{
    CZoomCmdCtrl zoom;
    CRotateCmdCtrl rotate;
    // Without a view a slider moves alone.
    zoom.slider->set_value_notify(2.0);
    rotate.slider->set_value_notify(300);
    EXPECT_EQ(zoom.slider->value, 2.0);
    EXPECT_EQ(rotate.slider->value, 300);

    fixture.app->new_picture(64, 64, 72, "");
    CanvasView* view = get_current_canvas_view();
    ASSERT_NE(view, nullptr);
    const double before = view->zoom;
    run_command(0x8B12);
    EXPECT_GT(view->zoom, before);
    EXPECT_DOUBLE_EQ(zoom.slider->value, view->zoom);
    // The rotation slider runs opposite to the view's sign and counts in tenths of a degree: -450
    // in the view is 450 on the slider and reads as 45.
    view->set_rotation_tenths(-450);
    EXPECT_EQ(rotate.slider->value, 450);
    EXPECT_EQ(format_value(rotate.slider->value * rotate.slider->shown_max / rotate.slider->maximum, true), "45");
    // The view stores whole tenths, so 900.7 arrives as -900, and the view's change then sets the
    // slider back to 900.
    rotate.slider->set_value_notify(900.7);
    EXPECT_EQ(view->rotation_tenths(), -900);
    EXPECT_EQ(rotate.slider->value, 900) << "the slider shows what the view took";
    zoom.slider->set_value_notify(3.0);
    EXPECT_DOUBLE_EQ(view->zoom, 3.0);
}

// With no picture the bars read the zoom and rotation a new view starts with (100 and 0), in
// bars made then and once the last picture is closed.
TEST_F(ControlsTest, WithoutAPictureTheBarsReadANewViewsZoomAndRotation)
{
    // Rebuilds the text a bar displays: the value is scaled from the slider's own range to its
    // shown range, with a decimal only if the slider asks for one.
    auto shown = [](const CCmdBar& bar) {
        const KVSlider& s = *bar.slider;
        return format_value(s.shown_max * s.value / s.maximum, s.one_decimal != 0);
    };
    CZoomCmdCtrl zoom;
    CRotateCmdCtrl rotate;
    EXPECT_EQ(shown(zoom), "100");
    EXPECT_EQ(shown(rotate), "0");

    fixture.app->new_picture(64, 64, 72, "");
    run_command(0x8B12);
    get_current_canvas_view()->set_rotation_tenths(-450);
    EXPECT_NE(shown(zoom), "100");
    EXPECT_EQ(shown(rotate), "45");
    // Closing the only view leaves no current picture, and both bars must drop the zoom and
    // rotation they were showing.
    fixture.app->ui_mgr->close_view(fixture.app->current_view());
    ASSERT_EQ(get_current_pic(), nullptr);
    EXPECT_EQ(shown(zoom), "100");
    EXPECT_EQ(shown(rotate), "0");
}

// The buttons per row of a tool box at the width.
std::vector<int> row_sizes(CToolBox& box, int width)
{
    box.resize(width, 200);
    std::vector<int> rows;
    // No button sits at -1, so the first one opens a row. After that a row starts wherever the y
    // position differs from the previous button's, which relies on the buttons being stored in
    // layout order.
    int y = -1;
    for (int i = 0; i < box.buttons.size(); ++i) {
        if (box.buttons[i]->y() != y) {
            rows.push_back(0);
            y = box.buttons[i]->y();
        }
        ++rows.back();
    }
    return rows;
}

TEST_F(ControlsTest, TheToolBoxBreaksRowsBeforeTheRightEdge)
{
    CToolBox box;
    box.show();
    // There are 15 buttons of 20 pixels. At width 100 a fifth would end exactly on the edge and
    // moves down instead. At width 30 a row still takes two, although the second reaches 40.
    EXPECT_EQ(row_sizes(box, 100), (std::vector<int>{4, 4, 4, 3}));
    EXPECT_EQ(row_sizes(box, 30), (std::vector<int>{2, 2, 2, 2, 2, 2, 2, 1}));
    EXPECT_EQ(box.buttons[1]->geometry(), QRect(20, 0, 20, 20));
    EXPECT_EQ(box.preferred_height(100), 80) << "four rows";
    EXPECT_EQ(box.preferred_height(30), 160);
}

// The tools whose buttons under the widget are checked (the classes carry no Qt meta-object of
// their own, so they are told apart by dynamic_cast).
std::set<int> checked_tools(const QWidget& parent)
{
    // Comparing the whole set also proves that no button of another tool is checked.
    std::set<int> tools;
    for (QWidget* child : parent.findChildren<QWidget*>())
        if (auto* button = dynamic_cast<CToolBoxButton*>(child); button && button->isChecked())
            tools.insert(button->tool);
    return tools;
}

int tool_buttons(const QWidget& parent)
{
    int count = 0;
    for (QWidget* child : parent.findChildren<QWidget*>())
        count += dynamic_cast<CToolBoxButton*>(child) != nullptr;
    return count;
}

TEST_F(ControlsTest, AToolButtonSelectsItsToolAndEveryToolBoxFollows)
{
    TKovralForm* form = fixture.app->ui_mgr->new_main_form(-1);
    QApplication::processEvents();
    CToolBox* box = nullptr;
    // The search covers all descendants of the dock, and the last tool box found is the one used.
    for (QWidget* child : form->find_dock("tool_box_panel")->findChildren<QWidget*>())
        if (auto* found = dynamic_cast<CToolBox*>(child))
            box = found;
    ASSERT_NE(box, nullptr);
    const QToolBar& bar = *form->tool_box_bar;
    ASSERT_EQ(tool_buttons(bar), 15);
    CToolBoxButton* eraser = box->buttons[1];
    ASSERT_EQ(eraser->tool, 3);
    eraser->click();
    EXPECT_EQ(get_current_tool(), 3);
    EXPECT_EQ(checked_tools(*box), std::set<int>{3});
    EXPECT_EQ(checked_tools(bar), std::set<int>{3});
    // A plain checkable button would lose its check on the second click, leaving the current tool
    // unmarked.
    eraser->click();
    EXPECT_EQ(checked_tools(bar), std::set<int>{3}) << "a second click keeps it checked";
    fixture.app->set_tool(9);
    EXPECT_EQ(checked_tools(bar), std::set<int>{9});
    // A tool box made while a temporary tool is held checks that tool.
    get_tool_data()->temp_tool = TOOL_HAND;
    CToolBox held;
    EXPECT_EQ(checked_tools(held), std::set<int>{1});
    // The tool data would otherwise still hold the temporary tool after the test body ends.
    get_tool_data()->temp_tool = TOOL_NONE;
}

TEST_F(ControlsTest, TheRulerCheckBoxSwitchesAndFollowsThePicturesRuler)
{
    Pic* first = fixture.app->new_picture(32, 32, 72, "");
    QRulerCheck check;
    check.resize(100, 18);
    check.show();
    QTest::mouseClick(&check, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_TRUE(check.ticked);
    EXPECT_TRUE(first->ruler_shown);
    // A double click as the system delivers it: press, release, double click, release.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                               QEvent::MouseButtonRelease}) {
        // The last but one argument is the set of buttons still held, which is empty once the
        // button is released.
        QMouseEvent event(type, QPointF(5, 5), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&check, &event);
    }
    // The first press and release untick the box and the double click ticks it again. A box that
    // ignored the double click would end unticked.
    EXPECT_TRUE(check.ticked);
    EXPECT_TRUE(first->ruler_shown) << "a double click toggles twice";
    Pic* second = fixture.app->new_picture(32, 32, 72, "");
    ASSERT_EQ(get_current_pic(), second);
    EXPECT_TRUE(check.ticked);
    uint8_t done = 1;
    // The new picture has its ruler off, but the box keeps the old tick until this call. The box
    // must take the picture's state here and not write its own into it.
    check.on_idle(0, &done);
    EXPECT_FALSE(check.ticked);
    EXPECT_FALSE(second->ruler_shown);
}

TEST_F(ControlsTest, TheRulerKindsAndDivisions)
{
    set_ruler_type(0);
    {
        // Each list lives in its own block, so the next one is built afresh from the ruler type
        // and language set just before it.
        QRulerType kinds;
        EXPECT_EQ(kinds.currentText(), QString::fromUtf8("直線"));
        EXPECT_EQ(get_ruler_type(), 0);
        kinds.setCurrentIndex(kinds.findText(QString::fromUtf8("楕円")));
        EXPECT_EQ(get_ruler_type(), 6);
    }
    set_ruler_type(9);
    {
        QRulerType kinds;
        EXPECT_EQ(kinds.currentText(), QString::fromUtf8("同心円"));
    }
    ui_language_japanese = 0;
    {
        QRulerType kinds;
        int empty = 0;
        for (int i = 0; i < kinds.count(); ++i)
            empty += kinds.itemText(i).isEmpty();
        EXPECT_EQ(empty, 5);
    }
    set_ruler_type(0);
    QRulerHDiv horizontal;
    QRulerVDiv vertical;
    EXPECT_EQ(horizontal.caption, QString::fromUtf8("分割1"));
    EXPECT_EQ(vertical.caption, QString::fromUtf8("分割2"));
    EXPECT_EQ(horizontal.maximum, 100);
    // The setting is an integer and takes 7, while the slider keeps the fraction.
    horizontal.set_value_notify(7.6);
    EXPECT_EQ(params::perspective_division1, 7);
    EXPECT_DOUBLE_EQ(horizontal.value, 7.6);
    params::perspective_division1 = 4;
}

TEST_F(ControlsTest, TheBrushTypeListSetsAndFollowsBrushParameter22)
{
    ASSERT_NE(current_brush(), nullptr);
    // Set before the list is made, because the list picks its first entry from the current brush.
    // Here 10 selects p1.
    set_current_brush_param(22, 10);
    CBrushTypeList types;
    EXPECT_EQ(types.count(), 10);
    EXPECT_EQ(types.currentText(), "p1");
    EXPECT_EQ(types.focusPolicy(), Qt::NoFocus);
    types.setCurrentIndex(types.findText("ST"));
    EXPECT_EQ(current_brush_param(22, 0), 300);
    // The list follows a change made elsewhere at once, with no idle call in between.
    set_current_brush_param(22, 1);
    EXPECT_EQ(types.currentText(), QString::fromUtf8("ノーマル"));
}

}  // namespace controls_test
