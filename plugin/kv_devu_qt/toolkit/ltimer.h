#pragma once
// Timers on the program's main window. Each timer has a slot in the timer manager's table whose
// index is its timer id; one timer procedure serves them all and calls the callback of the
// timer whose id a tick carries.
//
// Time for the plug-in. Its timers are platform timers on the program's main window (SetTimer over
// a Qt timer per window and id in kvplatform), all served by one timer procedure that calls the
// callback of the timer in the tick's table slot and catches what it throws; its idle handlers run
// on the program's idle step, each tick over the handlers registered when it began. Popups borrow
// pooled popup roots whose windows the program creates on request and are placed on the monitor
// nearest to the asked point (MonitorFromPoint, GetMonitorInfoA).
#include <functional>
#include <memory>
#include <vector>

#include "platform/win32_timer.h"

namespace kvdevu {

class LTimer {
public:
    LTimer() = default;
    // Stops the timer, then frees its slot.
    virtual ~LTimer();
    LTimer(const LTimer&) = delete;
    LTimer& operator=(const LTimer&) = delete;

    // The owner sets interval_ms and callback first.
    void start();
    void stop();

    bool running = false;
    int interval_ms = 200;
    int id = -1;  // the slot index and the platform timer id; -1 when not registered
    std::function<void()> callback;
};

class LTimerManager {
public:
    LTimerManager();
    // Frees the table without touching the timers.
    virtual ~LTimerManager();
    LTimerManager(const LTimerManager&) = delete;
    LTimerManager& operator=(const LTimerManager&) = delete;

    static LTimerManager* instance();

    std::vector<LTimer*> timers;  // not owning; null where a timer was destroyed
};

// A stopped timer in the first free slot of the table (unregistered without a manager).
std::shared_ptr<LTimer> make_timer();

// The timer procedure of every LTimer. A callback that throws loses only this tick: the
// failure goes to the debug output and the program's event loop never sees it.
void WINAPI timer_proc(HWND window, UINT message, UINT_PTR id, DWORD time);

}  // namespace kvdevu
