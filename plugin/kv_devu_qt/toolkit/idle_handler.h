#pragma once
// Idle time for controls and panels: the program's idle step calls the library, which hands one
// idle event to every registered handler in order.
#include <cstdint>

#include "plugin_api/kv_devu_api.h"

namespace kvdevu {

struct LIdleEvent {
    int kind = 0;  // 0 = idle tick
    int64_t deadline_ms = 0;
    bool flag = false;
};

class IIdleHandler {
public:
    virtual ~IIdleHandler() = default;
    // Kind 0 calls on_idle; other kinds are ignored.
    virtual void dispatch(const LIdleEvent* e);
    virtual void on_idle(const LIdleEvent*) {}
};

// Registers itself with the control manager for its whole life (when a manager exists).
class IdleHandler : public IIdleHandler {
public:
    IdleHandler();
    ~IdleHandler() override;
    IdleHandler(const IdleHandler&) = delete;
    IdleHandler& operator=(const IdleHandler&) = delete;
};

// One idle tick: every handler registered when it began, in list order. A handler unregistered
// during the tick is not called after that; one registered during it waits for the next tick.
// An exception from a handler ends the tick (the rest wait for the next) and is swallowed.
void idle_tick(const KvDevuIdleRecord& record);

}  // namespace kvdevu
