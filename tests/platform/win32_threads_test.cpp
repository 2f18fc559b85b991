/*
 * Checks Win32 events, threads, critical sections and processor queries with real threads rather
 * than simulated ones. The event tests park helper threads on an event, wait until the platform
 * counts them as waiting, and only then set or pulse it, because a pulse sent earlier would reach
 * nobody. Infinite waits mean that a lost wake-up shows as a hang, not as a failed check. Helper
 * threads must be joined before their event is closed. Replaced settings and processor affinity
 * are put back at the end, since later tests share them.
 */
#include "platform/test_hooks.h"
#include "platform/win32_threads.h"

#include <gtest/gtest.h>
#include <atomic>
#include <sched.h>
#include <thread>
#include <vector>

namespace {

// Starts n threads that each wait once on the event and count their release.
struct waiters {
    // Returns only when all n threads are counted as waiting on the event. The threads capture
    // this, so the object must stay where it is until they are joined.
    waiters(HANDLE event, int n) : event(event) {
        for (int i = 0; i < n; ++i)
            threads.emplace_back([this] {
                if (WaitForSingleObject(this->event, INFINITE) == WAIT_OBJECT_0) ++released;
            });
        while (kvplatform::event_waiter_count(event) < n) std::this_thread::yield();
    }
    ~waiters() { join(); }
    // The joinable test lets a test join early and the destructor join again. Destroying a
    // std::thread that is still joinable would end the process.
    void join() {
        for (std::thread& t : threads)
            if (t.joinable()) t.join();
    }
    // Spins until the count reaches n (threads wake asynchronously).
    void expect_released(int n) {
        while (released < n) std::this_thread::yield();
        // The loop also stops when the count has passed n, so this catches an event that released
        // too many.
        EXPECT_EQ(released.load(), n);
    }

    HANDLE event;
    std::vector<std::thread> threads;
    // Declared last but initialised before the constructor's body starts any thread.
    std::atomic<int> released{0};
};

}  // namespace

TEST(Win32Events, ManualResetStaysSignalledUntilReset) {
    HANDLE e = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_TIMEOUT);
    {
        waiters w(e, 3);
        SetEvent(e);
        w.join();
        EXPECT_EQ(w.released.load(), 3);
    }
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_OBJECT_0);
    // The repeated wait shows that a successful wait does not consume a manual-reset event.
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_OBJECT_0);
    ResetEvent(e);
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_TIMEOUT);
    CloseHandle(e);
}

TEST(Win32Events, AutoResetReleasesOneWaiterPerSet) {
    HANDLE e = CreateEventA(nullptr, FALSE, TRUE, nullptr);
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_OBJECT_0);  // initially signalled, then reset
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_TIMEOUT);
    waiters w(e, 2);
    SetEvent(e);
    w.expect_released(1);
    // One thread has been released and the other is still parked, so the first set did not let
    // both through.
    EXPECT_EQ(kvplatform::event_waiter_count(e), 1);
    SetEvent(e);
    w.join();
    EXPECT_EQ(w.released.load(), 2);
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_TIMEOUT);  // both sets were consumed by waiters
    CloseHandle(e);
}

TEST(Win32Events, PulseReleasesOnlyCurrentWaiters) {
    HANDLE manual = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    {
        waiters w(manual, 3);
        // All three waiters are already parked, so each must be released by this one pulse; a
        // missed one would block the join forever.
        PulseEvent(manual);
        w.join();
        EXPECT_EQ(w.released.load(), 3);
    }
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_TIMEOUT);  // a later waiter is not released

    HANDLE automatic = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    PulseEvent(automatic);  // nobody waiting: nothing is kept
    EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_TIMEOUT);
    {
        waiters w(automatic, 2);
        PulseEvent(automatic);
        w.expect_released(1);
        EXPECT_EQ(kvplatform::event_waiter_count(automatic), 1);
        // Frees the second waiter. Without it the destructor at the end of this scope would wait
        // forever.
        SetEvent(automatic);
    }
    CloseHandle(manual);
    CloseHandle(automatic);
}

