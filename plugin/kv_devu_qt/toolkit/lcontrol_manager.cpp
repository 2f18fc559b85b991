/*
 * Turns mouse, wheel and key records into calls on controls, starting from the root control of the
 * record's binding. A left press fills left_captured; if a control then calls begin_drag, the
 * value in drag_payload switches on_mouse_move and on_left_up over to the drop search. Mouse and
 * drag events carry positions in the receiving control's space, while wheel events keep window
 * coordinates. Receiving controls other than the root are held in local shared pointers during the
 * calls, since a handler may change the manager's fields.
 */
#include "kv_devu_qt/toolkit/lcontrol_manager.h"

#include "kv_devu_qt/toolkit/lroot_control.h"

namespace kvdevu {

namespace {

LControlManager* g_manager = nullptr;

LDragEvent drag_event_for(LControl* c, const std::shared_ptr<LControl>& source, const std::any& payload, float x,
                          float y) {
    const LPoint p = c->position_in_root();
    return {source, payload, x - p.x, y - p.y};
}

}  // namespace

LControlManager::LControlManager() { g_manager = this; }

LControlManager::~LControlManager() {
    idle_handlers.clear();
    // A manager built later has replaced the pointer, and it must survive the end of this one.
    if (g_manager == this) g_manager = nullptr;
}

LControlManager* LControlManager::instance() { return g_manager; }

// Button flags are copied as they stand, and press and release update theirs first, so a down
// event shows its button held and an up event shows it released. A captured control at x 100 with
// the pointer at 90 gets -10.
LMouseEvent LControlManager::event_for(LControl* c, const KvpMouseRecord* rec) const {
    const LPoint p = c->position_in_root();
    return {rec->x - p.x, rec->y - p.y, left_down, middle_down, right_down};
}

void LControlManager::press(const KvpMouseRecord* rec, bool* flag, std::shared_ptr<LControl>* capture,
                            void (LControl::*handler)(LMouseEvent*)) {
    *flag = true;
    // The flag stays set even if the press reaches no control, as it follows the button and not
    // the capture.
    LRootControl* root = root_of(rec->binding);
    if (!root) return;
    std::shared_ptr<LControl> hit = root->hit_test(rec->x, rec->y);
    // A disabled control swallows the press: neither its parent nor a control beneath it is tried.
    if (!hit || !hit->input_enabled) return;
    *capture = hit;
    LMouseEvent e = event_for(hit.get(), rec);
    (hit.get()->*handler)(&e);
}

void LControlManager::release(const KvpMouseRecord* rec, bool* flag, std::shared_ptr<LControl>* capture,
                              void (LControl::*handler)(LMouseEvent*)) {
    *flag = false;
    // The capture is emptied before the handler runs, and the local pointer keeps the control
    // alive meanwhile.
    std::shared_ptr<LControl> c = std::move(*capture);
    capture->reset();
    if (!c) return;
    LMouseEvent e = event_for(c.get(), rec);
    (c.get()->*handler)(&e);
}

void LControlManager::on_left_down(const KvpMouseRecord* rec) {
    press(rec, &left_down, &left_captured, &LControl::on_left_down);
}

void LControlManager::on_right_down(const KvpMouseRecord* rec) {
    press(rec, &right_down, &right_captured, &LControl::on_right_down);
}

void LControlManager::on_middle_down(const KvpMouseRecord* rec) {
    press(rec, &middle_down, &middle_captured, &LControl::on_middle_down);
}

void LControlManager::on_right_up(const KvpMouseRecord* rec) {
    release(rec, &right_down, &right_captured, &LControl::on_right_up);
}

void LControlManager::on_middle_up(const KvpMouseRecord* rec) {
    release(rec, &middle_down, &middle_captured, &LControl::on_middle_up);
}

void LControlManager::on_left_up(const KvpMouseRecord* rec) {
    left_down = false;
    if (!drag_payload.has_value()) {
        release(rec, &left_down, &left_captured, &LControl::on_left_up);
        return;
    }
    // The drag ends with this release, also when the drop fails.
    const std::any payload = std::move(drag_payload);
    // A moved-from std::any may still hold a value, so the reset is what ends the drag. It comes
    // before on_drop, so a drag begun by that handler is kept.
    drag_payload.reset();
    // The captured control gets no on_left_up when its press ended as a drag.
    left_captured.reset();
    LRootControl* root = root_of(rec->binding);
    std::shared_ptr<LControl> t = root ? root->drop_target_at(drag_source, payload, rec->x, rec->y) : nullptr;
    if (!t) return;
    LDragEvent e = drag_event_for(t.get(), drag_source, payload, rec->x, rec->y);
    t->on_drop(&e);
}

void LControlManager::on_mouse_move(const KvpMouseRecord* rec) {
    LRootControl* root = root_of(rec->binding);
    if (drag_payload.has_value()) {
        std::shared_ptr<LControl> t = root ? root->drop_target_at(drag_source, drag_payload, rec->x, rec->y) : nullptr;
        if (t != drop_target) {
            // The old target hears the leave before drop_target changes, the new one its enter
            // afterwards; on_drag_over follows within the same move.
            if (std::shared_ptr<LControl> old = drop_target) {
                LDragEvent e = drag_event_for(old.get(), drag_source, drag_payload, rec->x, rec->y);
                old->on_drag_leave(&e);
            }
            drop_target = t;
            if (t) {
                LDragEvent e = drag_event_for(t.get(), drag_source, drag_payload, rec->x, rec->y);
                t->on_drag_enter(&e);
            }
        }
        if (std::shared_ptr<LControl> target = drop_target) {
            LDragEvent e = drag_event_for(target.get(), drag_source, drag_payload, rec->x, rec->y);
            target->on_drag_over(&e);
        }
        return;
    }
    // Hover stays unchanged while the capture lasts and is updated by the first move after it.
    if (std::shared_ptr<LControl> captured = left_captured) {
        LMouseEvent e = event_for(captured.get(), rec);
        captured->on_mouse_move(&e);
        return;
    }
    std::shared_ptr<LControl> hit = root ? root->hit_test(rec->x, rec->y) : nullptr;
    set_hover(hit);
    if (!hit) return;
    LMouseEvent e = event_for(hit.get(), rec);
    hit->on_mouse_move(&e);
}

void LControlManager::on_wheel(const KvpWheelRecord* rec) {
    LRootControl* root = root_of(rec->binding);
    if (!root) return;
    std::shared_ptr<LControl> c = root->hit_test(rec->x, rec->y);
    // The root is refused as a starting point, yet the climb below can still end at it.
    if (!c || c.get() == root) return;
    LWheelEvent e{rec->x, rec->y, rec->delta, false};
    for (std::shared_ptr<LControl> cur = c; cur;) {
        if (cur->input_enabled) {
            e.handled = false;
            cur->on_wheel(&e);
            if (e.handled) return;
        }
        // weak_from_this yields null instead of throwing when the parent has no shared owner,
        // which ends the climb.
        cur = cur->parent ? cur->parent->weak_from_this().lock() : nullptr;
    }
}

void LControlManager::set_hover(std::shared_ptr<LControl> c) {
    if (c == hover) return;
    const std::shared_ptr<LControl> old = hover;
    // During this call is_hovered still answers true for the old control.
    if (old) old->on_mouse_leave();
    hover = c;
    if (c) c->on_mouse_enter();
}

// An empty payload starts no drag, since the move and release code goes by has_value.
void LControlManager::begin_drag(std::shared_ptr<LControl> source, std::any payload) {
    drag_source = std::move(source);
    drag_payload = std::move(payload);
}

bool LControlManager::is_hovered(const LControl* c) {
    LControlManager* m = instance();
    return m && m->hover.get() == c;
}

// A null record is ignored, and neither hover nor captures affect where a key goes.
void deliver_key(const KvpKeyRecord* rec, bool down) {
    LRootControl* root = rec ? root_of(rec->binding) : nullptr;
    if (!root) return;
    LKeyEvent e{rec->native_virtual_key, 0, false};
    if (down) {
        root->on_key_down(&e);
    } else {
        root->on_key_up(&e);
    }
}

}  // namespace kvdevu
