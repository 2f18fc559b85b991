/*
 * Links platform timers to LTimer objects through a table of plain pointers. make_timer stores the
 * timer in a slot and gives it the index as id, start hands that id to SetTimer, and timer_proc
 * finds the timer by it. A manager must exist before make_timer runs, or the timer keeps id -1 and
 * no tick reaches its callback.
 */
#include "kv_devu_qt/toolkit/ltimer.h"

#include <cstdint>
#include <exception>
#include <string>

#include "kv_devu_qt/toolkit/debug_log.h"
#include "kv_devu_qt/toolkit/host_tables.h"

namespace kvdevu {

namespace {

LTimerManager* g_timer_manager = nullptr;

}  // namespace

LTimerManager::LTimerManager() { g_timer_manager = this; }

LTimerManager::~LTimerManager() {
    if (g_timer_manager == this) g_timer_manager = nullptr;
}

LTimerManager* LTimerManager::instance() { return g_timer_manager; }

std::shared_ptr<LTimer> make_timer() {
    auto timer = std::make_shared<LTimer>();
    LTimerManager* m = LTimerManager::instance();
    if (!m) return timer;
    std::vector<LTimer*>& table = m->timers;
    // Emptied slots are reused, not erased, because erasing one would shift the indexes that other
    // timers hold as ids.
    for (size_t i = 0; i < table.size(); ++i) {
        if (!table[i]) {
            table[i] = timer.get();
            timer->id = static_cast<int>(i);
            return timer;
        }
    }
    table.push_back(timer.get());
    timer->id = static_cast<int>(table.size() - 1);
    return timer;
}

void LTimer::start() {
    SetTimer(host_main_window(), static_cast<UINT_PTR>(id), static_cast<UINT>(interval_ms), timer_proc);
    running = true;
}

void LTimer::stop() {
    if (!running) return;
    KillTimer(host_main_window(), static_cast<UINT_PTR>(id));
    running = false;
}

LTimer::~LTimer() {
    // Stopped while the slot is still taken, so the id cannot pass to a new timer first.
    stop();
    LTimerManager* m = LTimerManager::instance();
    // The slot is cleared only if it holds this timer; a later manager's table may have another
    // one at that index.
    if (!m || id < 0 || static_cast<size_t>(id) >= m->timers.size() || m->timers[id] != this) return;
    m->timers[id] = nullptr;
    id = -1;
}

void WINAPI timer_proc(HWND, UINT, UINT_PTR tick_id, DWORD) {
    LTimerManager* m = LTimerManager::instance();
    if (!m) return;
    const int32_t wanted = static_cast<int32_t>(static_cast<uint32_t>(tick_id));
    for (LTimer* timer : m->timers) {
        if (!timer || timer->id != wanted) continue;
        if (!timer->callback) return;
        // A copy: the callback may destroy its own timer.
        const std::function<void()> callback = timer->callback;
        try {
            callback();
        } catch (const std::exception& e) {
            debug_log("timer " + std::to_string(wanted) + ": callback failed: " + e.what());
        } catch (const char* text) {
            debug_log("timer " + std::to_string(wanted) + ": callback failed: " + (text ? text : ""));
        } catch (...) {
            debug_log("timer " + std::to_string(wanted) + ": callback failed");
        }
        // Leaves the loop at once: the callback may have added timers to the table or destroyed
        // this one, so neither may be touched again.
        return;
    }
}

}  // namespace kvdevu
