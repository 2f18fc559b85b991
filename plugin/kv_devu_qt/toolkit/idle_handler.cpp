/*
 * Hands one idle event to the registered handlers at each tick. Handlers join the manager's list
 * when constructed and leave it when destroyed, while idle_tick walks a copy, so the list may
 * change under it. The copy can then hold dead pointers, which is why destroyed handlers are noted
 * in removed_during_tick and checked before each dispatch.
 */
#include "kv_devu_qt/toolkit/idle_handler.h"

#include <algorithm>
#include <vector>

#include "kv_devu_qt/toolkit/lcontrol_manager.h"

namespace kvdevu {

namespace {

struct tick_scope {
    LControlManager* m;
    explicit tick_scope(LControlManager* manager) : m(manager) { ++m->tick_depth; }
    ~tick_scope() {
        // Ticks can nest, and an outer one may still have removed handlers in its copy, so the
        // notes are cleared only when the outermost ends.
        if (--m->tick_depth == 0) m->removed_during_tick.clear();
    }
};

// Compares addresses only, since h may already be destroyed.
bool removed(const LControlManager* m, const IdleHandler* h) {
    const std::vector<const IdleHandler*>& list = m->removed_during_tick;
    return !list.empty() && std::find(list.begin(), list.end(), h) != list.end();
}

}  // namespace

void IIdleHandler::dispatch(const LIdleEvent* e) {
    if (e->kind == 0) on_idle(e);
}

IdleHandler::IdleHandler() {
    if (LControlManager* m = LControlManager::instance()) m->idle_handlers.push_back(this);
}

IdleHandler::~IdleHandler() {
    LControlManager* m = LControlManager::instance();
    if (!m) return;
    std::vector<IdleHandler*>& list = m->idle_handlers;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    if (m->tick_depth > 0) m->removed_during_tick.push_back(this);
}

void idle_tick(const KvDevuIdleRecord& record) {
    LControlManager* m = LControlManager::instance();
    if (!m) return;
    const LIdleEvent e{0, record.deadline_ms, record.flag != 0};
    tick_scope scope(m);
    const std::vector<IdleHandler*> handlers = m->idle_handlers;
    try {
        for (IdleHandler* h : handlers) {
            if (!removed(m, h)) h->dispatch(&e);
        }
    } catch (...) {
        // The rest of the handlers get their turn at the next tick.
    }
}

}  // namespace kvdevu
