#pragma once
// The toolkit's value types and event records. Coordinates are float device pixels in the space
// of the control concerned; colours are straight-alpha components from 0 to 1.
#include <any>
#include <memory>

namespace kvdevu {

class LControl;
class LGraphics;

struct LPoint {
    float x = 0;
    float y = 0;
};

struct LSize {
    float width = 0;
    float height = 0;
};

struct LRect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
};

struct LColor {
    float r = 0;
    float g = 0;
    float b = 0;
    float a = 0;
};

// Exact comparisons: geometry changes are detected by them.
inline bool operator==(const LPoint& a, const LPoint& b) { return a.x == b.x && a.y == b.y; }
inline bool operator!=(const LPoint& a, const LPoint& b) { return !(a == b); }
inline bool operator==(const LSize& a, const LSize& b) { return a.width == b.width && a.height == b.height; }
inline bool operator!=(const LSize& a, const LSize& b) { return !(a == b); }
inline bool operator==(const LRect& a, const LRect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}
inline bool operator!=(const LRect& a, const LRect& b) { return !(a == b); }
inline bool operator==(const LColor& a, const LColor& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }
inline bool operator!=(const LColor& a, const LColor& b) { return !(a == b); }

// A button or move event in the receiving control's space, with the button states after this
// event (a press of a button reports it down, its release up).
struct LMouseEvent {
    float x = 0;
    float y = 0;
    bool left_down = false;
    bool middle_down = false;
    bool right_down = false;
};

// A wheel turn in window coordinates; a control that takes it sets handled, else it climbs on.
struct LWheelEvent {
    float x = 0;
    float y = 0;
    float delta = 0;  // 120 a notch, positive away from the user
    bool handled = false;
};

struct LKeyEvent {
    int virtual_key = 0;
    int qt_key = 0;
    bool repeat = false;
};

// A drag as the drop target sees it, in the target's space.
struct LDragEvent {
    std::shared_ptr<LControl> source;
    std::any payload;
    float x = 0;
    float y = 0;
};

// What a layout pass works with: the graphics being painted.
struct LLayoutContext {
    LGraphics* graphics = nullptr;
};

}  // namespace kvdevu
