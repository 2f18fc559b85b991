#pragma once
// The program's value control: a flat bar whose filled length shows a value between a minimum
// and a maximum, the caption at the left and the value at the right. A left press sets the
// value from the position, a drag follows (with Shift at one eighth of the speed around an
// anchor taken once per press), and digits typed while the button is held set it in the units
// the slider shows (shown_max at the maximum). The value follows the position linearly or along
// an exponential curve. KVSlider follows the GUI scale.
#include <QString>

#include "core/cwidget.h"
#include "paint/seams/app_listener.h"

class CSlider : public CWidget {
public:
    CSlider();

    // The value for a horizontal position (mode 0 linear, 1 exponential; another mode throws
    // "error"), clamped, through set_value_notify. Nothing for a widget 0 wide.
    virtual void set_value_at(double x);
    virtual QString caption_text();
    // The subclasses push the value to what they control; nothing here.
    virtual void on_value_changed();
    // Clamps, stores, on_value_changed, repaints.
    virtual void set_value_notify(double v);

    // Clamps the value into the new range without on_value_changed.
    void set_range(double min, double max);
    void set_caption(const QString& text);
    // Stores the value unclamped when it differs; no on_value_changed.
    void set_value(double v);

    void on_left_down(int x, int y) override;
    void on_left_drag(int x, int y) override;
    void on_left_up(int x, int y) override;

    // The filled length of the bar for the current value at the current width.
    int bar_length() const;

    QString typed_text;
    QString suffix;
    int mode = 0;
    double base = 1.015;
    double value = 20.0;
    double minimum = 0.0;
    double maximum = 100.0;
    double shown_max = 100.0;
    int font_point_size = -1;
    bool dragging = false;
    bool shift_anchored = false;
    int one_decimal = 1;
    int anchor_x = 0;
    unsigned char bar_color[3] = {180, 180, 255};
    QString caption;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void apply_typed_text();
};

// The value text: truncated to one decimal (shown only when not 0), or to a whole number.
QString format_value(double x, bool one_decimal);

class KVSlider : public CSlider, public paint::QAppListener {
public:
    KVSlider() = default;
    // 10-point text and 20 pixels high at 100 %.
    void on_gui_scale(int percent) override;
};
