// The picture commands: canvas size and trim, growing and shrinking the selection, the filters
// with their preview, the free transform, drying a layer, and the selection scan against its
// plain twin.
#include <gtest/gtest.h>

#include <functional>

#include <QDialog>
#include <cstring>
#include <random>
#include <tuple>

#include "app/commands/command_dispatcher.h"
#include "app/commands/picture_commands.h"
#include "app/forms/transform/transform_dialog.h"
#include "paint/formats/psd_names.h"
#include "paint/bitmap/bitmap.h"
#include "app/forms/save_dialogs.h"
#include "app/forms/picture_size_forms.h"
#include "app/forms/tone_curve_form.h"
#include "app/app_fixture.h"
#include "app/form_answers.h"
#include "common/fake_clock.h"
#include "core/vcvcl/tapplication.h"
#include "paint/bitmap/bitmap.h"
#include "paint/blend/blend_kernels.h"
#include "paint/filter/filter.h"
#include "paint/filter/filter_fixture.h"
#include "paint/layer/layer.h"
#include "paint/picture/pic.h"
#include "paint/picture/pic_layer_ops.h"
#include "paint/seams/app_picture_services.h"
#include "paint/settings/config.h"
#include "paint/settings/config_file.h"
#include "platform/test_hooks.h"

namespace {

using namespace paint;

// Answers the RGB tone-curve form with what the function does to its filter; the HSV form is
// cancelled.
dialog_runner answer_tone_curve(std::function<int(Filter&)> answer)
{
    // The answer is captured by value, since the runner is called long after this function has
    // returned. Its result closes the form: in the tests below 1 accepts and 2 cancels.
    return [answer](CLayoutDialog& dialog) -> int {
        auto* form = dynamic_cast<CToneCurveForm*>(&dialog);
        EXPECT_NE(form, nullptr);
        // EXPECT_NE only records a failure and goes on, so the null test is still needed before
        // the form is used. A different dialog is therefore reported and then cancelled.
        if (!form || form->curve_ctrl->hsv_mode)
            return 2;
        return answer(*form->filter);
    };
}

class PictureCommandsTest : public testing::Test {
protected:
    PictureCommandsTest()
    {
        fixture.start();
        pic = fixture.app->new_picture(100, 80, 72, "");
    }
    // The runners hold references to locals of the test that set them, so they must not stay
    // installed once it ends.
    ~PictureCommandsTest() override
    {
        set_dialog_runner(nullptr);
        set_transform_form_runner(nullptr);
    }
    // The right and bottom edges are exclusive: 10, 5, 20, 25 marks 10 columns and 20 rows. It
    // only adds to the mask, and the caller must keep the rectangle inside the picture. Writing
    // the bytes directly does not set has_selection, so that is done by hand.
    void select_rect(Pic* p, int x0, int y0, int x1, int y1)
    {
        for (int y = y0; y < y1; ++y)
            std::memset(p->selection_mask()->row(y) + x0, 255, size_t(x1 - x0));
        p->has_selection = 1;
    }
    // Copies just the picture's width from each row, so bytes that may lie between rows never
    // enter a comparison.
    std::vector<uint8_t> selection(Pic* p)
    {
        std::vector<uint8_t> out;
        for (int y = 0; y < p->height; ++y)
            out.insert(out.end(), p->selection_mask()->row(y), p->selection_mask()->row(y) + p->width);
        return out;
    }

