/*
 * Switches one key's auto-repeat and the keyboard-wide one on in the constructor, and puts both
 * back in the destructor. Each opens its own short connection, since the settings live in the
 * server and outlast it.
 */
#include "xvfb/x11_key_repeat.h"

#include <X11/Xlib.h>

namespace {

// An X connection for the life of one call.
class x_display {
public:
    x_display() : display(XOpenDisplay(nullptr)) {}
    ~x_display()
    {
        if (display)
            XCloseDisplay(display);
    }
    x_display(const x_display&) = delete;
    x_display& operator=(const x_display&) = delete;

    Display* const display;
};

void set_repeat(Display* display, int keycode, bool keyboard_on, bool key_on)
{
    XKeyboardControl control{};
    control.auto_repeat_mode = keyboard_on ? AutoRepeatModeOn : AutoRepeatModeOff;
    // Without KBKey the mode applies to the whole keyboard; with it, in the second call, to
    // control.key alone.
    XChangeKeyboardControl(display, KBAutoRepeatMode, &control);
    control.key = keycode;
    control.auto_repeat_mode = key_on ? AutoRepeatModeOn : AutoRepeatModeOff;
    XChangeKeyboardControl(display, KBKey | KBAutoRepeatMode, &control);
    XSync(display, False);
}

}  // namespace

x11_key_repeat_on::x11_key_repeat_on(const char* keysym_name)
{
    const x_display x;
    if (!x.display)
        return;
    const int code = XKeysymToKeycode(x.display, XStringToKeysym(keysym_name));
    if (!code)
        return;
    XKeyboardState state{};
    XGetKeyboardControl(x.display, &state);
    keyboard_was_on = state.global_auto_repeat == AutoRepeatModeOn;
    // One bit per keycode: code 38 is bit 6 of byte 4.
    key_was_on = (state.auto_repeats[code / 8] >> (code % 8)) & 1;
    set_repeat(x.display, code, true, true);
    // Set last, so a nonzero keycode means there are saved settings to restore.
    keycode = code;
}

x11_key_repeat_on::~x11_key_repeat_on()
{
    const x_display x;
    if (keycode && x.display)
        set_repeat(x.display, keycode, keyboard_was_on, key_was_on);
}
