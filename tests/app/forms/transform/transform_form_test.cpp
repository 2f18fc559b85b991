// The free-transform dialog and its canvas under the offscreen platform: drags with ctrl and alt
// held scale and turn about the press point, a plain drag moves the content with the mouse, the
// idle step rebuilds the preview only after a parameter change, the dialog's layout and keys,
// and the command's OK and Cancel with the undo and redo stacks and "transform_quality".
#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

#include "app/forms/transform/transform_dialog.h"
#include "common/temp_dir.h"
#include "core/vcvcl/toolkit_fixture.h"
#include "core/vcvcl/twinhost.h"
#include "paint/filter/transform_apply.h"
#include "paint/layer/image_object.h"
#include "paint/layer/layer.h"
#include "paint/layer/layer_image.h"
#include "paint/modal_canvas/modal_ctrl.h"
#include "paint/picture/pic.h"
#include "paint/seams/app_services.h"
#include "paint/settings/config.h"
#include "paint/settings/config_file.h"
#include "paint/tiles/tile_mgr.h"
#include "paint/tiles/tile_views.h"
#include "paint/tiles/tiles.h"
#include "platform/test_hooks.h"

namespace {

// Each test gets its own picture, config and temporary directory, and drives either a dialog it
// builds itself or the whole command through a runner that stands in for the user. The runner's
// return value acts as the dialog's result.
class TransformFormTest : public ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        set_app_dir_string(dir_.path());
        config_ = std::make_unique<paint::c_config>();
        set_config(config_.get());
        config_->load();
        layer = pic.new_layer(0);
        pic.set_current_layer(layer);
        for (int row = 0; row < pic.rows; ++row)
            for (int col = 0; col < pic.cols; ++col) {
                layer->image->base->alloc_tile(col, row);
                paint::c_tile_rgba_view view(layer->base_tile(col, row));
                for (int i = 0; i < paint::Tile::kPixels; ++i) {
                    // The unsigned product wraps modulo 2^32, which is well defined, and the tile
                    // position is added so that tiles differ: the first pixel of the tile at
                    // column 1, row 0 is 77, giving 0xff00004d. The top byte is forced to 255 to
                    // keep each pixel opaque.
                    const uint32_t v = uint32_t(i * 2654435761u + col * 77 + row) | 0xff000000u;
                    std::memcpy(view.pixels() + 4 * i, &v, 4);
                }
            }
        pic.update_all_tiles(~0u);
    }
    void TearDown() override
    {
        set_transform_form_runner(nullptr);
        config_.reset();
        set_config(nullptr);
        set_app_dir_string("");
        ToolkitTest::TearDown();
    }

    // Every layer pixel, tile by tile.
    std::vector<uint32_t> layer_words() const
    {
        std::vector<uint32_t> out;
        // An empty tile still contributes kPixels zero words, so two snapshots line up word for
        // word even if a tile was dropped or allocated in between.
        for (int64_t i = 0; i < layer->image->base->tile_count(); ++i) {
            const paint::c_tile_rgba_read view(layer->image->base->tile_at(i));
            std::vector<uint32_t> words(paint::Tile::kPixels, 0);
            if (!view.empty())
                std::memcpy(words.data(), view.pixels(), paint::Tile::kFullBytes);
            out.insert(out.end(), words.begin(), words.end());
        }
        return out;
    }

    // A dialog shown at 600 x 400, its canvas 500 x 400.
    std::unique_ptr<TModalForm> shown_form()
    {
        auto form = std::make_unique<TModalForm>(&pic);
        form->resize(600, 400);
        form->show();
        QApplication::processEvents();
        return form;
    }

    // A press, moves and a release on the control's window, with keys held as GetKeyState sees.
    static void drag(TModalCtrl& control, std::initializer_list<QPoint> path, std::initializer_list<int> keys = {})
    {
        Qt::KeyboardModifiers held = Qt::NoModifier;
        for (int key : keys) {
            // The key state goes to the platform layer and the modifier to the Qt events, so both
            // sources agree whichever one the control reads. Any key but VK_CONTROL counts as alt.
            kvplatform::set_key_down(key, true);
            held |= key == VK_CONTROL ? Qt::ControlModifier : Qt::AltModifier;
        }
        QWidget* widget = kvplatform::widget_for_window(control.window);
        ASSERT_NE(widget, nullptr);
        QTest::mousePress(widget, Qt::LeftButton, held, *path.begin());
        // The path must not be empty. Its first point is sent again as a move, so a drag starts
        // with a move of zero distance, and the last point is also the release point.
        for (const QPoint& p : path) {
            QMouseEvent move(QEvent::MouseMove, p, widget->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, held);
            QApplication::sendEvent(widget, &move);
        }
        QTest::mouseRelease(widget, Qt::LeftButton, held, *(path.end() - 1));
        for (int key : keys)
            kvplatform::set_key_down(key, false);
    }

    temp_dir dir_;
    std::unique_ptr<paint::c_config> config_;
    paint::Pic pic{get_tile_mgr(), 256, 192};
    paint::Layer* layer = nullptr;
};

