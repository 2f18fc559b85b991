// Which X keyboard layout is in force: the first layout of the root window's XKB rule names,
// which setxkbmap and the desktop keep current. Read on each call (one round trip), so a layout
// switched while the program runs takes effect at the next key.
#include "platform/test_hooks.h"
#include "platform/window_impl.h"

#include <QGuiApplication>
#include <mutex>
#include <optional>
#include <string>

// Last: Xlib defines macros (Status, None, Bool) that Qt's headers must not see.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

std::mutex g_layout_lock;
std::optional<bool> g_layout_override;

Display* layout_display()
{
    static Display* display = XOpenDisplay(nullptr);
    return display;
}

std::string first_layout(Display* display)
{
    const Atom names = XInternAtom(display, "_XKB_RULES_NAMES", True);
    if (names == None)
        return {};
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, DefaultRootWindow(display), names, 0, 1024, False, XA_STRING, &type, &format,
                           &count, &after, &data) != Success || !data)
        return {};
    // rules, model, layout, variant and options, each ended by a NUL.
    std::string layout;
    const char* text = reinterpret_cast<const char*>(data);
    for (unsigned long i = 0, field = 0; i < count && field <= 2; ++i) {
        if (text[i] == '\0')
            ++field;
        else if (field == 2)
            layout += text[i];
    }
    XFree(data);
    return layout.substr(0, layout.find(','));
}

}  // namespace

bool kv_keyboard_is_japanese()
{
    {
        std::lock_guard<std::mutex> guard(g_layout_lock);
        if (g_layout_override)
            return *g_layout_override;
    }
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    Display* display = layout_display();
    return display && first_layout(display) == "jp";
}

namespace kvplatform {

std::optional<bool> set_japanese_keyboard_layout(std::optional<bool> japanese)
{
    std::lock_guard<std::mutex> guard(g_layout_lock);
    std::swap(g_layout_override, japanese);
    return japanese;
}

}  // namespace kvplatform
