#pragma once
// The curve editor of the brush panels until they are built: one or more response curves of the
// unit square, each a spline through control points or a hand-drawn table, one of them current,
// edited with the mouse; every edit step calls curve_changed. Only what the tone-curve forms use,
// in a namespace of its own so that it never meets the panels' editor in one build.
#include <memory>
#include <vector>

#include "core/cwidget.h"
#include "paint/base/ptrvector.h"
#include "paint/brush/spline.h"

namespace kvseam {

struct c_tone_curve {
    c_tone_curve();
    // Makes the curve a table of n entries 0 … n − 1 with n levels, drawn by hand.
    void make_identity_table(int n);

    int levels = 256;
    int count = 256;
    std::vector<int> table;
    int hand_drawn = 0;
    std::unique_ptr<c_spline> spline;
};

class CSplineCtrl : public CWidget {
public:
    CSplineCtrl();
    ~CSplineCtrl() override;

    void add_curve();
    // An index outside the list is ignored.
    void select_curve(int index);
    virtual void curve_changed() {}

    void on_left_down(int x, int y) override;
    void on_left_drag(int x, int y) override;
    void on_right_down(int x, int y) override;

    ptrvector<c_tone_curve> curves;  // owned
    c_tone_curve* current = nullptr;
    int margin_left = 10;
    int margin_top = 10;
    int margin_right = 10;
    int margin_bottom = 10;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double unit_x(int x) const;
    double unit_y(int y) const;
    QPoint screen_of(double u, double v) const;
    void move_selected(double u, double v);
    void draw_table(int x, int y);

    int selected = -1;
    int last_x = 0;
    int last_y = 0;
};

}  // namespace kvseam
