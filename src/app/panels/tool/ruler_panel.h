#pragma once
// The ruler panel's controls: the check box that shows and follows the current picture's ruler,
// the list of ruler kinds, and the two division sliders bound to numbered parameters. QKVSlider
// is the slider bound to any numbered parameter.
#include "app/base/idle_handler.h"
#include "core/cslider.h"
#include "core/kv_widgets.h"
#include "core/ncheckbox.h"

class QRulerCheck : public NCheckBox, public paint::c_idle_handler_low {
public:
    QRulerCheck();

    // Switches the current picture's ruler to the tick.
    void on_toggled() override;
    // Follows the current picture's ruler, however it was switched.
    void on_idle(int32_t budget, uint8_t* done) override;
};

class QRulerType : public KVMenuList {
public:
    QRulerType();
    void on_select(int id) override;
};

class QKVSlider : public KVSlider {
public:
    // Takes the parameter's label, range, shown maximum and value; an unknown id only stores it.
    void bind(int id);
    // Writes the value into the parameter (an integer one truncated).
    void on_value_changed() override;

    int param_id = 0;
};

class QRulerHDiv : public QKVSlider {
public:
    QRulerHDiv() { bind(30502); }
};

class QRulerVDiv : public QKVSlider {
public:
    QRulerVDiv() { bind(30503); }
};
