#pragma once
// What a picture view needs of the toolkit control it draws into: its window, whether it has a
// parent, and its client size. The toolkit's controls implement it once they exist; until then
// the canvas window or a test supplies one.
#include "platform/win32_types.h"

class TCanvas;
class TControl;

namespace paint {

class view_host {
public:
    virtual ~view_host() = default;
    // The control's window; null while it has none.
    virtual HWND window() const = 0;
    virtual bool has_parent() const = 0;
    virtual int client_width() const = 0;
    virtual int client_height() const = 0;
    // The control's toolkit canvas, whose current pen draws the navigator's frame; null when the
    // host has none.
    virtual TCanvas* canvas() const { return nullptr; }
    // The toolkit control itself (the key-held controls become its children); null when the host
    // is none.
    virtual TControl* control() const { return nullptr; }
};

}  // namespace paint