TEST(Win32Events, BadHandlesFail) {
    EXPECT_EQ(WaitForSingleObject(nullptr, 0), WAIT_FAILED);
    EXPECT_FALSE(SetEvent(nullptr));
    EXPECT_FALSE(PulseEvent(INVALID_HANDLE_VALUE));
    HANDLE e = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    CloseHandle(e);
    EXPECT_FALSE(SetEvent(e));
}

TEST(Win32Threads, ThreadHandleSignalsWhenTheThreadReturns) {
    HANDLE go = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    // A lambda converts to a thread function pointer only if it captures nothing, so it reaches
    // the event and the counter through statics. The amount travels through the parameter instead,
    // which tests that path too.
    static HANDLE s_go;
    static std::atomic<int> s_ran;
    static int s_amount = 5;
    s_go = go;
    // Statics keep their value when the test is repeated in one process, so the counter starts
    // from 0 here.
    s_ran = 0;
    DWORD id = 0;
    HANDLE t = CreateThread(nullptr, 0, [](LPVOID p) -> DWORD {
        WaitForSingleObject(s_go, INFINITE);
        s_ran += *static_cast<int*>(p);
        return 0;
    }, &s_amount, 0, &id);
    ASSERT_NE(t, nullptr);
    EXPECT_NE(id, 0u);
    // The thread cannot have returned yet, because it waits for go, which is set only on the next
    // line.
    EXPECT_EQ(WaitForSingleObject(t, 0), WAIT_TIMEOUT);
    SetEvent(go);
    EXPECT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(s_ran.load(), 5);
    CloseHandle(t);
    CloseHandle(go);
}

TEST(Win32Threads, CriticalSectionIsRecursiveAndExclusive) {
    CRITICAL_SECTION cs;
    InitializeCriticalSection(&cs);
    EnterCriticalSection(&cs);
    // The same thread enters twice without blocking, and each entry needs its own leave. One left
    // over would lock out the four threads below for good.
    EnterCriticalSection(&cs);
    LeaveCriticalSection(&cs);
    LeaveCriticalSection(&cs);

    long counter = 0;  // plain: only the lock keeps the increments whole
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&] {
            for (int k = 0; k < 20000; ++k) {
                EnterCriticalSection(&cs);
                ++counter;
                LeaveCriticalSection(&cs);
            }
        });
    for (std::thread& t : threads) t.join();
    // 4 threads times 20000 increments; an increment lost to a race would leave the sum short.
    EXPECT_EQ(counter, 80000);
    DeleteCriticalSection(&cs);
}

TEST(Win32Threads, ProcessorCountCanBeReplaced) {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    EXPECT_GE(info.dwNumberOfProcessors, 1u);
    EXPECT_GT(info.dwPageSize, 0u);
    int previous = kvplatform::set_processor_count(1);
    GetSystemInfo(&info);
    EXPECT_EQ(info.dwNumberOfProcessors, 1u);
    kvplatform::set_processor_count(previous);
}

// The processor number follows the thread: pinned to one processor, it is that one.
TEST(Win32Threads, CurrentProcessorIsTheOneTheThreadRunsOn) {
    cpu_set_t allowed;
    ASSERT_EQ(sched_getaffinity(0, sizeof(allowed), &allowed), 0);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        // Pinning to a processor outside the thread's original mask can fail, so only those in it
        // are tried.
        if (!CPU_ISSET(cpu, &allowed)) continue;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        // Process id 0 means the calling thread. The thread has moved by the time the call
        // returns, so the number can be checked at once.
        ASSERT_EQ(sched_setaffinity(0, sizeof(one), &one), 0);
        EXPECT_EQ(GetCurrentProcessorNumber(), static_cast<DWORD>(cpu));
    }
    // Gives the thread back its original mask; otherwise it would stay pinned to the last
    // processor tried.
    sched_setaffinity(0, sizeof(allowed), &allowed);
}
