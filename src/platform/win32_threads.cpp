/*
 * Provides threads, events, waits and critical sections on top of the C++ standard library, and
 * processor queries on top of Linux calls. Events and threads are objects registered in the handle
 * table, and WaitForSingleObject reaches both through their common base class. A critical section
 * stays outside that table and owns a recursive mutex directly.
 */
#include "platform/win32_threads.h"

#include "platform/handle_table.h"
#include "platform/test_hooks.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <list>
#include <mutex>
#include <sched.h>
#include <thread>
#include <unistd.h>

namespace {

// Zero or less means no override, and the real count is used.
std::atomic<int> g_processor_override{0};

// Counts the processors the calling thread may run on, which can be fewer than the machine has.
// The online count is the fallback, and 1 the last resort.
int system_processor_count() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof(set), &set) == 0) return CPU_COUNT(&set);
    long n = sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? static_cast<int>(n) : 1;
}

// Base of whatever can be waited for. Derived classes guard their state with this mutex and notify
// the condition after changing it.
class waitable : public kvplatform::kernel_object {
public:
    virtual DWORD wait(DWORD milliseconds) = 0;

protected:
    // Waits on the condition until ready () holds or the time is up; true when it holds.
    template <class Ready>
    bool wait_until(std::unique_lock<std::mutex>& lock, DWORD milliseconds, Ready ready) {
        // INFINITE is a marker and not a duration, so it must not reach wait_for. A timeout of 0
        // tests the condition once and returns.
        if (milliseconds == INFINITE) {
            changed.wait(lock, ready);
            return true;
        }
        return changed.wait_for(lock, std::chrono::milliseconds(milliseconds), ready);
    }

    std::mutex mutex;
    std::condition_variable changed;
};

// Waiters queue in arrival order, each with its own release flag, so that a pulse or an
// auto-reset release reaches exactly the threads that were waiting at that moment.
class event_object : public waitable {
public:
    event_object(bool manual, bool signalled) : manual_(manual), signalled_(signalled) {}

    DWORD wait(DWORD milliseconds) override {
        std::unique_lock<std::mutex> lock(mutex);
        if (signalled_) {
            // An auto-reset event lets one wait through per signal, so the signal is used up here.
            if (!manual_) signalled_ = false;
            return WAIT_OBJECT_0;
        }
        // A list is needed because other threads add and erase entries while this one sleeps, and
        // its iterators and references to the remaining flags stay valid.
        waiters_.push_back(false);
        auto me = std::prev(waiters_.end());
        bool released = wait_until(lock, milliseconds, [&] { return *me; });
        // The lock is held again here. The entry must go after a timeout as well, or release_one
        // could spend a signal on a thread that has stopped waiting.
        waiters_.erase(me);
        return released ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
    }

    void set() {
        bool released = false;
        {
            std::lock_guard<std::mutex> lock(mutex);
            released = manual_ ? release_all() : release_one();
            // An auto-reset signal either releases a waiter or is stored, not both. Two calls with
            // nobody waiting store one signal, so the next wait succeeds and the one after it
            // blocks.
            if (manual_ || !released) signalled_ = true;
        }
        wake_released(released);
    }

    // Does not take back a release already given: a waiter whose flag is set still returns
    // WAIT_OBJECT_0.
    void reset() {
        std::lock_guard<std::mutex> lock(mutex);
        signalled_ = false;
    }

    void pulse() {
        bool released = false;
        {
            std::lock_guard<std::mutex> lock(mutex);
            released = manual_ ? release_all() : release_one();
            // Nothing is stored, so a pulse with nobody waiting has no effect on later waits.
            signalled_ = false;
        }
        wake_released(released);
    }

    int waiting() {
        std::lock_guard<std::mutex> lock(mutex);
        return static_cast<int>(std::count(waiters_.begin(), waiters_.end(), false));
    }

private:
    // A released waiter stays in the list until it wakes and removes itself; only waiters not
    // yet released count. Both answer whether they released anybody.
    bool release_one() {
        // New waiters join at the back, so the first unreleased flag belongs to the one waiting
        // longest.
        for (bool& released : waiters_) {
            if (released) continue;
            released = true;
            return true;
        }
        return false;
    }

    bool release_all() {
        bool any = false;
        for (bool& released : waiters_) {
            any = any || !released;
            released = true;
        }
        return any;
    }

    // Called after the lock is given up: a waiter woken while the waker still holds it would
    // only wait again for the lock, and cost the waker a second system call to wake it.
    void wake_released(bool released) {
        // All waiters share one condition, and notify_one might wake a thread whose flag is still
        // false. Waking them all lets each check its own flag; the others go back to sleep.
        if (released) changed.notify_all();
    }

