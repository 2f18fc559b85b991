#pragma once
// Holds CSplineCtrl and its curve c_tone_curve.
// The curve editor: a response curve from the unit square onto itself, shaped either as a smooth
// curve through control points that the user adds, drags and removes, or as a table painted by
// hand. The pressure-curve editors of the brush panels and the tone-curve forms derive from it
// and pass every edit step on through curve_changed.
#include <memory>
#include <string>
#include <vector>

#include "core/cwidget.h"
#include "paint/base/ptrvector.h"
#include "paint/brush/spline.h"
#include "paint/seams/app_listener.h"

// One curve: a spline, or a hand-drawn table of entry_count values from 0 to level_count - 1.
class c_tone_curve {
public:
    c_tone_curve();
    virtual ~c_tone_curve();
    c_tone_curve(const c_tone_curve&) = delete;
    c_tone_curve& operator=(const c_tone_curve&) = delete;

    // Makes the curve a hand-drawn table of n entries 0 … n − 1 with n levels (the hue curve of
    // the HSV tone-curve form).
    void make_identity_table(int n);

    int level_count = 256;
    int entry_count = 256;
    std::vector<int> table;  // the identity at creation
    int hand_drawn = 0;      // when set the table is the curve and the spline is not used
    std::unique_ptr<c_spline> spline;
};

class CSplineCtrl : public CWidget, public paint::QAppListener {
public:
    CSplineCtrl();
    ~CSplineCtrl() override;

    // Appends an identity curve without making it current.
    void add_curve();
    // Makes curve index current; an index outside the list is ignored.
    void select_curve(int index);
    // Replaces the current curve's spline by the one the text describes (empty: the diagonal);
    // a text that does not read gives the diagonal too. The table stays.
    void set_curve_text(const std::string& text);
    // Screen x of control point index of the current curve; -1 outside the list.
    int point_screen_x(int index) const;

    virtual void press_point(int x, int y);
    virtual void drag_point(int x, int y);
    // After every edit step; nothing here.
    virtual void curve_changed();

    void on_resize_ex(int w, int h) override;
    void on_left_down(int x, int y) override;
    void on_left_drag(int x, int y) override;
    void on_right_down(int x, int y) override;
    void on_gui_scale(int percent) override;

    // The pointer's place in curve units; 0 where the inner size is not positive.
    double unit_x(int x) const;
    double unit_y(int y) const;
    int screen_y(double v) const;

    ptrvector<c_tone_curve> curves;  // owned
    c_tone_curve* curve = nullptr;   // the current one
    std::string label;
    int inner_width = 0;
    int inner_height = 0;
    int margin_left = 10;
    int margin_top = 10;
    int margin_right = 10;
    int margin_bottom = 10;
    bool painting = false;
    int last_x = 0;
    int last_y = 0;
    int selected = -1;
    double spacing = 0.02;
    int font_point_size = -1;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void fit_inner_size();
    void draw_table(int x, int y);
    void finish_step();
};
