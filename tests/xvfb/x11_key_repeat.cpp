#include "xvfb/x11_key_repeat.h"

#include <X11/Xlib.h>

namespace {

bool set_repeat(int keycode, bool on)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    XKeyboardControl control{};
    control.key = keycode;
    control.auto_repeat_mode = on ? AutoRepeatModeOn : AutoRepeatModeOff;
    XChangeKeyboardControl(display, KBKey | KBAutoRepeatMode, &control);
    XSync(display, False);
    XCloseDisplay(display);
    return true;
}

int keycode_of(const char* keysym_name)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 0;
    const int code = XKeysymToKeycode(display, XStringToKeysym(keysym_name));
    XCloseDisplay(display);
    return code;
}

}  // namespace

x11_key_repeat_off::x11_key_repeat_off(const char* keysym_name)
{
    const int code = keycode_of(keysym_name);
    if (code && set_repeat(code, false))
        keycode = code;
}

x11_key_repeat_off::~x11_key_repeat_off()
{
    if (keycode)
        set_repeat(keycode, true);
}
