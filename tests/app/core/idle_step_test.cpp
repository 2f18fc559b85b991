// The idle step under a test clock: its budgets, the idle handlers' window, the messages, and
// what runs while a modal form or a stroke holds the step.
#include <gtest/gtest.h>

#include <QTimer>
#include <QWidget>
#include <memory>
#include <string>

#include "app/base/idle_handler.h"
#include "app/core/native_hosts.h"
#include "core/vcvcl/twinhost.h"
#include "app/forms/transform/transform_dialog.h"
#include "paint/filter/filter.h"
#include "app/window/main_window.h"
#include "app/window/window_manager.h"
#include "core/vcvcl/tapplication.h"
#include "paint/canvas/canvas_view.h"
#include "app/app_fixture.h"
#include "common/fake_clock.h"
#include "paint/picture/pic.h"
#include "paint/tools/tool_data.h"
#include "paint/view/view_devices.h"
#include "platform/test_hooks.h"

namespace {

using namespace paint;

// Drives the application's idle step by hand and checks who gets a turn, with what budget and in
// what order. The fixture starts an application and swaps the time source for a clock that moves
// when a test or probe adds to it; step() then runs one idle step and returns the flag the step
// writes. Probes, timed objects and messages record their calls, and the tests compare those
// records. Strokes, modal forms, previews and commands are imitated by setting fields directly,
// and must be cleared again before the objects they point to go away.
class IdleStepTest : public testing::Test {
protected:
    IdleStepTest()
    {
        fixture.start();
        previous_clock_ = kvplatform::set_time_source(fake_clock);
        // A known start makes deadlines easy to follow: with a budget of 60 the step's deadline is
        // 1060.
        fake_clock_now = 1000;
        fake_clock_step = 0;
    }
    ~IdleStepTest() override
    {
        // The destructor body runs before the fixture member is destroyed, so whatever the fixture
        // still tears down reads the restored clock.
        kvplatform::set_time_source(previous_clock_);
        // The flag is global; a test that stops early at a failed assertion would otherwise hand
        // it to the next test.
        gamepad_view_moved = false;
    }

    uint8_t step()
    {
        // Starts at 1 so that a 0 coming back can only have been written by the step.
        uint8_t done = 1;
        fixture.app->on_idle(&done);
        return done;
    }

