#pragma once
// The native HSV pickers that edit the colour manager's active colour: the square-and-strip
// picker (a saturation/value square above a hue strip) and the ring-and-triangle picker
// (v_hsv_ctrl2.h). Both register a colour listener and redraw when a colour changes. A picker
// host, listed by the colour manager, holds the current picker; the style switch replaces it.
#include <memory>

#include "paint/color/color_mgr.h"
#include "core/vcvcl/dib24.h"
#include "core/vcvcl/tctrl.h"

class THSVControlBase : public sgui::TWinControl2 {
public:
    virtual void set_size(int a) = 0;
};

// Registers a listener with the colour manager for its lifetime.
class scoped_color_listener {
public:
    explicit scoped_color_listener(paint::ColorListener* listener);
    ~scoped_color_listener();
    scoped_color_listener(const scoped_color_listener&) = delete;
    scoped_color_listener& operator=(const scoped_color_listener&) = delete;

private:
    paint::ColorListener* listener_;
    paint::ColorMgr* manager_;
};

// The hue strip: a x 10 pixels, hue growing to the right.
class THCtrl : public sgui::TGraphicControl2 {
public:
    THCtrl();
    virtual void on_color_changed(const paint::Color& colour);
    void on_paint() override;
    void on_left_down(int px, int py, WPARAM flags) override;
    void on_left_drag(int px, int py, WPARAM flags) override;
    void rebuild(int length);

    class c_h_color_ui : public paint::ColorListener {
    public:
        explicit c_h_color_ui(THCtrl* owner) : owner_(owner) {}
        void on_color(paint::Color colour, int) override { owner_->on_color_changed(colour); }

    private:
        THCtrl* owner_;
    };

    std::unique_ptr<toolkit_dib> image;
    c_h_color_ui listener{this};
    POINT press{0, 0};

private:
    void apply(int px);
    scoped_color_listener registration_{&listener};
};

// The saturation/value square for the active hue; value grows downwards, or upwards with the
// inverted value axis (parameter 30480).
class TSVCtrl : public sgui::TGraphicControl2 {
public:
    TSVCtrl();
    virtual void on_color_changed(const paint::Color& colour);
    void on_paint() override;
    void on_left_down(int px, int py, WPARAM flags) override;
    void on_left_drag(int px, int py, WPARAM flags) override;
    // Builds the image of side a for the hue and the current inversion when either differs.
    void rebuild(int a, int hue);

    class c_sv_color_ui : public paint::ColorListener {
    public:
        explicit c_sv_color_ui(TSVCtrl* owner) : owner_(owner) {}
        void on_color(paint::Color colour, int) override { owner_->on_color_changed(colour); }

    private:
        TSVCtrl* owner_;
    };

    std::unique_ptr<toolkit_dib> image;
    c_sv_color_ui listener{this};
    int built_hue = -1;  // no hue: the first build always runs
    bool built_inverted = false;
    POINT press{0, 0};

private:
    void apply(int px, int py);
    scoped_color_listener registration_{&listener};
};

namespace hsv_old {

class THSVControl : public THSVControlBase {
public:
    THSVControl();
    // Square at (5, 5) a x a, the strip below it a x 10; the picker (a + 10) x (a + 20).
    void set_size(int a) override;

    std::unique_ptr<TSVCtrl> square;
    std::unique_ptr<THCtrl> strip;
};

}  // namespace hsv_old

THSVControlBase* THSVControl_create();

// A picker host: the control the colour manager lists, holding the current picker.
class THSVControl : public sgui::TWinControl2 {
public:
    std::unique_ptr<THSVControlBase> picker;
    int avail_width = 0;
    int avail_height = 0;
    int margin = 0;
};

// Flips the picker style (parameter 30306) and gives every listed host a picker of the new style.
void toggle_hsv_picker_style();

// Gives the colour to the back colour when alt alone is held, else to the active colour.
void apply_picked_color(paint::Hsv colour);
// Draws the round cursor mark of 13 pattern rows centred on (cx, cy).
void draw_cursor_mark(TCanvas* canvas, int cx, int cy);
