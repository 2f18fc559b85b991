#include "platform/key_repeat.h"

#include <QX11Info>

// Last: Xlib defines macros (Status, None, Bool) that Qt's headers must not see.
#include <X11/XKBlib.h>

namespace kvplatform {

void report_key_repeats_as_presses()
{
    // The setting belongs to one connection: Qt's own, the one its key events come through.
    Display* display = QX11Info::isPlatformX11() ? QX11Info::display() : nullptr;
    if (!display)
        return;
    Bool supported = False;
    XkbSetDetectableAutoRepeat(display, True, &supported);
}

}  // namespace kvplatform
