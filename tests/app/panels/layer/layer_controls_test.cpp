// The controls above the layer list and in the layer-mask dock, on a real picture and with the
// program's commands.
#include <QMenu>
#include <QTest>

#include "app/commands/command_dispatcher.h"
#include "app/base/idle_handler.h"
#include "app/panels/layer/layer_fixture.h"
#include "app/panels/command_buttons.h"
#include "app/panels/layer/layer_controls.h"
#include "paint/canvas/app_commands.h"
#include "paint/picture/pic_layer_ops.h"
#include "paint/seams/app_listener.h"
#include "paint/seams/paint_modes.h"
#include "paint/settings/config.h"

namespace {

using namespace paint;

// The tests create single controls outside their dock and check that a change in the control
// reaches the layer, and that a change in the layer, by undo, a direct call or a switch of layers,
// reaches the control. Most attach the control with on_picture_changed first, after which it has
// to follow by itself. The edit-mask flag and the opacity display setting are globals shared with
// the program, so the destructor puts both back to 0 for the next test.
class LayerControlsTest : public LayerPanelTest {
protected:
    ~LayerControlsTest() override
    {
        layer_mask_edit_mode = 0;
        layer_opacity_display = 0;
    }
    // Tests compare this count before and after an action, so one user action must add exactly one
    // record and a mere refresh none.
    int undo_depth() const { return pic->stacks.undo.size(); }
};

TEST_F(LayerControlsTest, TheBlendListOffersPassThroughToFoldersOnly)
{
    LayerBlendModeCtrl blend;
    blend.on_picture_changed(pic);
    ASSERT_EQ(blend.count(), 18);
    EXPECT_EQ(blend.itemText(0), QString::fromUtf8("通常"));
    EXPECT_EQ(blend.itemText(17), QString::fromUtf8("カラー"));
    EXPECT_EQ(blend.currentIndex(), 0);
    // The mode is set before the folder becomes current, so the list has to read it from the layer
    // at the switch.
    pic->layer_ops->set_blend_mode(folder, blend_key_of("pass"), nullptr);
    pic->set_current_layer(folder);
    // For a folder the extra entry stands at index 0, so an index means a mode only together with
    // the kind of layer.
    ASSERT_EQ(blend.count(), 19);
    EXPECT_EQ(blend.itemText(0), QString::fromUtf8("通過"));
    EXPECT_EQ(blend.currentIndex(), 0);
    // A key the list lacks shows no selection.
    c->blend_key = static_cast<uint32_t>(blend_key_of("xxxx"));
    // The key was written straight to the field, which notifies nobody; this switch is what makes
    // the list read it.
    pic->set_current_layer(c);
    EXPECT_EQ(blend.currentIndex(), -1);
}

TEST_F(LayerControlsTest, AChosenBlendModeIsOneUndoStepAndOtherChangesFollow)
{
    LayerBlendModeCtrl blend;
    blend.on_picture_changed(pic);
    const int depth = undo_depth();
    // Setting the index from code counts as a choice here and writes to the layer, just as a pick
    // by the user would.
    blend.setCurrentIndex(1);  // multiply
    EXPECT_EQ(static_cast<int32_t>(c->blend_key), blend_key_of("mul "));
    EXPECT_EQ(undo_depth(), depth + 1);
    pic->undo();
    EXPECT_EQ(static_cast<int32_t>(c->blend_key), blend_key_of("norm"));
    EXPECT_EQ(blend.currentIndex(), 0);
    pic->layer_ops->set_blend_mode(c, blend_key_of("scrn"), nullptr);
    EXPECT_EQ(blend.currentIndex(), 2);
}

TEST_F(LayerControlsTest, SwitchingTheCurrentLayerUpdatesEveryControlAndRecordsNothing)
{
    LayerBlendModeCtrl blend;
    LayerOpacitySlider opacity;
    // The number picks the layer flag that the box stands for: 32 goes with protect_alpha, 8 with
    // clipping and, in the next test, 1 with visible.
    LayerPropCheck protect(32);
    LayerPropCheck clipping(8);
    for (AppListener* control : std::initializer_list<AppListener*>{&blend, &opacity, &protect, &clipping})
        control->on_picture_changed(pic);
    // These direct writes record no undo step and notify no control. Each value differs from that
    // of "c", so every control has to change when "a" becomes current.
    a->opacity = 128;
    a->protect_alpha = 1;
    a->clipping = 1;
    a->blend_key = static_cast<uint32_t>(blend_key_of("diff"));
    const int depth = undo_depth();
    pic->set_current_layer(a);
    EXPECT_EQ(opacity.value, 128);
    EXPECT_TRUE(protect.isChecked());
    EXPECT_TRUE(clipping.isChecked());
    EXPECT_EQ(blend.currentText(), QString::fromUtf8("差の絶対値"));
    pic->set_current_layer(c);
    EXPECT_EQ(opacity.value, 255);
    EXPECT_FALSE(protect.isChecked());
    EXPECT_FALSE(clipping.isChecked());
    EXPECT_EQ(undo_depth(), depth);
    // The boxes were cleared for "c" after showing "a". Had that refresh been taken for a click,
    // it could have written the cleared state back to a layer; "a" keeps its flags.
    EXPECT_EQ(a->protect_alpha, 1);
    EXPECT_EQ(a->clipping, 1);
}

TEST_F(LayerControlsTest, CheckBoxesWriteTheirFlag)
{
    LayerPropCheck clipping(8);
    LayerPropCheck visible(1);
    clipping.on_picture_changed(pic);
    visible.on_picture_changed(pic);
    EXPECT_EQ(clipping.text(), QString::fromUtf8("ｸﾞﾙｰﾌﾟ化"));
    clipping.click();
    EXPECT_EQ(c->clipping, 1);
    EXPECT_TRUE(pic->can_undo());
    visible.click();
    EXPECT_EQ(c->visible, 0);
    pic->undo();
    EXPECT_EQ(c->visible, 1);
    EXPECT_TRUE(visible.isChecked());
}

TEST_F(LayerControlsTest, OpacityShowsOneDecimalUnlessTheSettingSaysOtherwise)
{
    LayerOpacitySlider opacity;
    opacity.on_picture_changed(pic);
    pic->layer_ops->set_opacity(c, 128);
    EXPECT_EQ(opacity.value, 128);
    auto shown = [&] {
        // Painting is all that happens between a change of the setting and the reading of
        // shown_max and one_decimal, so the grab is what lets the slider take up the setting.
        opacity.grab();
        return format_value(opacity.value * opacity.shown_max / opacity.maximum, opacity.one_decimal != 0);
    };
    // 128 of 255 is 50.196 percent: the text is cut after the first decimal, since rounding would
    // give 50.2.
    EXPECT_EQ(shown(), "50.1");
    layer_opacity_display = 1;
    EXPECT_EQ(shown(), "50");
}

// With no picture the opacity reads 0, what the host reports for no layer, both in a slider made
// then and once the current picture is gone; a slider made while a picture is current reads its
// current layer at once.
TEST_F(LayerControlsTest, WithoutAPictureTheOpacityReadsZero)
{
    auto shown = [](const LayerOpacitySlider& s) {
        return format_value(s.value * s.shown_max / s.maximum, s.one_decimal != 0);
    };
    LayerOpacitySlider opacity;
    EXPECT_EQ(shown(opacity), "100");
    // Nothing is called on the slider itself; it learns from the application that the view has
    // gone.
    fixture.app->set_current_view(nullptr);
    EXPECT_EQ(shown(opacity), "0");
    LayerOpacitySlider made_without;
    EXPECT_EQ(shown(made_without), "0");
}

TEST_F(LayerControlsTest, ADragAlongTheOpacityBarIsOneUndoStep)
{
    LayerOpacitySlider opacity;
    opacity.on_picture_changed(pic);
    // At 256 pixels wide, one pixel is about one step of opacity, so a release at x 128 gives
    // roughly 128; the check allows one step of difference.
    opacity.resize(256, 20);
    opacity.show();
    const int depth = undo_depth();
    QTest::mousePress(&opacity, Qt::LeftButton, Qt::NoModifier, QPoint(40, 10));
    drag_to(&opacity, QPoint(200, 10));
    drag_to(&opacity, QPoint(128, 10));
    QTest::mouseRelease(&opacity, Qt::LeftButton, Qt::NoModifier, QPoint(128, 10));
    EXPECT_NEAR(c->opacity, 128, 1);
    EXPECT_EQ(c->opacity, static_cast<int>(opacity.value));
    EXPECT_EQ(undo_depth(), depth + 1);
    pic->undo();
    // Undo returns to the value before the press, not to one passed during the drag, such as that
    // at x 200.
    EXPECT_EQ(c->opacity, 255);
    EXPECT_EQ(opacity.value, 255);
}

TEST_F(LayerControlsTest, TheCommandBarLaysOutRightToLeft)
{
    CLayerCmdCtrl bar;
    bar.resize(300, 20);
    bar.show();
    // The places are counted from the right edge, so the buttons keep to that side at any width.
    // The steps are 23, 28, 28 and 23 pixels, which sets new_folder a little apart from its
    // neighbours.
    EXPECT_EQ(bar.move_up->x(), 300 - 125);
    EXPECT_EQ(bar.move_down->x(), 300 - 102);
    EXPECT_EQ(bar.new_folder->x(), 300 - 74);
    EXPECT_EQ(bar.new_layer->x(), 300 - 46);
    EXPECT_EQ(bar.delete_layer->x(), 300 - 23);
    bar.on_gui_scale(200);
    // At 200 percent a button is 36 pixels, twice 18, and the bar is 2 pixels higher than its
    // buttons.
    EXPECT_EQ(bar.new_layer->QWidget::size(), QSize(36, 36));
    EXPECT_EQ(bar.height(), 38);
}

TEST_F(LayerControlsTest, TheMenuGreysWhatCannotRunAsItOpens)
{
    LayerPopupButton button;
    ASSERT_EQ(button.actions.size(), 7);
    EXPECT_EQ(button.actions[6]->text(), QString::fromUtf8("下のレイヤーと結合"));
    // The top layer "c" lies over the folder: nothing to merge with.
    button.on_left_down(1, 1);
    // Opening the menu does not block, so the test closes it itself; the actions keep the state
    // they were given on opening.
    button.menu->hide();
    EXPECT_FALSE(button.actions[6]->isEnabled());
    EXPECT_TRUE(button.actions[0]->isEnabled());
    pic->set_current_layer(b);
    // Index 2 is where "b" stood, just above the folder's end marker at 1. "b" moves up to 3 and
    // now has an ordinary layer directly beneath it.
    pic->new_layer(2)->name = "under b";
    button.on_left_down(1, 1);
    button.menu->hide();
    EXPECT_TRUE(button.actions[6]->isEnabled());
}

TEST_F(LayerControlsTest, MaskButtonsCarryTheirTextsAtTheirPlaces)
{
    LayerMaskButtons buttons;
    buttons.show();
    EXPECT_EQ(buttons.buttons[0]->text(), QString::fromUtf8("LM→S"));
    EXPECT_EQ(buttons.buttons[5]->toolTip(), QString::fromUtf8("選択範囲をレイヤーマスクから削除"));
    EXPECT_EQ(buttons.buttons[2]->geometry(), QRect(102, 2, 48, 18));
    EXPECT_EQ(buttons.buttons[4]->geometry(), QRect(50, 20, 48, 18));
}

TEST_F(LayerControlsTest, TheEditMaskBoxSwitchesTheFlagAndFollowsTheMenu)
{
    PaintLayerMaskCheck check;
    check.show();
    QTest::mouseClick(&check, Qt::LeftButton, Qt::NoModifier, QPoint(5, check.height() / 2));
    EXPECT_EQ(layer_mask_edit_mode, 1);
    EXPECT_TRUE(check.isChecked());
    uint8_t done = 1;
    // The box is matched to the flag at idle steps. If that ran the command, the flag would flip
    // on each round, so several rounds must leave both unchanged.
    for (int i = 0; i < 3; ++i)
        check.on_idle(0, &done);
    EXPECT_TRUE(check.isChecked());
    EXPECT_EQ(layer_mask_edit_mode, 1);
    // The menu's command reaches the box at the next idle step, which runs no command.
    run_command(34160);
    EXPECT_EQ(layer_mask_edit_mode, 0);
    check.on_idle(0, &done);
    EXPECT_FALSE(check.isChecked());
    EXPECT_EQ(layer_mask_edit_mode, 0);
}

}  // namespace
