// Timers on the program's main window and idle handlers on the program's idle step.
#include <QTest>
#include <QWidget>
#include <stdexcept>

#include "kv_devu_qt/toolkit/debug_log.h"
#include "kv_devu_qt/toolkit/host_tables.h"
#include "kv_devu_qt/toolkit/idle_handler.h"
#include "kv_devu_qt/toolkit/lcontrol_manager.h"
#include "kv_devu_qt/toolkit/ltimer.h"
#include "platform/test_hooks.h"
#include "platform/win32_qt.h"

namespace kvdevu_test {
namespace {

using namespace kvdevu;

// Tests change this while they run; the null value stands for a program that has no main window
// yet.
HWND g_main_window = nullptr;

// The program's window services with a main window the test chooses.
struct TimerTest : ::testing::Test {
    TimerTest() {
        // The lambda captures nothing and reads a global, so that it can serve as a plain function
        // pointer in the table.
        ui.get_main_window = [] { return g_main_window; };
        set_host_tables(nullptr, &ui);
        g_main_window = kvplatform::window_for_widget(&main);
    }
    ~TimerTest() override {
        // The tables point into this fixture, so they are withdrawn before `ui` goes. Timers local
        // to a test body are gone by then and could still reach the main window while stopping.
        set_host_tables(nullptr, nullptr);
        g_main_window = nullptr;
    }

