#pragma once
// The two painting colours of the program: two slots, each an RGB colour with its hue,
// saturation and value, and the index of the active one (the select colour; the other is the
// back colour). Beside them the transparent-colour mode (painting erases), the grey used when a
// layer mask is painted, the colour link (the back colour follows the select colour) and the
// 257-entry ramp from the back to the select colour that the brush engine reads. Listeners and
// the plug-ins are told of every change. One manager exists for the process, made by the
// application; it installs itself as the source of the painting engine's colours
// (paint/seams/color_services.h) and is read and written through the free functions below,
// which answer fixed fallbacks while there is none. GUI thread only.
//
// A colour change. A picker of the toolkit, the eyedropper (through seams/color_services.h) or the
// application stores into ColorMgr: the slot takes RGB and HSV together (a grey keeps its hue where
// the store says so), the linked back colour moves first, then rebuild_ramp rebuilds the ramp from
// the back to the active colour, tells every ColorListener in list order (the application's
// c_app_impl sets the brush engine's stroke colour from the active slot only), the plug-ins
// (plugin_notify_color), and ends the transparent mode. Switching the active slot tells the
// listeners again without a new ramp. The brush engine reads the active and back colours, the ramp,
// the mask grey and the transparent mode through the installed source at each dab.
#include <cstdint>

#include "paint/base/hsv.h"
#include "paint/base/ptrvector.h"

// A picker host of the toolkit, listed so that a change of picker style reaches every one.
class THSVControl;

namespace paint {

// One colour slot: both halves are always set together.
struct Color {
    Rgb rgb;
    Hsv hsv;
};
void clear_color_slot(Color& slot);

class ColorListener {
public:
    // A slot's colour changed (the slot whose colour changed).
    virtual void on_color(Color colour, int slot);
    // The active slot changed; by default on_color with a copy.
    virtual void on_color_ref(const Color& colour, int slot);
    // The transparent mode, or the mask grey, changed: read the new state from the manager.
    virtual void on_transparent_mode();
    virtual void on_mask_color();

protected:
    ~ColorListener() = default;
};

// A listener registered with the manager for its own lifetime (when a manager exists).
class QColorListener : public ColorListener {
public:
    QColorListener();
    virtual ~QColorListener();
    QColorListener(const QColorListener&) = delete;
    QColorListener& operator=(const QColorListener&) = delete;
};

constexpr int kColorRampEntries = 257;

class ColorMgr {
public:
    // Reads the slots, the active index and the mask grey from "kv.cfg" (defaults without the
    // configuration), takes the button-face colour once, installs itself as the engine's colour
    // source and ends with rebuild_ramp (1).
    ColorMgr();
    // Writes the four settings back (while the configuration exists).
    virtual ~ColorMgr();
    ColorMgr(const ColorMgr&) = delete;
    ColorMgr& operator=(const ColorMgr&) = delete;

    void set_select_rgb(Rgb rgb);
    void set_select_hsv(Hsv hsv);
    void set_back_hsv(Hsv hsv);
    void set_slot_rgb(int slot, Rgb rgb);
    void set_slot_hsv(int slot, Hsv hsv);
    // A whole colour; a grey keeps the slot's previous hue. No link.
    void set_select_color(Color colour);
    void set_back_color(Color colour);
    // Makes slot i active (0 or 1; anything else changes nothing) and tells everyone again,
    // also when it already was; the ramp keeps its orientation until the next colour change.
    void set_index(int i);
    // Switches the link; the deltas become the active minus the back components.
    void set_link(bool on);
    void set_transparent(bool on);
    // Stores the grey (telling everyone when it changed); always ends the transparent mode.
    void set_layer_mask_color(uint8_t grey);

    Rgb get_rgb(int slot) const { return color_slots[slot & 1].rgb; }
    Hsv get_hsv(int slot) const { return color_slots[slot & 1].hsv; }
    Rgb get_select_rgb() const { return color_slots[index].rgb; }
    Hsv get_select_hsv() const { return color_slots[index].hsv; }
    Rgb get_back_rgb() const { return color_slots[back_index()].rgb; }
    Hsv get_back_hsv() const { return color_slots[back_index()].hsv; }
    Color get_active_color() const { return color_slots[index]; }
    int back_index() const { return index == 0 ? 1 : 0; }

    void add_listener(ColorListener* listener) { listeners.push_back(listener); }
    void remove_listener(ColorListener* listener) { listeners.remove(listener); }

    // Rebuilds the ramp from the back to the active colour, tells the listeners and the
    // plug-ins of the slot, then ends the transparent mode.
    void rebuild_ramp(int slot);

    ptrvector<ColorListener> listeners;
    Color color_slots[2];  // slot 0 and slot 1 ("slots" is a Qt keyword)
    int32_t index = 0;
    int32_t count = 2;
    bool transparent = false;
    bool link = false;
    bool link_hue = true;
    bool link_sat = true;
    bool link_val = true;
    int32_t delta_h = 0;
    int32_t delta_s = 0;
    int32_t delta_v = 0;
    uint8_t mask_grey = 255;
    // R, G, B of each step (0 to 65280); the last entry always stays zero.
    uint16_t ramp[kColorRampEntries][3] = {};
    // The toolkit's picker hosts (not owned).
    ptrvector<THSVControl> picker_hosts;

private:
    // Moves the back colour after the active one when the link is on.
    void link_other();
    void end_transparent_mode();
    void store(int slot, Color colour);
    template <class Fn>
    void tell(Fn fn);
};

ColorMgr* get_color_mgr();
void set_color_mgr(ColorMgr* manager);

// Over the one manager: getters answer the fallback and setters do nothing without one.
Rgb get_select_color_rgb();   // black
Hsv get_select_color_hsv();   // zeros
Hsv get_back_color_hsv();     // zeros
void set_select_color_rgb(Rgb rgb);
void set_select_color_hsv(Hsv hsv);
void set_back_color_hsv(Hsv hsv);
// The back slot from RGB; a grey keeps the back slot's previous hue.
void set_back_color_rgb(Rgb rgb);
void swap_colors();
// Slot 1 white, slot 0 black, slot 0 active.
void reset_colors();
// (R·77 + G·150 + B·29) >> 8.
int rgb_luminance(Rgb rgb);

// The system's button-face colour, read once when the manager is made (the native controls'
// background).
Rgb& button_face_color();

// The hue brought into 0..359 (a hand-edited settings file may hold any number).
int wrap_hue(int64_t hue);

}  // namespace paint
