#pragma once
// What takes part in the application's idle step and its 400 ms tick: idle handlers, timed
// user-interface objects, and queued application messages.
#include <cstdint>

namespace paint {

// An object that wants idle time. The step serves handlers registered with priority 3.
class c_idle_handler {
public:
    virtual ~c_idle_handler() = default;
    // budget: the step's counter in ms; done: cleared by a handler that stops with work left.
    virtual void on_idle(int32_t budget, uint8_t* done) { (void)budget, (void)done; }

    int32_t priority = 0;
};

// An idle handler that registers itself with priority 3 for its whole life.
class c_idle_handler_low : public c_idle_handler {
public:
    c_idle_handler_low();
    ~c_idle_handler_low() override;
    c_idle_handler_low(const c_idle_handler_low&) = delete;
    c_idle_handler_low& operator=(const c_idle_handler_low&) = delete;
};

// An object ticked by the main window's 400 ms timer. It registers itself only when the
// application object is complete; one made earlier is never ticked.
class c_timer_ui {
public:
    c_timer_ui();
    virtual ~c_timer_ui();
    c_timer_ui(const c_timer_ui&) = delete;
    c_timer_ui& operator=(const c_timer_ui&) = delete;

    virtual void reserved() {}
    // index: the object's place in the list.
    virtual void on_ui_tick(int index) { (void)index; }
};

// Deferred work for the next idle step; the queue owns the message until it has run.
class c_app_message {
public:
    virtual ~c_app_message() = default;
    virtual void execute() {}
};

}  // namespace paint
