// GetAsyncKeyState: a script's loop runs without the event loop, so the key state that follows
// Qt's events would never change during it. On an X11 display the X server is asked directly.
#include "platform/win32_input.h"

#include <QGuiApplication>

#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

// The keysym of a virtual key the server can be asked about; 0 for the others.
KeySym keysym_of(int vk)
{
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z'))
        return static_cast<KeySym>(vk >= 'A' ? vk + ('a' - 'A') : vk);
    switch (vk) {
    case VK_ESCAPE: return XK_Escape;
    case VK_SPACE: return XK_space;
    case VK_RETURN: return XK_Return;
    case VK_SHIFT: return XK_Shift_L;
    case VK_CONTROL: return XK_Control_L;
    case VK_MENU: return XK_Alt_L;
    default: return 0;
    }
}

// The program's own connection to the X display, opened on first use; null off X11.
Display* x_display()
{
    static Display* display = [] {
        const QString platform = QGuiApplication::platformName();
        return platform == QLatin1String("xcb") ? XOpenDisplay(nullptr) : nullptr;
    }();
    return display;
}

}  // namespace

SHORT GetAsyncKeyState(int virtual_key)
{
    const KeySym sym = keysym_of(virtual_key);
    Display* display = sym ? x_display() : nullptr;
    if (!display)
        return static_cast<SHORT>(GetKeyState(virtual_key) & 0x8000);
    char keys[32];
    XQueryKeymap(display, keys);
    const KeyCode code = XKeysymToKeycode(display, sym);
    const bool down = code != 0 && (keys[code / 8] >> (code % 8)) & 1;
    return down ? static_cast<SHORT>(0x8000) : 0;
}