TEST_F(TransformFormTest, TheDialogIsLaidOutWithItsPanelAndKeys)
{
    auto form = shown_form();
    EXPECT_EQ(form->host->geometry(), QRect(0, 0, 500, 400));
    EXPECT_EQ(form->panel->geometry(), QRect(500, 0, 100, 400));
    EXPECT_EQ(form->ok->geometry(), QRect(5, 5, 90, 20));
    EXPECT_EQ(form->cancel_button->geometry(), QRect(5, 30, 90, 20));
    EXPECT_EQ(form->quality->geometry(), QRect(5, 55, 90, 20));
    EXPECT_TRUE(form->ok->isDefault());
    EXPECT_EQ(form->ok->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(form->ok->text(), "&Ok");
    EXPECT_EQ(form->cancel_button->text(), "&Cancel");
    EXPECT_EQ(form->quality->currentIndex(), 1);
    EXPECT_EQ(form->quality->itemText(0), QString::fromUtf8("aaなし"));
    EXPECT_EQ(form->quality->itemText(1), QString::fromUtf8("aaあり"));
    EXPECT_EQ(form->control->width, 500);
    EXPECT_EQ(form->control->view->width, 500);
    QTest::keyClick(form.get(), Qt::Key_A);
    EXPECT_TRUE(form->isVisible());
    QTest::keyClick(form.get(), Qt::Key_Escape);
    EXPECT_EQ(form->result(), QDialog::Rejected);
    // Escape closed the dialog, so it is shown again before Return is tried; Return works through
    // the default button.
    form->show();
    QTest::keyClick(form.get(), Qt::Key_Return);
    EXPECT_EQ(form->result(), QDialog::Accepted);
}

TEST_F(TransformFormTest, TheCanvasAnswersItsMessagesAsADialogControl)
{
    auto form = shown_form();
    TModalCtrl& control = *form->control;
    EXPECT_EQ(SendMessageA(control.window, WM_ERASEBKGND, 0, 0), 1);
    // The two low bits are DLGC_WANTARROWS and DLGC_WANTTAB, by which a control keeps the arrow
    // and tab keys from moving the dialog's focus.
    EXPECT_EQ(SendMessageA(control.window, WM_GETDLGCODE, 0, 0) & 3, 3);
    kvplatform::clear_trace_buffer();
    SendMessageA(control.window, WM_KEYDOWN, 'A', 0);
    EXPECT_NE(kvplatform::trace_buffer().find("TModalCtrl keydown"), std::string::npos);
}

TEST_F(TransformFormTest, CtrlDragsScaleAndAltDragsTurnAboutThePressPoint)
{
    auto form = shown_form();
    TModalCtrl& control = *form->control;
    double pressed[2], now[2];
    control.source_point(200, 100, pressed);
    // Down 80 pixels and back to the press point must leave exactly 1.0, with no rounding left
    // over, so the comparison is exact.
    drag(control, {{200, 100}, {200, 180}, {200, 100}}, {VK_CONTROL});
    EXPECT_EQ(control.scale, 1.0);
    drag(control, {{200, 100}, {200, 101}}, {VK_CONTROL});
    EXPECT_EQ(control.scale, 1 / 0.99);
    // Both drags began at the same pixel, so the source point read before them must still lie
    // under it.
    control.source_point(200, 100, now);
    EXPECT_NEAR(now[0], pressed[0], 1e-9);
    EXPECT_NEAR(now[1], pressed[1], 1e-9);
    // Ctrl wins over alt; dragging up shrinks by 0.99 a pixel.
    drag(control, {{200, 100}, {200, 98}}, {VK_CONTROL, VK_MENU});
    // The drag starts from the scale the last one left, so two pixels up multiply 1 / 0.99 by 0.99
    // twice, which comes to about 0.99.
    EXPECT_DOUBLE_EQ(control.scale, 1 / 0.99 * 0.99 * 0.99);
    const double angle = control.angle;
    control.source_point(150, 50, pressed);
    drag(control, {{150, 50}, {150, 60}}, {VK_MENU});
    // Ten pixels down turn by 5 degrees, half a degree a pixel; the angle is held in radians.
    EXPECT_DOUBLE_EQ(control.angle - angle, 5 * M_PI / 180);
    control.source_point(150, 50, now);
    EXPECT_NEAR(now[0], pressed[0], 1e-9);
    EXPECT_NEAR(now[1], pressed[1], 1e-9);
}

TEST_F(TransformFormTest, APlainDragMovesTheContentWithTheMouse)
{
    auto form = shown_form();
    TModalCtrl& control = *form->control;
    double grabbed[2], now[2];
    control.source_point(100, 100, grabbed);
    drag(control, {{100, 100}, {115, 110}, {130, 120}});
    control.source_point(130, 120, now);
    EXPECT_NEAR(now[0], grabbed[0], 1e-9);
    EXPECT_NEAR(now[1], grabbed[1], 1e-9);
    EXPECT_EQ(control.last_x, 130);
}

TEST_F(TransformFormTest, TheQualityAloneBuildsNoPreviewUntilTheNextDrag)
{
    auto form = shown_form();
    form->begin();
    TModalCtrl& control = *form->control;
    bool idle = true;
    control.idle_step(idle);
    ASSERT_NE(pic.float_object, nullptr);
    EXPECT_EQ(pic.float_object->target, layer);
    // Only the address is kept, to tell a rebuilt preview from an unchanged one; it must not be
    // followed after a rebuild.
    const paint::Tiles* built = pic.float_object->tiles;
    form->quality->setCurrentIndex(0);
    EXPECT_EQ(form->source->anti_alias, 0);
    // The new quality has already reached source, yet this step keeps the old tiles; the
    // three-pixel drag below is what makes the next step build again.
    control.idle_step(idle);
    EXPECT_EQ(pic.float_object->tiles, built);
    drag(control, {{10, 10}, {13, 10}});
    control.idle_step(idle);
    EXPECT_NE(pic.float_object->tiles, built);
    // A NaN in the parameters counts as a change at every step.
    control.angle = NAN;
    built = pic.float_object->tiles;
    control.idle_step(idle);
    EXPECT_NE(pic.float_object->tiles, built);
    form->cancel();
    EXPECT_EQ(pic.float_object, nullptr);
}

TEST_F(TransformFormTest, AnUntouchedOkLeavesTheLayerAndStoresTheQualityOnOkOnly)
{
    const std::vector<uint32_t> original = layer_words();
    const int depth = pic.stacks.undo.size();
    QString title;
    // The command hands the runner a plain QDialog that is really its TModalForm, which the cast
    // relies on. The runner does not show the form, and the idle step still builds the preview.
    set_transform_form_runner([&title](QDialog& dialog) {
        auto& form = static_cast<TModalForm&>(dialog);
        title = form.windowTitle();
        form.quality->setCurrentIndex(0);
        bool idle = true;
        form.idle_step(idle);
        EXPECT_NE(form.pic->float_object, nullptr);
        return int(QDialog::Rejected);
    });
    std::vector<TModalForm*> registered;
    // The callback is called twice, with the form and then with null, so whoever keeps the pointer
    // can drop it when the command is done.
    EXPECT_EQ(run_free_transform_form(&pic, nullptr, nullptr, [&](TModalForm* f) { registered.push_back(f); }), 2);
    EXPECT_EQ(title, QString::fromUtf8("変形 ctrl+ドラッグ 拡大縮小 alt+ドラッグ 回転"));
    ASSERT_EQ(registered.size(), 2u);
    EXPECT_NE(registered[0], nullptr);
    EXPECT_EQ(registered[1], nullptr);
    // The default -1 comes back, so the key is still missing although the quality was changed
    // before the cancel.
    EXPECT_EQ(config_get_int(get_main_config(), "transform_quality", -1), -1);
    for (int quality : {0, 1}) {
        set_transform_form_runner([quality](QDialog& dialog) {
            auto& form = static_cast<TModalForm&>(dialog);
            form.quality->setCurrentIndex(quality);
            bool idle = true;
            form.control->idle_step(idle);
            return int(QDialog::Accepted);
        });
        EXPECT_EQ(run_free_transform_form(&pic, nullptr, nullptr, nullptr), 1);
        EXPECT_EQ(config_get_int(get_main_config(), "transform_quality", -1), quality);
        // With no change of position, scale or angle the layer keeps its exact words, with
        // anti-aliasing off and on alike.
        EXPECT_EQ(layer_words(), original) << quality;
    }
    // Each of the two OKs adds an undo entry even though no pixel changed; the cancel adds none.
    EXPECT_EQ(pic.stacks.undo.size(), depth + 2);
}

TEST_F(TransformFormTest, CancelKeepsTheLayerAndBothStacks)
{
    // A redo made available before the command.
    set_transform_form_runner([](QDialog& dialog) {
        auto& form = static_cast<TModalForm&>(dialog);
        // Changed directly and accepted without an idle step in the runner, so the OK has to apply
        // the shift without a preview built there.
        form.control->offset_x += 30;
        return int(QDialog::Accepted);
    });
    run_free_transform_form(&pic, nullptr, nullptr, nullptr);
    pic.undo();
    const std::vector<uint32_t> original = layer_words();
    const int undo_depth = pic.stacks.undo.size(), redo_depth = pic.stacks.redo.size();
    // The entry's address is kept along with the depth, as a cancel that dropped one redo and
    // added another would leave the count unchanged.
    paint::UndoData* redo_top = pic.stacks.redo.back();
    set_transform_form_runner([](QDialog& dialog) {
        auto& form = static_cast<TModalForm&>(dialog);
        form.show();
        QApplication::processEvents();
        drag(*form.control, {{50, 50}, {90, 70}}, {VK_MENU});
        bool idle = true;
        form.control->idle_step(idle);
        return int(QDialog::Rejected);
    });
    EXPECT_EQ(run_free_transform_form(&pic, nullptr, nullptr, nullptr), 2);
    EXPECT_EQ(layer_words(), original);
    EXPECT_EQ(pic.float_object, nullptr);
    EXPECT_EQ(pic.stacks.undo.size(), undo_depth);
    // An assert, because on an empty stack the next line would have no last entry to read.
    ASSERT_EQ(pic.stacks.redo.size(), redo_depth);
    EXPECT_EQ(pic.stacks.redo.back(), redo_top);
    pic.redo();
    EXPECT_NE(layer_words(), original);
}

TEST_F(TransformFormTest, ALongCtrlDragUpwardsRendersCleanly)
{
    set_transform_form_runner([](QDialog& dialog) {
        auto& form = static_cast<TModalForm&>(dialog);
        form.resize(600, 1400);
        form.show();
        QApplication::processEvents();
        drag(*form.control, {{100, 1300}, {100, 100}}, {VK_CONTROL});
        // 1200 pixels up give 0.99 to the power 1200, about 5.8e-6, so the 256 pixel wide picture
        // is far smaller than one pixel. The idle step and the OK must still get through that.
        EXPECT_NEAR(form.control->scale, std::pow(0.99, 1200), 1e-12);
        bool idle = true;
        form.control->idle_step(idle);
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(run_free_transform_form(&pic, nullptr, nullptr, nullptr), 1);
}

}  // namespace
