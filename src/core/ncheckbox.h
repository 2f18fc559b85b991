#pragma once
// The program-drawn check box: a white box with a black frame and a filled tick, the caption to
// its right; a click (and the second click of a double click) toggles it. It follows the GUI
// scale.
#include <QString>

#include "core/cwidget.h"
#include "paint/seams/app_listener.h"

class NCheckBox : public CWidget, public paint::QAppListener {
public:
    explicit NCheckBox(const QString& text);

    // Called after every toggle by the user; nothing by default.
    virtual void on_toggled();
    // Stores and repaints at once when the value differs; no on_toggled.
    void set_ticked(bool value);

    void on_left_down_ex(int x, int y, int flags) override;
    void on_double_click_ex(int x, int y, int flags) override;
    void on_gui_scale(int percent) override;

    int scale = 100;
    bool ticked = false;
    QString text;

protected:
    void paintEvent(QPaintEvent* event) override;
};
