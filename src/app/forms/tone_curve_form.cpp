/*
 * Shows a curve editor and turns its curves into a filter's lookup tables while the dialog is
 * open. An edit reaches curve_changed, which recomputes all tables through tone_curve_value and
 * then invalidates the filter. The two run functions prepare the form: filter, curves, and channel
 * items in the same order as the curves, because the list position is the curve index. The result
 * only reports OK or not; the tables keep the last edit even after Cancel.
 */
#include "app/forms/tone_curve_form.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <algorithm>

#include "app/base/app_text.h"
#include "paint/base/hsv.h"
#include "paint/bitmap/dib.h"
#include "paint/bitmap/win_scope.h"
#include "paint/filter/filter.h"

namespace {

constexpr char kToneCurveKey[] = "tone_curve_form";

using paint::qt_text;

// Runs the built form under the shared key; its geometry is kept on OK only.
int run_tone_curve_form(CToneCurveForm& form)
{
    restore_window_geometry(kToneCurveKey, &form);
    if (run_dialog(form) != QDialog::Accepted)
        return 2;
    save_window_geometry(kToneCurveKey, &form);
    return 1;
}

}  // namespace

void CToneCurveSplineCtrl::curve_changed()
{
    // Until a run function has set the filter, edits change the curves only.
    if (form && form->filter)
        write_tone_curve_tables(*this, hsv_mode, *form->filter);
}

CBitmapView::CBitmapView(bool vertical, QWidget* parent) : CWidget(parent), vertical(vertical) {}

CBitmapView::~CBitmapView() = default;

void CBitmapView::on_resize_ex(int w, int h)
{
    // Dropped first, so that the next paint builds a picture from the new bitmap and not the old
    // size.
    image.reset();
    bitmap = std::make_unique<paint::c_dib24>();
    // On failure no bitmap is left, and paintEvent then draws nothing.
    if (!bitmap->create(w, h)) {
        bitmap.reset();
        return;
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Across a strip 180 wide, x = 0 gives 360, which becomes 0, x = 1 gives 358 and x =
            // 179 gives 2. Down a strip 180 high, y = 1 gives 2 and y = 179 gives 358, so 360
            // never comes up there.
            int hue = vertical ? y * 360 / h : (w - x) * 360 / w;
            if (hue == 360)
                hue = 0;
            const paint::Rgb c = paint::hsv_to_rgb(paint::Hsv{hue, 255, 255});
            uint8_t* p = bitmap->pixel_ptr(x, y);
            // The bitmap stores blue first, then green and red.
            p[0] = c.b;
            p[1] = c.g;
            p[2] = c.r;
        }
}

void CBitmapView::paintEvent(QPaintEvent*)
{
    if (!image && bitmap)
        image.reset(qimage_from_dib24(bitmap.get()));
    if (!image)
        return;
    QPainter painter(this);
    painter.drawImage(0, 0, *image);
}

CToneCurveForm::CToneCurveForm()
    : curve_ctrl(new CToneCurveSplineCtrl),
      channel_list(new CToneCurveChannelList),
      ok(new_ok_button(this)),
      cancel(new_cancel_button(this)),
      channel_label(new QLabel(qt_text("チャンネル", "channel"), this))
{
    setGeometry(100, 100, 383, 305);
    curve_ctrl->setParent(this);
    curve_ctrl->setGeometry(24, 44, 220, 220);
    // The way from the editor back to the form's filter, used by curve_changed.
    curve_ctrl->form = this;
    channel_list->setParent(this);
    channel_list->setGeometry(100, 16, 121, 20);
    ok->setParent(this);
    ok->setGeometry(284, 16, 75, 25);
    cancel->setParent(this);
    cancel->setGeometry(284, 52, 75, 25);
    channel_label->setGeometry(40, 20, 54, 12);
    connect(channel_list, qOverload<int>(&QComboBox::currentIndexChanged), this, &CToneCurveForm::channel_change);
}

void CToneCurveForm::channel_change(int index)
{
    // An index of -1 means no current item, and there is no curve to select.
    if (index != -1)
        curve_ctrl->select_curve(index);
}

