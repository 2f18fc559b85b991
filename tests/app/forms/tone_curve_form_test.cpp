// The tone-curve forms over a real filter: when the tables are written, what they hold, the
// channel choice, the hand-drawn hue table, the hue strips, the live canvas through the command,
// and the titles, channels and geometry key of both forms.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QtTest/QTest>
#include <functional>

#include "app/app_fixture.h"
#include "app/base/app_text.h"
#include "app/drag_to.h"
#include "app/form_answers.h"
#include "app/commands/picture_commands.h"
#include "app/forms/tone_curve_form.h"
#include "paint/base/hsv.h"
#include "paint/bitmap/dib.h"
#include "paint/filter/filter.h"
#include "paint/filter/filter_fixture.h"
#include "paint/settings/config.h"
#include "paint/settings/config_file.h"

namespace tone_curve_form_test {

using namespace paint;

// Runs the form through the function; Cancel unless it answers true.
dialog_runner with_form(std::function<bool(CToneCurveForm&)> fill)
{
    return answer_form<CToneCurveForm>(std::move(fill));
}

// A press and a drag on the curve editor, in its own pixels.
void drag(CSplineCtrl& ctrl, QPoint from, QPoint to)
{
    QTest::mousePress(&ctrl, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(&ctrl, to);
    drag_to(&ctrl, to);
    QTest::mouseRelease(&ctrl, Qt::LeftButton, Qt::NoModifier, to);
}

// Gives each test a painted layer and helpers that mark the filter's tables and step the filter by
// hand. The forms run through a dialog runner, so no user input is needed.
class ToneCurveFormTest : public FilterPictureTest {
protected:
    void SetUp() override { paint_random(5); }
    // The runner is global and may hold a lambda that captured a test's locals by reference, so it
    // is cleared before the next test.
    void TearDown() override { set_dialog_runner(nullptr); }

    // Fills the tables with values an edit would replace: 7 equals the identity only at index 7,
    // and -1 lies outside the hue range 0 to 359, so an entry that was never written shows up.
    static void sentinel(Filter& filter)
    {
        for (uint8_t* t : {filter.master, filter.red, filter.green, filter.blue, filter.alpha, filter.saturation, filter.value})
            std::fill(t, t + 256, uint8_t(7));
        std::fill(filter.hue, filter.hue + 360, -1);
    }
    static void run_preview(Filter& filter)
    {
        int budget = 1000000;
        bool more = true;
        filter.idle_step(budget, more);
    }
};

TEST_F(ToneCurveFormTest, TablesAreWrittenOnlyByAnEditAndThenAllOfThem)
{
    Filter filter(layer);
    sentinel(filter);
    set_dialog_runner(with_form([](CToneCurveForm&) { return true; }));
    EXPECT_EQ(run_tone_curve_dialog(nullptr, &filter), 1);
    // OK without an edit returns 1 but leaves the marks in place, so it is the edit and not the OK
    // that writes the tables.
    EXPECT_EQ(filter.master[100], 7);
    EXPECT_EQ(filter.alpha[0], 7);

    set_dialog_runner(with_form([](CToneCurveForm& form) {
        EXPECT_EQ(form.curve_ctrl->curves.size(), 5);
        // "G" picks the third curve by the list's position.
        form.channel_list->setCurrentIndex(2);
        EXPECT_EQ(form.curve_ctrl->curve, form.curve_ctrl->curves[2]);
        // A point pulled up in the middle of the green curve.
        drag(*form.curve_ctrl, QPoint(110, 110), QPoint(110, 40));
        return false;
    }));
    // Cancel gives 2, yet the tables keep what the edit wrote: the dialog function itself undoes
    // nothing. Restoring the layer is checked through the command in the next test.
    EXPECT_EQ(run_tone_curve_dialog(nullptr, &filter), 2);
    for (int p = 0; p < 256; ++p) {
        // The untouched curves are the identity, entry for entry.
        EXPECT_EQ(filter.master[p], p);
        EXPECT_EQ(filter.red[p], p);
        EXPECT_EQ(filter.blue[p], p);
        EXPECT_EQ(filter.alpha[p], p == 0 ? 0 : p);
    }
    // The drag took the point from y 110, the middle of the 220 pixel editor, up to y 40, so the
    // output near the middle rises well above the 128 that the identity gives.
    EXPECT_GT(filter.green[128], 180);
    EXPECT_EQ(filter.saturation[0], 7);  // the HSV tables belong to the other form
}

TEST_F(ToneCurveFormTest, AnEditWhileTheFormIsOpenShowsAndCancelRestoresTheLayer)
{
    const std::vector<uint32_t> before = bytes();
    bool changed = false;
    set_dialog_runner(with_form([&](CToneCurveForm& form) {
        drag(*form.curve_ctrl, QPoint(110, 110), QPoint(110, 200));
        run_preview(*form.filter);  // the next idle step
        // The comparison has to happen while the form is open, because the cancel that follows
        // puts the old bytes back.
        changed = bytes() != before;
        return false;
    }));
    run_tone_curve_filter(nullptr, &pic);
    EXPECT_TRUE(changed);
    EXPECT_EQ(bytes(), before);
}

TEST_F(ToneCurveFormTest, AHandDrawnHueTableIsWrittenWholeAndFiltersAgain)
{
    c_filter_hsv filter(layer);
    // The filter first runs with its starting tables, so before holds a filtered result and not
    // the raw layer. A later difference then comes from the edited tables.
    run_preview(filter);
    const std::vector<uint32_t> before = pixels();
    sentinel(filter);
    set_dialog_runner(with_form([](CToneCurveForm& form) {
        EXPECT_TRUE(form.curve_ctrl->hsv_mode);
        EXPECT_EQ(form.curve_ctrl->curves.size(), 3);
        EXPECT_EQ(form.curve_ctrl->curves[0]->entry_count, 360);
        EXPECT_TRUE(form.curve_ctrl->curves[0]->hand_drawn);
        // Across the whole table near the top: every hue turned by almost a full circle.
        drag(*form.curve_ctrl, QPoint(10, 30), QPoint(209, 30));
        return true;
    }));
    EXPECT_EQ(run_tone_curve_hsv_dialog(nullptr, &filter), 1);
    // The marks were -1, so the lower bound alone proves that each of the 360 entries was written;
    // the upper bound keeps it a valid hue.
    for (int p = 0; p < 360; ++p) {
        EXPECT_GE(filter.hue[p], 0);
        EXPECT_LT(filter.hue[p], 360);
    }
    EXPECT_GT(filter.hue[0], 300);
    // Only the hue was drawn, but the value table changed from 7 to its identity, so an edit to
    // one curve writes the others as well.
    EXPECT_EQ(filter.value[200], 200);
    run_preview(filter);
    EXPECT_NE(pixels(), before);
}

TEST(ToneCurveStripTest, HueStripsRunFromRedEachTheirWay)
{
    CBitmapView across(false, nullptr);
    across.resize(360, 10);
    across.on_resize_ex(360, 10);
    CBitmapView down(true, nullptr);
    down.on_resize_ex(10, 360);
    // The bitmap stores a pixel as blue, green, red, hence the reversed indices.
    const auto hue_of = [](const c_dib24& dib, int x, int y) {
        const uint8_t* p = const_cast<c_dib24&>(dib).pixel_ptr(x, y);
        return rgb_to_hsv(Rgb{p[2], p[1], p[0]}).hue;
    };
    const auto rgb_at = [](const c_dib24& dib, int x, int y) {
        const uint8_t* p = const_cast<c_dib24&>(dib).pixel_ptr(x, y);
        return std::vector<int>{p[2], p[1], p[0]};
    };
    const auto rgb_of = [](int hue) {
        const Rgb c = hsv_to_rgb(Hsv{hue, 255, 255});
        return std::vector<int>{c.r, c.g, c.b};
    };
    // The horizontal strip counts down from red, (360 - x) % 360, so x 1 is hue 359 and x 359 is
    // hue 1; the vertical one counts up, so y 120 is hue 120.
    EXPECT_EQ(rgb_at(*across.bitmap, 0, 5), rgb_of(0));
    EXPECT_EQ(rgb_at(*across.bitmap, 1, 5), rgb_of(359));
    EXPECT_EQ(rgb_at(*across.bitmap, 359, 5), rgb_of(1));
    EXPECT_EQ(rgb_at(*down.bitmap, 3, 0), rgb_of(0));
    EXPECT_EQ(rgb_at(*down.bitmap, 3, 120), rgb_of(120));
    EXPECT_EQ(hue_of(*down.bitmap, 3, 240), 240);
    // What the strip paints is its bitmap.
    const QImage shown = across.grab().toImage();
    // Hue 359 is nearly pure red, so swapped red and blue channels in the painting would show
    // here.
    EXPECT_EQ(shown.pixelColor(1, 5), QColor(rgb_of(359)[0], rgb_of(359)[1], rgb_of(359)[2]));
}

TEST(ToneCurveFormsTest, TitlesChannelsLayoutAndTheKeptGeometry)
{
    AppFixture fixture;
    fixture.start();
    struct {
        std::function<int()> run;
        const char* title;
        std::vector<const char*> channels;
    } const forms[] = {
        {[] { return run_tone_curve_dialog(nullptr, nullptr); }, "トーンカーブ", {"RGB", "赤", "緑", "青", "不透明度"}},
        {[] { return run_tone_curve_hsv_dialog(nullptr, nullptr); }, "トーンカーブ HSV", {"色相", "彩度", "明度"}},
    };
    for (const auto& row : forms) {
        set_dialog_runner(with_form([&](CToneCurveForm& form) {
            EXPECT_EQ(form.windowTitle(), QString::fromUtf8(row.title));
            EXPECT_EQ(form.channel_list->count(), static_cast<int>(row.channels.size()));
            for (int i = 0; i < form.channel_list->count(); ++i)
                EXPECT_EQ(form.channel_list->itemText(i), QString::fromUtf8(row.channels[static_cast<size_t>(i)]));
            EXPECT_EQ(form.curve_ctrl->geometry(), QRect(24, 44, 220, 220));
            EXPECT_EQ(form.channel_list->focusPolicy(), Qt::NoFocus);
            EXPECT_EQ(form.channel_label->text(), QString::fromUtf8("チャンネル"));
            form.move(150, 160);
            return false;
        }));
        EXPECT_EQ(row.run(), 2);
        // The form was moved and then cancelled, and no position was stored: geometry is kept on
        // OK only.
        EXPECT_EQ(get_layout_config()->find("tone_curve_form.left"), nullptr);
    }
    set_dialog_runner(with_form([](CToneCurveForm& form) {
        form.setGeometry(150, 160, 383, 305);
        return true;
    }));
    // The HSV form's position is stored under the plain tone_curve_form prefix, not under a name
    // of its own.
    EXPECT_EQ(run_tone_curve_hsv_dialog(nullptr, nullptr), 1);
    EXPECT_EQ(get_layout_config()->get_int("tone_curve_form.left", 0), 150);
    // This test has no fixture class to clear the runner for it.
    set_dialog_runner(nullptr);
}

}  // namespace tone_curve_form_test
