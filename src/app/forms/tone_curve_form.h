#pragma once
// The tone-curve forms: a curve editor whose every edit is written at once into the lookup
// tables of the filter the caller set up (which then filters the layer again, so the canvas
// follows), a channel list choosing the edited curve, and OK/Cancel. The HSV form adds two hue
// strips along the editor's axes. What OK and Cancel do to the layer is the caller's business.
#include <QImage>
#include <memory>

#include "app/forms/modal_form.h"
#include "app/forms/curve_editor.h"
#include "core/kv_widgets.h"

class QLabel;
class QPushButton;

namespace paint {
class Filter;
class c_dib24;
}  // namespace paint

class CToneCurveForm;

class CToneCurveSplineCtrl : public CSplineCtrl {
public:
    // Writes the tables after every edit.
    void curve_changed() override;

    CToneCurveForm* form = nullptr;
    bool hsv_mode = false;
};

class CToneCurveChannelList : public CMenuList {
public:
    CToneCurveChannelList() { setFocusPolicy(Qt::NoFocus); }
};

// A thin strip of the hue scale: down a vertical strip from red at the top, across a horizontal
// one from red at the left through the hues the other way round.
class CBitmapView : public CWidget {
public:
    CBitmapView(bool vertical, QWidget* parent);
    ~CBitmapView() override;
    void on_resize_ex(int w, int h) override;

    bool vertical;
    std::unique_ptr<paint::c_dib24> bitmap;
    std::unique_ptr<QImage> image;  // made from the bitmap at the first paint

protected:
    void paintEvent(QPaintEvent* event) override;
};

class CToneCurveForm : public KVDialog {
public:
    CToneCurveForm();
    // The list's position picks the edited curve.
    void channel_change(int index);

    paint::Filter* filter = nullptr;
    CToneCurveSplineCtrl* curve_ctrl;
    CToneCurveChannelList* channel_list;
    QPushButton* ok;
    QPushButton* cancel;
    QLabel* channel_label;
};

// The curve's value at p of its n entries: a hand-drawn table's entry (p clamped to the table),
// else the spline at p / (n − 1) scaled to 0 … n − 1 and truncated.
int tone_curve_value(const c_tone_curve& curve, int p);
// Writes every table of the filter from the editor's curves and marks the filter for filtering
// again: RGB mode the composite, red, green, blue and alpha tables (alpha entry 0 kept 0, so a
// transparent pixel stays so), HSV mode the 360 hue ints and the saturation and value bytes.
void write_tone_curve_tables(const CSplineCtrl& ctrl, bool hsv_mode, paint::Filter& filter);

// The two dialogs over the caller's filter: 1 for OK, 2 otherwise. The context is not read.
int run_tone_curve_dialog(void* context, paint::Filter* filter);
int run_tone_curve_hsv_dialog(void* context, paint::Filter* filter);