    AppFixture fixture;
    Pic* pic = nullptr;
};

TEST_F(PictureCommandsTest, TrimToTheSelectionsBounds)
{
    select_rect(pic, 10, 5, 20, 25);
    fixture.app->trim_to_selection(pic);
    // 20 - 10 = 10 columns and 25 - 5 = 20 rows remain. The mask must move along with the crop, so
    // its first and last pixels are both selected.
    EXPECT_EQ(pic->width, 10);
    EXPECT_EQ(pic->height, 20);
    EXPECT_EQ(pic->selection_mask()->row(0)[0], 255);
    EXPECT_EQ(pic->selection_mask()->row(19)[9], 255);
    pic->undo();
    EXPECT_EQ(pic->width, 100);

    // A selection that covers the whole picture leaves nothing to cut, so there must be no undo
    // step and no message.
    select_rect(pic, 0, 0, 100, 80);
    const int undo_size = pic->stacks.undo.size();
    fixture.app->trim_to_selection(pic);
    EXPECT_EQ(pic->width, 100);
    EXPECT_EQ(pic->stacks.undo.size(), undo_size);
    EXPECT_TRUE(fixture.messages.empty());
}

TEST_F(PictureCommandsTest, CanvasSizeFromTheFormAndItsFailureMessage)
{
    bool ok = false;
    QString left, right;
    // The runner reads these variables by reference, so each case below only changes them and
    // opens the form again.
    set_dialog_runner(answer_form<c_canvas_size_form>([&](c_canvas_size_form& form) {
        EXPECT_TRUE(modal_dialog_open());
        form.left_edit->setText(left);
        form.right_edit->setText(right);
        return ok;
    }));
    TApplication::create_global(GetModuleHandleA(nullptr));
    // The form is cancelled with a 10 typed in: the width must stay 100.
    std::tie(ok, left, right) = std::make_tuple(false, "10", "0");
    fixture.app->change_canvas_size(pic);
    EXPECT_EQ(pic->width, 100);
    // 100 + 10 + 5 = 115.
    std::tie(ok, left, right) = std::make_tuple(true, "10", "5");
    fixture.app->change_canvas_size(pic);
    EXPECT_EQ(pic->width, 115);
    // 115 - 200 is below zero, so the change is refused, the width stays 115 and the single
    // message of this test appears.
    std::tie(ok, left, right) = std::make_tuple(true, "-200", "0");
    fixture.app->change_canvas_size(pic);
    EXPECT_EQ(pic->width, 115);
    TApplication::destroy_global();
    EXPECT_EQ(fixture.messages, std::vector<std::string>{"キャンバスサイズ変更失敗"});
}

TEST_F(PictureCommandsTest, TheSelectionFormShrinksAndGrowsByAtMostFifty)
{
    // The twin gets its selection changed by direct calls, the picture by way of the form; the
    // masks must then agree.
    Pic* twin = fixture.app->new_picture(100, 80, 72, "");
    // The selection dialogs are given no picture and work on the current one, so it is named here
    // after the twin was created.
    set_current_pic(pic);
    QString typed;
    set_dialog_runner(answer_form<c_select_expand_form>([&](c_select_expand_form& form) {
        EXPECT_TRUE(modal_dialog_open());
        form.edit->setText(typed);
        return true;
    }));
    // The radius is what must come out of the text: 80 is held to 50, a negative number turns
    // shrinking into growing and the reverse, so -70 typed for growing shrinks by 50, and text
    // that is no number counts as 0.
    const struct {
        const char* text;
        bool contract;
        int radius;   // positive shrinks the twin, negative grows it
    } rows[] = {{"80", true, 50}, {"-3", true, -3}, {"3", false, -3}, {"-70", false, 50}, {"abc", true, 0}, {"0", false, 0}};
    for (const auto& row : rows) {
        // The rectangle is added to whatever the previous row left in the mask. Both pictures have
        // gone through the same steps, so they still start each row equal.
        select_rect(pic, 30, 20, 90, 75);
        select_rect(twin, 30, 20, 90, 75);
        typed = row.text;
        if (row.contract)
            fixture.app->contract_selection_dialog();
        else
            fixture.app->expand_selection_dialog();
        if (row.radius > 0)
            twin->contract_selection(row.radius);
        else if (row.radius < 0)
            twin->expand_selection(-row.radius);
        EXPECT_EQ(selection(pic), selection(twin)) << row.text;
    }
    // The last row typed 0, and the form keeps the amount it used.
    EXPECT_EQ(fixture.app->select_expand_form->amount, 0);
    EXPECT_NE(get_layout_config()->find("select_expand_form.left"), nullptr);
}

TEST_F(PictureCommandsTest, TheFilterPreviewRunsWhileTheDialogIsOpen)
{
    Filter* seen = nullptr;
    set_dialog_runner(answer_tone_curve([&](Filter& filter) {
        // The preview is registered only while the dialog runs, so it has to be caught from inside
        // the runner; afterwards the pointer must be null again.
        seen = fixture.app->filter_preview;
        EXPECT_EQ(seen, &filter);
        EXPECT_TRUE(modal_dialog_open());
        return 1;
    }));
    const int undo_size = pic->stacks.undo.size();
    run_tone_curve_filter(fixture.app.get(), pic);
    EXPECT_NE(seen, nullptr);
    EXPECT_EQ(fixture.app->filter_preview, nullptr);
    EXPECT_EQ(pic->stacks.undo.size(), undo_size + 1);
    // The undo count stays one above the start: the accepted filter added one step, the cancelled
    // one none.
    run_hsv_filter(fixture.app.get(), pic);   // the HSV form cancelled
    EXPECT_EQ(pic->stacks.undo.size(), undo_size + 1);
}

TEST_F(PictureCommandsTest, ACancelledFreeTransformLeavesTheUndoHistory)
{
    pic->select_all();
    const int undo_size = pic->stacks.undo.size();
    TModalForm* registered = nullptr;
    set_transform_form_runner([&](QDialog&) {
        // Taken while the form is open, because the application drops the registration when the
        // transform ends.
        registered = fixture.app->modal_form;
        EXPECT_TRUE(modal_dialog_open());
        return 2;
    });
    run_free_transform(fixture.app.get());
    EXPECT_NE(registered, nullptr);
    EXPECT_EQ(fixture.app->modal_form, nullptr);
    EXPECT_EQ(pic->stacks.undo.size(), undo_size);
    EXPECT_TRUE(pic->has_selection);
}

TEST_F(PictureCommandsTest, DryOnTheBottomLayerAddsAMultiplyLayer)
{
    // The picture has a single layer, so the merge command is disabled, but dry_layer called
    // directly still puts a fresh layer above it.
    Layer* bottom = pic->current_layer();
    EXPECT_FALSE(is_command_enabled(0x8552));   // nothing to merge into
    dry_layer(pic);
    ASSERT_EQ(pic->layer_count(), 2);
    Layer* fresh = pic->current_layer();
    EXPECT_EQ(pic->index_of(fresh), 1);
    EXPECT_EQ(fresh->opacity, 80);
    // The table has to follow the opacity: full alpha, 255, comes out as 80.
    EXPECT_EQ(fresh->opacity_table[255], 80);
    EXPECT_EQ(fresh->blend_key, blend_keys::multiply);
    EXPECT_NE(fresh, bottom);
}

TEST_F(PictureCommandsTest, DryMergesDownAndKeepsTheLook)
{
    Layer* ink = pic->new_layer(1);
    pic->set_current_layer(ink);
    ink->name = "ink";
    // As a file of another program gave it, with a Unicode block.
    ink->psd.file_name = {"ink", true, true, "ink", true, u"ínk", true, unicode_block_data(u"ínk")};
    ink->opacity = 200;
    ink->clipping = 1;
    ink->blend_key = blend_keys::multiply;
    // The opacity was assigned directly, which leaves the table as it was, so it is rebuilt here.
    ink->update_opacity_table();
    ASSERT_TRUE(is_command_enabled(0x8552));
    run_command(0x8552);
    // Merging down removes one layer and the fresh one takes its place, so the count is 2 again.
    ASSERT_EQ(pic->layer_count(), 2);
    Layer* fresh = pic->current_layer();
    EXPECT_EQ(pic->index_of(fresh), 1);
    EXPECT_EQ(fresh->name, "ink");
    ASSERT_NE(fresh->held_name(), nullptr);
    EXPECT_EQ(fresh->held_name()->unicode, u"ínk");
    EXPECT_EQ(fresh->held_name()->block_data, unicode_block_data(u"ínk"));
    EXPECT_EQ(fresh->opacity, 200);
    EXPECT_EQ(fresh->clipping, 1);
    EXPECT_EQ(fresh->blend_key, blend_keys::multiply);
    EXPECT_NE(fresh, ink);
}

TEST(SelectionScanTest, MatchesThePlainScan)
{
    // The fixed seed gives the same sequence of random numbers on each run, so a failing round can
    // be repeated.
    std::mt19937 rng(3);
    for (int round = 0; round < 200; ++round) {
        // Sizes run from 1 by 1 to 150 by 40, and rows may have up to 4 bytes of padding, so a
        // scan that mixes up width and stride shows itself.
        const int w = 1 + int(rng() % 150), h = 1 + int(rng() % 40);
        const int64_t stride = w + int64_t(rng() % 5);
        std::vector<uint8_t> mask(size_t(stride * h), 0);
        // 0 to 3 dots: with none the mask is empty, which both scans must answer alike. A dot's
        // value is 1 to 255, never 0, and it always falls within the width.
        const int dots = int(rng() % 4);
        for (int i = 0; i < dots; ++i)
            mask[size_t((rng() % h) * stride + rng() % w)] = uint8_t(1 + rng() % 255);
        const selection_bounds a = scan_selection_bounds(mask.data(), stride, w, h);
        const selection_bounds b = reference::scan_selection_bounds(mask.data(), stride, w, h);
        EXPECT_EQ(std::vector<int>({a.left, a.top, a.right, a.bottom}), std::vector<int>({b.left, b.top, b.right, b.bottom}));
    }
}

// The tone-curve dialog over a picture with content in most tiles.
class ToneCurveCommandTest : public FilterPictureTest {
protected:
    void SetUp() override { paint_random(11); }
    // The dialog runner and the time source are shared by the whole process, so both are put back
    // even for tests that never set a clock.
    void TearDown() override
    {
        set_dialog_runner(nullptr);
        kvplatform::set_time_source(nullptr);
    }
    // Inverts the curves and previews a part of the picture under a clock that runs.
    static void partial_preview(Filter& filter)
    {
        for (int i = 0; i < 256; ++i)
            filter.master[i] = uint8_t(255 - i);
        // The filter cannot notice writes to its table, so it is told after the last one and
        // before the preview step.
        filter.invalidate();
        fake_clock_now = 1000;
        fake_clock_step = 1;
        kvplatform::set_time_source(fake_clock);
        int budget = 11;
        // Starts as true, so the check below proves that idle_step itself cleared it.
        bool more = true;
        filter.idle_step(budget, more);
        EXPECT_FALSE(more);
    }
};

TEST_F(ToneCurveCommandTest, CancelAfterAPartialPreviewRestoresEveryTile)
{
    const std::vector<uint32_t> before = bytes();
    bool previewed = false;
    set_dialog_runner(answer_tone_curve([&](Filter& filter) {
        partial_preview(filter);
        // Without a visible change in the preview, the check that everything was restored would
        // prove nothing.
        previewed = bytes() != before;
        return 2;
    }));
    run_tone_curve_filter(nullptr, &pic);
    EXPECT_TRUE(previewed);
    EXPECT_EQ(bytes(), before);
}

TEST_F(ToneCurveCommandTest, ADialogThatThrowsRestoresEveryTile)
{
    const std::vector<uint32_t> before = bytes();
    const int undo_size = pic.stacks.undo.size();
    // The return type is written out because the body only throws, and the runner expects an int.
    set_dialog_runner(answer_tone_curve([&](Filter& filter) -> int {
        partial_preview(filter);
        throw "error";
    }));
    // The exception must reach the caller, but only after the previewed tiles were put back and
    // without an undo step.
    EXPECT_ANY_THROW(run_tone_curve_filter(nullptr, &pic));
    EXPECT_EQ(bytes(), before);
    EXPECT_EQ(pic.stacks.undo.size(), undo_size);
}

}  // namespace
