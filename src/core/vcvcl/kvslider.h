#pragma once
// The drawn value slider: a caption, a groove with a knob and the value as text. A left drag
// sets the value (an eighth as fast while shift is held), a right click enters text entry,
// committed by the next left release. TKVSlider2 maps positions along an exponential curve so
// that small values get most of the track.
#include <string>
#include <vector>

#include "core/vcvcl/tctrl.h"

class TPopupMenu;

class TKVSlider : public sgui::TGraphicControl2 {
public:
    TKVSlider();

    virtual double position_to_value(double px, double py);
    virtual double value_to_position(double v);
    virtual void notify_changed();
    virtual void after_change() {}

    void on_paint() override;
    void on_left_down(int px, int py, WPARAM flags) override;
    void on_left_drag(int px, int py, WPARAM flags) override;
    void on_left_up(int px, int py, WPARAM flags) override;
    void on_right_down(int px, int py, WPARAM flags) override;

    void set_range(double new_minimum, double new_maximum);
    void set_value(double v);
    // The usable track: the width, less the button square when there is one.
    int track_width() const { return button_area ? width - height : width; }
    // One decimal, cut toward zero: 12.34 "12.3", 5.0 "5", 0.05 "0", -0.5 "-0.5".
    static std::string format_value(double v);

    double value = 0;
    double minimum = 0;
    double maximum = 100;
    int32_t steps = 0;
    std::string suffix;
    double display_maximum = 100;
    int32_t font_size;
    std::string font_face;
    bool dragging = false;
    int32_t anchor_x = 0;
    bool fine = false;
    void (*change_callback)(void* object, TKVSlider* slider) = nullptr;
    void* callback_object = nullptr;
    int32_t state = 0;  // 0 idle, 1 dragging, 2 text entry
    std::string typed_text;
    double typed_value = 0;
    bool button_area = false;
    TPopupMenu* popup_menu = nullptr;

private:
    void apply_position(double p, double py);
    void commit_typed_text();
};

class TKVSlider2 : public TKVSlider {
public:
    TKVSlider2();

    double position_to_value(double px, double py) override;
    double value_to_position(double v) override;
    // Rebuilds the curve table for the track width: eight entries per pixel.
    void on_resize() override;

    double base = 1.04;
    double table_bottom = 0;
    double table_top = 10.0;
    std::vector<double> table;
};
