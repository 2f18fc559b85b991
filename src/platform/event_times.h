#pragma once
// When an input event happened, on the clock of the messages (timeGetTime, which GetMessageTime
// counts in). Each route that brings events counts its timestamps on a clock of its own: the
// window system's (mouse, wheel, keys) and the tablet's (its events and the mouse events Qt makes
// of them). A route whose first stamp reads as the message clock (at or a little before now: a
// local display stamps with the same monotonic clock) is taken as it is from that event on.
// Another route's time maps onto the message clock by an offset that follows the shortest delay
// seen, so that no event lies ahead of the message clock; the offset is taken anew when the
// route's clock steps back. A route's clock is judged once, until the message clock is replaced.
// A route never hands out a time earlier than one it handed out before.
//
// A mouse, wheel or key event that a program sends straight to a widget (QTest's, which counts a
// make-believe clock, or the program's own) came from no route: it happened when it is handled.
// Tablet events, and the mouse events Qt makes of them, keep the stamps they carry whoever made
// them. An event stamped 0 carries no time.
#include <functional>

#include "platform/win32_types.h"

class QInputEvent;

// The mapping of one route's clock onto the message clock.
class kv_event_clock {
public:
    // The message-clock time of an event stamped `stamp`, read when the message clock says `now`.
    DWORD time_of(DWORD stamp, DWORD now);
    void forget() { anchored_ = false; }
    // Whether the route stamps on the message clock: the times it hands out are when its events
    // happened, not only never earlier.
    bool on_the_message_clock() const { return anchored_ && message_clock_; }
    // Told how far the offset moved back, so that times handed out but not yet read move with it
    // (never before the last time handed out before them).
    std::function<void(DWORD)> moved_back;

private:
    void anchor(DWORD stamp, DWORD now);
    DWORD not_before_last(DWORD time);

    bool anchored_ = false;
    bool message_clock_ = false;  // the route stamps on the message clock, judged at its first stamp
    DWORD offset_ = 0;
    DWORD last_stamp_ = 0;
    DWORD last_time_ = 0;  // the latest time handed out since the offset was first taken
};

kv_event_clock& kv_tablet_clock();
// Forgets every route's offset (the clock behind the messages changed).
void kv_forget_event_clocks();
// The time the input event happened on the message clock (now for one that came from no route).
DWORD kv_event_time(const QInputEvent& event);
// Watches the application's windows for the events the window system brings, and has every
// pointer move brought one by one.
void kv_watch_window_events();
