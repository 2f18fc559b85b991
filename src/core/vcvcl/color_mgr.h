#pragma once
// The colour manager as far as the toolkit's pickers use it: the active (select) and back
// colours in HSV, the colour listeners told of every change, and the list of picker hosts that
// the style switch walks. The application's colour manager takes this over when it is built.
#include "paint/base/hsv.h"
#include "paint/base/ptrvector.h"

class THSVControl;

namespace paint {

struct ColorRecord {
    Hsv hsv;
    Rgb rgb;
};

class ColorListener {
public:
    virtual ~ColorListener() = default;
    virtual void on_color(ColorRecord, int) {}
    void on_color_ref(const ColorRecord& colour, int index) { on_color(colour, index); }
};

class ColorMgr {
public:
    Hsv get_select_hsv() const { return select_; }
    Hsv get_back_hsv() const { return back_; }
    // Set the colour from HSV and tell every listener (index 0 select, 1 back).
    void set_select_hsv(Hsv hsv);
    void set_back_hsv(Hsv hsv);
    void remove_listener(ColorListener* listener) { listeners.remove(listener); }

    ptrvector<ColorListener> listeners;
    ptrvector<THSVControl> picker_hosts;

private:
    void notify(Hsv hsv, int index);
    Hsv select_{0, 0, 0};
    Hsv back_{0, 0, 255};
};

// The colour manager, or null while there is none.
ColorMgr* get_color_mgr();
void set_color_mgr(ColorMgr* manager);
// The active colour's HSV; zeros without a colour manager.
Hsv select_hsv();

}  // namespace paint

// Appends a listener to the manager's list.
void ptrvector_member_push_back(ptrvector<paint::ColorListener>& list, paint::ColorListener* listener);