    AppFixture fixture;

private:
    kvplatform::time_source previous_clock_;
};

// Remembers the budget it is given, and spends its cost on the clock.
class BudgetProbe : public c_idle_handler_low {
public:
    // Constructing a probe is enough to enter it in the application's idle handlers, so the tests
    // never add one explicitly. It needs a running application.
    explicit BudgetProbe(DWORD cost = 0) : cost(cost) {}
    void on_idle(int32_t budget, uint8_t*) override
    {
        // The budget is noted before the cost moves the clock, so the cost shows up only in what
        // the step does afterwards.
        budgets.push_back(budget);
        fake_clock_now += cost;
    }
    DWORD cost;
    std::vector<int32_t> budgets;
};

// Logs its depth and queues a successor until depth 2. Started at 0 it leaves 0, 1, 2 in the log;
// started at 2 it leaves one entry and queues nothing. The application and the log are held by
// reference and must outlive the message.
class QueueingMessage : public c_app_message {
public:
    QueueingMessage(c_app0& app, std::vector<int>& log, int depth) : app(app), log(log), depth(depth) {}
    void execute() override
    {
        log.push_back(depth);
        if (depth < 2)
            app.add_app_message(new QueueingMessage(app, log, depth + 1));
    }
    c_app0& app;
    std::vector<int>& log;
    int depth;
};

TEST_F(IdleStepTest, Budgets)
{
    BudgetProbe probe;
    step();
    // The tool is changed between steps, so each step has to work out its budget afresh.
    get_tool_data()->set_tool(4);
    step();
    gamepad_view_moved = true;
    step();
    get_tool_data()->set_tool(2);
    step();
    gamepad_view_moved = false;
    // A filter preview takes 40 ms and leaves 20 more, also with the move tool.
    Pic* pic = fixture.app->new_picture(20, 20, 72, "");
    Filter filter(pic->current_layer());
    fixture.app->filter_preview = &filter;
    get_tool_data()->set_tool(4);
    step();
    // The filter is a local object; the pointer to it is cleared before it goes out of scope.
    fixture.app->filter_preview = nullptr;
    // In step order: 60 for the starting tool, 320 for tool 4, 306 for tool 4 with the gamepad
    // flag, 16 for tool 2 with the flag, and 60 for the preview although tool 4 is set again. The
    // probe costs nothing, so no elapsed time is taken off these values.
    EXPECT_EQ(probe.budgets, (std::vector<int32_t>{60, 320, 306, 16, 60}));
}

TEST_F(IdleStepTest, IdleHandlersShareTenMilliseconds)
{
    std::vector<std::unique_ptr<BudgetProbe>> probes;
    for (int i = 0; i < 20; ++i)
        probes.push_back(std::make_unique<BudgetProbe>(1));
    // Twenty handlers at 1 ms each need 20 ms, twice the window, so the step has to report
    // unfinished work.
    EXPECT_EQ(step(), 0);
    int ran = 0;
    for (const auto& probe : probes)
        ran += int(probe->budgets.size());
    // Ten turns use up the window exactly; an eleventh is allowed because the limit may be tested
    // before or after the clock reaches it.
    EXPECT_GE(ran, 10);
    EXPECT_LE(ran, 11);
    // The first handler gets one turn and not a second in the same step, while the last one has to
    // wait.
    EXPECT_EQ(probes[0]->budgets.size(), 1u);
    EXPECT_TRUE(probes[19]->budgets.empty());
    probes.clear();
    // Destroying a handler takes it out of the application's list, so no dangling pointer stays
    // for the next step.
    EXPECT_TRUE(fixture.app->idle_handlers.empty());
}

TEST_F(IdleStepTest, AMessageQueuedByAMessageRunsInTheSameStep)
{
    std::vector<int> log;
    fixture.app->add_app_message(new QueueingMessage(*fixture.app, log, 0));
    step();
    EXPECT_EQ(log, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(fixture.app->app_messages.empty());
}

TEST_F(IdleStepTest, AModalFormTakesTheStepAfterTheMessages)
{
    BudgetProbe probe;
    TModalForm form(fixture.app->new_picture(20, 20, 72, ""));
    std::vector<int> log;
    // The pointer is set without showing the form, which is enough for the step to treat it as
    // modal.
    fixture.app->modal_form = &form;
    // Depth 2 queues no successor, so exactly one log entry is expected.
    fixture.app->add_app_message(new QueueingMessage(*fixture.app, log, 2));
    step();
    fixture.app->modal_form = nullptr;
    EXPECT_EQ(log, std::vector<int>{2});
    EXPECT_TRUE(probe.budgets.empty());
}

TEST_F(IdleStepTest, DuringAStrokeOnlyMessagesRunAndNothingIsDeleted)
{
    BudgetProbe probe;
    Pic* pic = fixture.app->new_picture(20, 20, 72, "");
    fixture.app->open_view(pic, 0);
    // Making the picture opened one view and open_view a second. Closing one leaves the picture
    // open and puts a single view on the closed list.
    fixture.app->close_view(fixture.app->open_views[0]);
    std::vector<int> log;
    fixture.app->add_app_message(new QueueingMessage(*fixture.app, log, 2));
    pic->paint_kind = 2;
    // These two fields imitate a running stroke; the picture's own address merely serves as a
    // context that is not null.
    pic->stroke_context = pic;
    step();
    pic->paint_kind = 0;
    pic->stroke_context = nullptr;
    EXPECT_EQ(log, std::vector<int>{2});
    EXPECT_TRUE(probe.budgets.empty());
    EXPECT_EQ(fixture.app->closed_views.size(), 1);
    // With the stroke over, the next step catches up: it deletes the closed view and gives the
    // probe its first turn.
    step();
    EXPECT_TRUE(fixture.app->closed_views.empty());
    EXPECT_EQ(probe.budgets.size(), 1u);
}

TEST_F(IdleStepTest, ClosedViewsWaitWhileACommandRuns)
{
    Pic* pic = fixture.app->new_picture(20, 20, 72, "");
    fixture.app->open_view(pic, 0);
    fixture.app->close_view(fixture.app->open_views[0]);
    // A command still running may hold a pointer to the closed view, so deletion waits until the
    // depth is back at 0.
    fixture.app->command_depth = 1;
    step();
    EXPECT_EQ(fixture.app->closed_views.size(), 1);
    fixture.app->command_depth = 0;
    step();
    EXPECT_TRUE(fixture.app->closed_views.empty());
}

TEST_F(IdleStepTest, TheOutlineAdvancesOnlyWhileTheProgramIsActive)
{
    // toolkit_application() is used below for its active flag, so the global object has to exist
    // first.
    TApplication::create_global(GetModuleHandleA(nullptr));
    Pic* pic = fixture.app->new_picture(64, 64, 72, "");
    ASSERT_NE(get_current_canvas_view(), nullptr);
    pic->has_selection = 1;
    CanvasView* view = get_current_canvas_view();
    view->outline_row = 0;
    toolkit_application()->active = false;
    step();
    EXPECT_EQ(view->outline_row, 0) << "another application is active";
    toolkit_application()->active = true;
    step();
    EXPECT_GT(view->outline_row, 0);
    TApplication::destroy_global();
}

// A layer-view or navigator window that notes its turn in the step (with the current view's
// outline row then) instead of drawing, and may spend the step's counter or its clock.
template <class Control>
class HostProbe : public Control {
public:
    // The host ties the control to the plain top widget and gives it the window that the test
    // below asserts before stepping.
    HostProbe(std::vector<std::string>& log, std::string name) : log(log), name(std::move(name))
    {
        top.resize(100, 100);
        host = std::make_unique<TWinHost>(this, &top);
        host->resize(100, 100);
        top.show();
    }
    // The host goes first, while the control and the top widget it connects both still exist.
    ~HostProbe() override { host.reset(); }
    void on_idle(int* budget, bool*) override
    {
        const CanvasView* view = get_current_canvas_view();
        // The row is read at the moment of the call; a 0 here and a larger value after the step
        // prove that the outline advanced later. Without a current view the entry says -1.
        log.push_back(name + " row " + std::to_string(view ? view->outline_row : -1));
        *budget -= spend_budget;
        fake_clock_now += spend_clock;
    }
    std::vector<std::string>& log;
    std::string name;
    int spend_budget = 0;
    DWORD spend_clock = 0;
    QWidget top;
    std::unique_ptr<TWinHost> host;
};

// After the views: the layer views until the step's deadline, whatever the counter holds; the
// navigators while the counter is left; the selection outline's band last.
TEST_F(IdleStepTest, LayerViewsRunToTheDeadlineNavigatorsOnTheBudgetAndTheOutlineAfterThem)
{
    TApplication::create_global(GetModuleHandleA(nullptr));
    Pic* pic = fixture.app->new_picture(64, 64, 72, "");
    pic->has_selection = 1;
    CanvasView* view = get_current_canvas_view();
    ASSERT_NE(view, nullptr);
    std::vector<std::string> log;
    {
        // The inner block destroys the probes and their hosts before the global application object
        // goes.
        HostProbe<TLayerViewCtrl> first(log, "layer view 1"), second(log, "layer view 2");
        HostProbe<TNaviCtrl> navigator(log, "navigator");
        ASSERT_TRUE(first.window && second.window && navigator.window);

        // The counter spent while the clock stands: the layer views still run, the navigator not.
        first.spend_budget = 1000;
        view->outline_row = 0;
        step();
        EXPECT_EQ(log, (std::vector<std::string>{"layer view 1 row 0", "layer view 2 row 0"}));
        EXPECT_GT(view->outline_row, 0) << "the outline's band once they are done";

        // The clock past the deadline with the counter left: the navigator runs, the layer view not.
        log.clear();
        first.spend_budget = 0;
        // From a step starting at 1000 with a budget of 60, this moves the clock to 1061, past the
        // deadline at 1060, while the counter stays untouched.
        first.spend_clock = 61;
        view->outline_row = 0;
        step();
        EXPECT_EQ(log, (std::vector<std::string>{"layer view 1 row 0", "navigator row 0"}));
        EXPECT_GT(view->outline_row, 0);
    }
    TApplication::destroy_global();
}

TEST_F(IdleStepTest, TimedObjectsRegisterOnlyWithACompleteApplication)
{
    class Ticked : public c_timer_ui {
    public:
        void on_ui_tick(int index) override { ticks.push_back(index); }
        std::vector<int> ticks;
    };
    Ticked first, second;
    fixture.app->tick_timed_ui();
    // The index is the object's place in registration order counted from zero, so the second
    // object gets 1.
    EXPECT_EQ(second.ticks, std::vector<int>{1});
    // All three objects are destroyed after the application has stopped, and the last is even
    // constructed without one.
    fixture.stop();
    Ticked orphan;
    EXPECT_EQ(get_complete_app(), nullptr);
}

}  // namespace

namespace {

using namespace paint;

// Throws a string literal, which the timer's handler has to catch as const char* and write to the
// trace.
class ThrowingHandler : public c_idle_handler_low {
public:
    void on_idle(int32_t, uint8_t*) override { throw "error"; }
};

TEST_F(IdleStepTest, TheMainWindowsTimersRunTheStepAndTheTimedObjects)
{
    TKovralForm* form = fixture.app->ui_mgr->new_main_form(-1);
    EXPECT_EQ(form->idle_timer->interval(), 16);
    EXPECT_EQ(form->ui_timer->interval(), 400);
    EXPECT_EQ(form->geometry(), QRect(50, 50, 700, 500));
    {
        ThrowingHandler failing;
        // Emptied first, so that the text found below comes from this tick.
        kvplatform::clear_trace_buffer();
        // The slots are called directly; no event loop runs, so the timers never fire by
        // themselves here.
        form->timeout();
        EXPECT_NE(kvplatform::trace_buffer().find("timeout error\n"), std::string::npos);
    }
    EXPECT_EQ(form->idle_timer->interval(), 16) << "a failed tick ends before the interval";
    form->timeout();
    // The throwing handler left with its block, so this tick completes and slows the timer to 100
    // ms; the gamepad flag then brings it back to 16.
    EXPECT_EQ(form->idle_timer->interval(), 100);
    gamepad_view_moved = true;
    form->timeout();
    EXPECT_EQ(form->idle_timer->interval(), 16);
    gamepad_view_moved = false;

    class Ticked : public c_timer_ui {
    public:
        void on_ui_tick(int) override { ++ticks; }
        int ticks = 0;
    } ticked;
    Pic* pic = fixture.app->new_picture(16, 16, 72, "");
    pic->paint_kind = 2;
    pic->stroke_context = pic;
    form->timeout2();
    EXPECT_EQ(ticked.ticks, 0) << "no tick during a stroke";
    pic->paint_kind = 0;
    pic->stroke_context = nullptr;
    form->timeout2();
    EXPECT_EQ(ticked.ticks, 1);
}

}  // namespace