    const bool manual_;
    bool signalled_;
    std::list<bool> waiters_;
};

// finished_ is set once and not cleared, so any number of waits succeed after the thread's routine
// has returned.
class thread_object : public waitable {
public:
    DWORD wait(DWORD milliseconds) override {
        std::unique_lock<std::mutex> lock(mutex);
        return wait_until(lock, milliseconds, [&] { return finished_; }) ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
    }

    void finish() {
        std::lock_guard<std::mutex> lock(mutex);
        finished_ = true;
        changed.notify_all();
    }

private:
    bool finished_ = false;
};

// Answers FALSE when the handle lookup yields no event, which gives SetEvent, ResetEvent and
// PulseEvent the same failure result.
template <class F>
BOOL with_event(HANDLE handle, F f) {
    auto event = kvplatform::lookup_handle_as<event_object>(handle);
    if (!event) return FALSE;
    f(*event);
    return TRUE;
}

std::recursive_mutex* lock_of(LPCRITICAL_SECTION section) { return static_cast<std::recursive_mutex*>(section->lock); }

}  // namespace

namespace kvplatform {
// Returns the previous override, so a caller can restore it.
int set_processor_count(int count) { return g_processor_override.exchange(count); }

// -1 sets a handle without an event apart from an event with no waiters, which gives 0.
int event_waiter_count(HANDLE event) {
    auto e = lookup_handle_as<event_object>(event);
    return e ? e->waiting() : -1;
}
}  // namespace kvplatform

void GetSystemInfo(LPSYSTEM_INFO info) {
    if (!info) return;
    std::memset(info, 0, sizeof(*info));
    int overridden = g_processor_override.load();
    info->dwNumberOfProcessors = static_cast<DWORD>(overridden > 0 ? overridden : system_processor_count());
    info->dwPageSize = static_cast<DWORD>(sysconf(_SC_PAGESIZE));
}

DWORD GetCurrentProcessId() { return static_cast<DWORD>(getpid()); }

DWORD GetCurrentProcessorNumber() {
    const int cpu = sched_getcpu();
    // The thread may move to another processor right after the call, so the number is a hint. A
    // failed query answers 0.
    return cpu < 0 ? 0 : static_cast<DWORD>(cpu);
}

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE start, LPVOID parameter, DWORD,
                    LPDWORD thread_id) {
    // Ids count up from 1 and are unrelated to the system's thread ids. One is used up just when
    // the caller asks for it.
    static std::atomic<DWORD> next_id{1};
    if (!start) return nullptr;
    auto object = std::make_shared<thread_object>();
    try {
        // The thread shares ownership of the object, so finish() has a live object to mark
        // whatever becomes of the handle. Being detached, it is waited for through that object and
        // not joined. The routine's return value is dropped.
        std::thread([object, start, parameter] {
            start(parameter);
            object->finish();
        }).detach();
    } catch (const std::system_error&) {
        return nullptr;
    }
    // The new thread is already running at this point and may even have finished; a wait on the
    // handle still works, because the finished state is kept.
    if (thread_id) *thread_id = next_id++;
    return kvplatform::register_handle(object);
}

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES, BOOL manual_reset, BOOL initial_state, LPCSTR) {
    return kvplatform::register_handle(std::make_shared<event_object>(manual_reset != FALSE, initial_state != FALSE));
}

BOOL SetEvent(HANDLE event) { return with_event(event, [](event_object& e) { e.set(); }); }
BOOL ResetEvent(HANDLE event) { return with_event(event, [](event_object& e) { e.reset(); }); }
BOOL PulseEvent(HANDLE event) { return with_event(event, [](event_object& e) { e.pulse(); }); }

DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds) {
    auto target = kvplatform::lookup_handle_as<waitable>(object);
    return target ? target->wait(milliseconds) : WAIT_FAILED;
}

// The mutex is recursive because a thread may enter a section it already holds; it must leave as
// many times as it entered.
void InitializeCriticalSection(LPCRITICAL_SECTION section) { section->lock = new std::recursive_mutex; }

// No thread may hold or be waiting for the section, since its mutex is freed here. It must be
// initialized again before further use.
void DeleteCriticalSection(LPCRITICAL_SECTION section) {
    delete lock_of(section);
    section->lock = nullptr;
}

void EnterCriticalSection(LPCRITICAL_SECTION section) { lock_of(section)->lock(); }
void LeaveCriticalSection(LPCRITICAL_SECTION section) { lock_of(section)->unlock(); }