int tone_curve_value(const c_tone_curve& curve, int p)
{
    const int n = curve.entry_count;
    if (n < 1)
        return 0;
    if (curve.hand_drawn) {
        // Both the position and the stored level are clamped. The inner max keeps the upper bound
        // from falling below 0 when there are no levels, which std::clamp does not allow.
        const int v = curve.table[static_cast<size_t>(std::clamp(p, 0, n - 1))];
        return std::clamp(v, 0, std::max(curve.level_count - 1, 0));
    }
    // With n = 256 and p = 51 the spline is asked at 0.2; an answer of 0.5 becomes 127.5 and is
    // cut to 127. An overshoot of 1.1 gives 280.5 and is held at 255 below. A single entry would
    // divide by zero, so it gives 0.
    const double v = n > 1 ? curve.spline->evaluate(static_cast<double>(p) / (n - 1)) * (n - 1) : 0.0;
    return static_cast<int>(std::clamp(v, 0.0, static_cast<double>(n - 1)));
}

void write_tone_curve_tables(const CSplineCtrl& ctrl, bool hsv_mode, paint::Filter& filter)
{
    if (hsv_mode) {
        // With a curve short nothing is written and the filter is not invalidated, so it never
        // sees a half-filled set.
        if (ctrl.curves.size() < 3)
            return;
        for (int p = 0; p < 360; ++p)
            filter.hue[p] = std::clamp(tone_curve_value(*ctrl.curves[0], p), 0, 359);
        for (int p = 0; p < 256; ++p) {
            // The byte keeps the value whole only while these curves have no more than 256 levels.
            filter.saturation[p] = static_cast<uint8_t>(tone_curve_value(*ctrl.curves[1], p));
            filter.value[p] = static_cast<uint8_t>(tone_curve_value(*ctrl.curves[2], p));
        }
    } else {
        if (ctrl.curves.size() < 5)
            return;
        // The same order as the items of the channel list: composite, red, green, blue, alpha.
        uint8_t* const tables[5] = {filter.master, filter.red, filter.green, filter.blue, filter.alpha};
        for (int k = 0; k < 5; ++k)
            for (int p = 0; p < 256; ++p)
                tables[k][p] = static_cast<uint8_t>(tone_curve_value(*ctrl.curves[k], p));
        // After the loop, since the alpha curve may have put another value there.
        filter.alpha[0] = 0;
    }
    // Last, when all tables agree with the curves.
    filter.invalidate();
}

int run_tone_curve_dialog(void*, paint::Filter* filter)
{
    CToneCurveForm form;
    form.setWindowTitle(qt_text("トーンカーブ", "tone curve"));
    form.filter = filter;
    // The editor starts with one curve; four more make the five that the RGB tables need.
    for (int i = 0; i < 4; ++i)
        form.curve_ctrl->add_curve();
    form.channel_list->add_item("RGB", 0);
    form.channel_list->add_item(qt_text("赤", "R"), 1);
    form.channel_list->add_item(qt_text("緑", "G"), 2);
    form.channel_list->add_item(qt_text("青", "B"), 3);
    form.channel_list->add_item(qt_text("不透明度", "A"), 4);
    form.curve_ctrl->hsv_mode = false;
    return run_tone_curve_form(form);
}

int run_tone_curve_hsv_dialog(void*, paint::Filter* filter)
{
    CToneCurveForm form;
    form.setWindowTitle(qt_text("トーンカーブ HSV", "tone curve HSV"));
    form.filter = filter;
    CToneCurveSplineCtrl& ctrl = *form.curve_ctrl;
    // The curve already present becomes the hue curve and needs 360 entries. The two added next
    // serve saturation and value.
    ctrl.curves[0]->make_identity_table(360);
    ctrl.add_curve();
    ctrl.add_curve();
    const QRect r = ctrl.geometry();
    // The strips lie just outside the editor and leave out its margins, so that their hues line up
    // with the plotted area: one 10 high below it, one 10 wide to its left. The form owns both as
    // their parent.
    auto* across = new CBitmapView(false, &form);
    across->setGeometry(r.x() + ctrl.margin_left, r.y() + r.height(), r.width() - ctrl.margin_right - ctrl.margin_left, 10);
    auto* down = new CBitmapView(true, &form);
    down->setGeometry(r.x() - 10, r.y() + ctrl.margin_top, 10, r.height() - ctrl.margin_bottom - ctrl.margin_top);
    for (CBitmapView* strip : {across, down})
        strip->on_resize_ex(strip->width(), strip->height());
    form.channel_list->add_item(qt_text("色相", "H"), 0);
    form.channel_list->add_item(qt_text("彩度", "S"), 1);
    form.channel_list->add_item(qt_text("明度", "V"), 2);
    // Until this is set, three curves fall short of the five the RGB branch asks for, so a change
    // during the set-up writes no table.
    ctrl.hsv_mode = true;
    return run_tone_curve_form(form);
}