    QWidget main;
    KvHostUiOps ui{};
    LTimerManager manager;
};

// A timer's id is its index in `manager.timers`. A freed slot is set to null and not erased, which
// keeps the ids of the other timers valid; the next new timer fills it, so the list stays at
// three.
TEST_F(TimerTest, ANewTimerTakesTheFirstFreeSlot) {
    auto t0 = make_timer(), t1 = make_timer(), t2 = make_timer();
    EXPECT_EQ(t1->id, 1);
    EXPECT_EQ(t2->id, 2);
    t1.reset();
    EXPECT_EQ(manager.timers[1], nullptr);
    auto t3 = make_timer();
    EXPECT_EQ(t3->id, 1);
    EXPECT_EQ(manager.timers.size(), 3u);
    EXPECT_FALSE(t3->running);
    EXPECT_EQ(t3->interval_ms, 200);
}

// Three ticks with nothing to call: slot 1 is empty, 7 is past the end of the list, and later slot
// 1 holds a timer without a callback. The single call counted comes from the last tick, whose id
// is cut to 0 and so reaches t0.
TEST_F(TimerTest, TicksForFreedSlotsEmptyCallbacksAndUnknownIdsDoNothing) {
    int calls = 0;
    auto t0 = make_timer(), t1 = make_timer();
    t0->callback = [&] { ++calls; };
    t1.reset();
    timer_proc(nullptr, WM_TIMER, 1, 0);
    timer_proc(nullptr, WM_TIMER, 7, 0);
    EXPECT_EQ(calls, 0);
    auto empty = make_timer();  // slot 1 again, no callback
    timer_proc(nullptr, WM_TIMER, 1, 0);
    timer_proc(nullptr, WM_TIMER, 0x100000000ull, 0);  // compared as 32 bits: id 0
    EXPECT_EQ(calls, 1);
}

// The one test where platform timers drive the callback. It waits for two ticks with a generous
// limit of 2 s, then checks that 40 ms, four intervals, pass in silence after `stop`.
TEST_F(TimerTest, TicksReachTheCallbackThroughTheEventLoopUntilStopped) {
    int calls = 0;
    auto t = make_timer();
    t->interval_ms = 10;
    t->callback = [&] { ++calls; };
    t->start();
    EXPECT_TRUE(t->running);
    EXPECT_TRUE(QTest::qWaitFor([&] { return calls >= 2; }, 2000));
    t->stop();
    EXPECT_FALSE(t->running);
    const int stopped_at = calls;
    QTest::qWait(40);
    EXPECT_EQ(calls, stopped_at);
}

TEST_F(TimerTest, DestroyingARunningTimerKillsItsPlatformTimer) {
    auto t = make_timer();
    t->interval_ms = 10;
    t->start();
    // The id is copied first because `t` is null after the reset. `KillTimer` then fails, which
    // shows that the destructor had already removed the platform timer.
    const UINT_PTR id = static_cast<UINT_PTR>(t->id);
    t.reset();
    EXPECT_FALSE(KillTimer(g_main_window, id));  // already gone
}

// Starting without a window must be harmless. The wait of 50 ms covers five intervals, enough for
// a timer that was wrongly created to show itself.
TEST_F(TimerTest, WithoutAMainWindowAStartedTimerNeverCallsBack) {
    g_main_window = nullptr;
    int calls = 0;
    auto t = make_timer();
    t->interval_ms = 10;
    t->callback = [&] { ++calls; };
    t->start();
    QTest::qWait(50);
    EXPECT_EQ(calls, 0);
}

// `timer_proc` is called by the platform, so an exception must not leave it. It is caught there,
// its text is written to the trace, and the timer stays registered: the second tick calls the
// callback again.
TEST_F(TimerTest, ACallbackThatThrowsLosesOnlyItsTick) {
    int calls = 0;
    auto t = make_timer();
    t->callback = [&] {
        if (++calls == 1) throw std::runtime_error("broken");
    };
    kvplatform::clear_trace_buffer();
    EXPECT_NO_THROW(timer_proc(g_main_window, WM_TIMER, static_cast<UINT_PTR>(t->id), 0));
    EXPECT_NE(kvplatform::trace_buffer().find("broken"), std::string::npos);
    timer_proc(g_main_window, WM_TIMER, static_cast<UINT_PTR>(t->id), 0);
    EXPECT_EQ(calls, 2);
}

TEST_F(TimerTest, ACallbackMayDestroyItsOwnTimer) {
    auto t = make_timer();
    // The callback holds a pointer to `t` and not a copy of it. A copy stored in the timer's own
    // callback would keep the timer alive for ever, and the reset would destroy nothing.
    std::shared_ptr<LTimer>* holder = &t;
    t->callback = [holder] { holder->reset(); };
    // The callback being run is itself a member of the timer it destroys, so `timer_proc` must not
    // depend on the timer once the call is made. The id is 0 because this is the first timer.
    timer_proc(g_main_window, WM_TIMER, 0, 0);
    EXPECT_EQ(t, nullptr);
    EXPECT_EQ(manager.timers[0], nullptr);
}

// The timer outlives the manager it was registered with, and its destructor must then leave the
// missing list alone. A timer made with no manager gets the id -1, which is no slot.
TEST(TimerManagerTest, WithoutAManagerTimersStayUnregistered) {
    std::shared_ptr<LTimer> t;
    {
        LTimerManager manager;
        t = make_timer();
        EXPECT_EQ(t->id, 0);
    }
    EXPECT_EQ(LTimerManager::instance(), nullptr);
    EXPECT_EQ(make_timer()->id, -1);
    timer_proc(nullptr, WM_TIMER, 0, 0);  // ignored
    t.reset();                            // only stops
}

// Logs its ticks; may act on other handlers during its tick.
class Handler : public IdleHandler {
public:
    // Registration with the manager is left to the base class; this class adds only the log, a
    // copy of the event and the action.
    Handler(std::vector<std::string>* log, std::string handler_name) : out(log), name(std::move(handler_name)) {}
    void on_idle(const LIdleEvent* e) override {
        out->push_back(name);
        // A copy, so that tests can look at the event after the tick is over.
        last = *e;
        // The action comes after the logging, so the handler's own name stands in the log even
        // when the action throws.
        if (action) action();
    }
    std::vector<std::string>* out;
    std::string name;
    LIdleEvent last;
    std::function<void()> action;
};

KvDevuIdleRecord idle_record(int64_t deadline = 0, int flag = 0) { return KvDevuIdleRecord{deadline, flag, 0}; }

// Handlers are locals of the test bodies, so they are destroyed, and leave the manager's list,
// before the manager goes.
struct IdleTest : ::testing::Test {
    LControlManager manager;
    std::vector<std::string> log;
};

// Handlers are called in the order they were made. The record's flag is a number and the event's a
// truth value, so 5 arrives as true; the kind 0 marks a tick.
TEST_F(IdleTest, HandlersRegisterForTheirLifeAndTickInOrder) {
    auto a = std::make_unique<Handler>(&log, "a");
    auto b = std::make_unique<Handler>(&log, "b");
    EXPECT_EQ(manager.idle_handlers.size(), 2u);
    idle_tick(idle_record(1234, 5));
    EXPECT_EQ(log, std::vector<std::string>({"a", "b"}));
    EXPECT_EQ(b->last.deadline_ms, 1234);
    EXPECT_TRUE(b->last.flag);
    EXPECT_EQ(b->last.kind, 0);
    a.reset();
    log.clear();
    idle_tick(idle_record());
    EXPECT_EQ(log, std::vector<std::string>({"b"}));
}

// The handler list changes while it is being walked: c goes before its turn and a new handler
// arrives. Neither may be called in this pass, and an address alone cannot tell them apart, since
// the new handler may sit where c was.
TEST_F(IdleTest, AHandlerDestroyedEarlierInTheTickIsNotCalled) {
    auto a = std::make_unique<Handler>(&log, "a");
    auto c = std::make_unique<Handler>(&log, "c");
    std::unique_ptr<Handler> late;
    a->action = [&] {
        c.reset();
        late = std::make_unique<Handler>(&log, "late");  // may even take c's address
    };
    idle_tick(idle_record());
    EXPECT_EQ(log, std::vector<std::string>({"a"}));
    a->action = nullptr;
    log.clear();
    idle_tick(idle_record());
    EXPECT_EQ(log, std::vector<std::string>({"a", "late"}));  // registered during a tick: the next one
    // The record of removed handlers serves one tick and must not grow from tick to tick.
    EXPECT_TRUE(manager.removed_during_tick.empty());
}

// The exception stops the pass after a, so b is skipped once. The next tick starts again from the
// first handler, which gives a, a, b.
TEST_F(IdleTest, AHandlerThatThrowsEndsThePassAndTheRestRunNextTime) {
    auto a = std::make_unique<Handler>(&log, "a");
    auto b = std::make_unique<Handler>(&log, "b");
    bool fail = true;
    a->action = [&] {
        if (fail) throw std::runtime_error("idle failed");
    };
    EXPECT_NO_THROW(idle_tick(idle_record()));
    EXPECT_EQ(log, std::vector<std::string>({"a"}));
    fail = false;
    idle_tick(idle_record());
    EXPECT_EQ(log, std::vector<std::string>({"a", "a", "b"}));
    // The depth must come back to 0 even when a handler throws, or the manager would go on
    // behaving as if a tick were running.
    EXPECT_EQ(manager.tick_depth, 0);
}

TEST_F(IdleTest, DispatchIgnoresKindsOtherThanTheTick) {
    Handler h(&log, "h");
    LIdleEvent e;
    e.kind = 1;
    h.dispatch(&e);
    EXPECT_TRUE(log.empty());
    e.kind = 0;
    h.dispatch(&e);
    EXPECT_EQ(log.size(), 1u);
}

// With no fixture there is no manager: the handler has nowhere to register, and the tick finds
// nobody to call.
TEST(IdleWithoutManagerTest, HandlersAndTicksDoNothing) {
    std::vector<std::string> log;
    Handler h(&log, "h");
    idle_tick(idle_record());
    EXPECT_TRUE(log.empty());
}

// The line end is written even for an empty text, and the buffer collects both calls.
TEST(DebugLogTest, WritesTheTextAndALineEnd) {
    kvplatform::clear_trace_buffer();
    debug_log("");
    EXPECT_EQ(kvplatform::trace_buffer(), "\n");
    debug_log("two words");
    EXPECT_EQ(kvplatform::trace_buffer(), "\ntwo words\n");
}

}  // namespace
}  // namespace kvdevu_test
