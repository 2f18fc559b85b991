/*
 * Keeps a map from (window, id) to a Qt timer and its procedure. SetTimer creates or restarts an
 * entry, Qt's timeout leads to timer_tick, which looks the key up again and calls the procedure,
 * and KillTimer removes the entry. The connection holds just the key, so a tick for an erased
 * entry finds nothing and returns.
 */
#include "platform/win32_timer.h"

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <map>
#include <utility>

#include "platform/win32_time.h"
#include "platform/window_impl.h"

namespace {

struct timer_entry {
    QTimer* timer = nullptr;
    TIMERPROC proc = nullptr;
};

using timer_key = std::pair<HWND, UINT_PTR>;

struct timer_registry {
    std::map<timer_key, timer_entry> timers;
    QTimer* firing = nullptr;  // the timer whose tick runs now
    // Windows hands out ids for null-window timers from the top of a 15-bit range.
    UINT_PTR next_free_id = 0x7FFF;
};

timer_registry& timer_state() {
    static timer_registry* r = new timer_registry;
    return *r;
}

// A timer stops at once; it is deleted later when it is the one ticking now.
void discard_timer(QTimer* timer) {
    timer->stop();
    if (timer_state().firing == timer) {
        timer->deleteLater();
    } else {
        delete timer;
    }
}

// The entry leaves the map before its timer is discarded, so no lookup can find a deleted timer.
bool kill_timer_entry(const timer_key& key) {
    auto it = timer_state().timers.find(key);
    if (it == timer_state().timers.end()) return false;
    QTimer* timer = it->second.timer;
    timer_state().timers.erase(it);
    discard_timer(timer);
    return true;
}

// Counts down from 0x7FFF to 1 and starts again, skipping ids in use. 0 is not handed out, because
// SetTimer returns it for failure.
UINT_PTR free_null_window_id() {
    timer_registry& r = timer_state();
    for (;;) {
        const UINT_PTR id = r.next_free_id;
        r.next_free_id = id > 1 ? id - 1 : 0x7FFF;
        if (!r.timers.count({nullptr, id})) return id;
    }
}

void timer_tick(const timer_key& key) {
    timer_registry& r = timer_state();
    auto it = r.timers.find(key);
    if (it == r.timers.end()) return;
    const HWND window = key.first;
    if (window && !IsWindow(window)) {  // the window died: its timers die with it
        kill_timer_entry(key);
        return;
    }
    // A procedure that runs its own event loop lets another timer tick inside this one, so the
    // outer value is put back at the end.
    QTimer* const previous = r.firing;
    r.firing = it->second.timer;
    kv_stamp_message_time();
    // Copied first, since the procedure may kill this timer and so invalidate the iterator.
    const TIMERPROC proc = it->second.proc;
    if (proc) {
        proc(window, WM_TIMER, key.second, timeGetTime());
    } else if (kv_window* w = kv_own_window_from(window)) {
        kv_send(w, WM_TIMER, key.second, 0);
    }
    r.firing = previous;
}

}  // namespace

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse_ms, TIMERPROC proc) {
    if (!QCoreApplication::instance()) return 0;
    if (window && !IsWindow(window)) return 0;
    if (!window && !timer_state().timers.count({nullptr, id})) id = free_null_window_id();
    const timer_key key{window, id};
    // An interval of 0 becomes 10 ms, and the upper bound still fits an int.
    const int interval = static_cast<int>(std::clamp(elapse_ms, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM));
    timer_entry& entry = timer_state().timers[key];
    if (!entry.timer) {
        entry.timer = new QTimer;
        QObject::connect(entry.timer, &QTimer::timeout, [key] { timer_tick(key); });
    }
    entry.proc = proc;
    entry.timer->start(interval);
    return window ? 1 : id;
}

BOOL KillTimer(HWND window, UINT_PTR id) {
    const bool found = kill_timer_entry({window, id});
    return found && (!window || IsWindow(window)) ? TRUE : FALSE;  // a dead window's timers died with it
}
