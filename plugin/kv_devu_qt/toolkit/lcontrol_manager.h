#pragma once
// Input routing for every window of the plug-in: button captures, the hovered control, drag
// and drop between controls, and the wheel bubbling towards the root. It also keeps the list of
// idle handlers. Window coordinates are the root control's own. The manager holds its controls
// strongly, so a captured, hovered or target control lives until the manager lets it go.
//
// Input into a plug-in window. The program forwards each event through the window's binding; the
// control manager hit-tests the window's root (window coordinates are the root's), captures the
// input-enabled control under a press for that button until its release, sends moves to the left
// capture or else to the hovered control (enter and leave on change), runs a drag that a control
// begins from its captured moves (drop targets found by accepts_drop; the release drops and ends
// it), and lets the wheel climb from the control under the pointer until one sets handled. Keys go
// to the root only.
#include <any>
#include <memory>
#include <vector>

#include "kv_devu_qt/toolkit/lcontrol.h"
#include "plugin_api/kv_devu_api.h"

namespace kvdevu {

class IdleHandler;

class LControlManager {
public:
    LControlManager();
    virtual ~LControlManager();
    LControlManager(const LControlManager&) = delete;
    LControlManager& operator=(const LControlManager&) = delete;

    // The one manager while it exists, else null.
    static LControlManager* instance();

    // A press captures the input-enabled control under the pointer; the release goes to the
    // capture wherever the pointer is. A left release during a drag drops instead.
    void on_left_down(const KvpMouseRecord* rec);
    void on_left_up(const KvpMouseRecord* rec);
    void on_right_down(const KvpMouseRecord* rec);
    void on_right_up(const KvpMouseRecord* rec);
    void on_middle_down(const KvpMouseRecord* rec);
    void on_middle_up(const KvpMouseRecord* rec);
    // Drop targets while a drag runs, else the left capture, else the hovered control.
    void on_mouse_move(const KvpMouseRecord* rec);
    // From the control under the pointer (not the root) up through its parents until one takes it.
    void on_wheel(const KvpWheelRecord* rec);
    void on_mouse_enter() {}
    void on_mouse_leave() { set_hover(nullptr); }

    void set_hover(std::shared_ptr<LControl> c);
    // Starts a drag; nothing else happens until the next move.
    void begin_drag(std::shared_ptr<LControl> source, std::any payload);
    // False without a manager.
    static bool is_hovered(const LControl* c);

    bool left_down = false;
    bool middle_down = false;
    bool right_down = false;
    std::shared_ptr<LControl> hover;
    std::shared_ptr<LControl> drag_source;
    std::any drag_payload;  // a drag runs while it holds a value
    std::shared_ptr<LControl> drop_target;
    std::shared_ptr<LControl> left_captured;
    std::shared_ptr<LControl> right_captured;
    std::shared_ptr<LControl> middle_captured;
    std::vector<IdleHandler*> idle_handlers;  // not owning

    // Handlers unregistered while an idle tick runs (so that the tick skips them).
    std::vector<const IdleHandler*> removed_during_tick;
    int tick_depth = 0;

private:
    void press(const KvpMouseRecord* rec, bool* flag, std::shared_ptr<LControl>* capture,
               void (LControl::*handler)(LMouseEvent*));
    void release(const KvpMouseRecord* rec, bool* flag, std::shared_ptr<LControl>* capture,
                 void (LControl::*handler)(LMouseEvent*));
    LMouseEvent event_for(LControl* c, const KvpMouseRecord* rec) const;
};

// Keys go to the window's root only (nothing when the window has no root control).
void deliver_key(const KvpKeyRecord* rec, bool down);

}  // namespace kvdevu
