/*
 * Joins the program's plain function pointers to the C++ controls. write_entry_points fills the
 * library-wide table and bind_window_callbacks fills one window's record; create_root then makes
 * the root that the paint, resize and closing callbacks find again through that record.
 * Notifications fan out to the listeners, mouse events go to the control manager, and drawing
 * works on the root itself. Work that may raise runs inside guarded, so a failure ends that one
 * call; what was done before it stays done.
 */
#include "kv_devu_qt/panels/kv_devu_bridge.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "kv_devu_qt/panels/host_calls.h"
#include "kv_devu_qt/panels/kv1_listener.h"
#include "kv_devu_qt/panels/kv_plugin.h"
#include "kv_devu_qt/toolkit/d2d_hwnd_graphics.h"
#include "kv_devu_qt/toolkit/host_tables.h"
#include "kv_devu_qt/toolkit/idle_handler.h"
#include "kv_devu_qt/toolkit/lgraphics.h"

namespace kvdevu {

namespace {

// Runs f, swallowing whatever it raises.
template <class F>
void guarded(F f) {
    // C++ exceptions must not unwind into a caller that knows only plain function pointers.
    // Nothing is logged or returned, so a failure shows only as missing effect.
    try {
        f();
    } catch (...) {
    }
}

template <class F>
void broadcast_guarded(F f) {
    // One guard surrounds the whole loop, not each listener: if the second of five raises, the
    // remaining three miss this notification.
    guarded([&f] { broadcast(f); });
}

// At most 511 bytes and a zero into a 512-byte field.
void copy_field(char (&field)[512], const std::string& text) {
    // sizeof field - 1 is 511, so a 600-byte text keeps its first 511 bytes with the zero at
    // field[511]. A 5-byte text puts the zero at field[5] and leaves the bytes behind it as they
    // were.
    const size_t n = std::min(text.size(), sizeof field - 1);
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
}

// ---- Entry points ---------------------------------------------------------------------------

int entry_panel_count() {
    KVPlugin* p = KVPlugin::instance();
    return p ? p->panel_count() : 0;
}

int entry_get_panel_info(int index, KvDevuPanelDesc* out) {
    KVPlugin* p = KVPlugin::instance();
    // A refused request returns 0 and leaves out untouched. With three panels the valid indexes
    // are 0 to 2; the check must precede the unchecked registry access below.
    if (!p || !out || index < 0 || index >= p->panel_count()) return 0;
    const PanelInfo& info = *p->panel_registry[size_t(index)];
    out->dock_areas = info.dock_areas;
    out->takes_focus = info.takes_focus;
    copy_field(out->id, info.id);
    copy_field(out->title_en, info.title_en);
    copy_field(out->title_local, info.title_local);
    return 1;
}

void entry_bind_window(KvpWindowBinding* record, int) {
    // The second argument is ignored: which panel the window shows is read from the record later,
    // when create_root runs.
    if (record) bind_window_callbacks(record);
}

void entry_brush_param_changed(void*, int parameter_id) {
    broadcast_guarded([parameter_id](IKV1Listener& l) { l.on_brush_param_changed(parameter_id); });
}

void entry_color_state_changed(int kind) {
    switch (kind) {
    case 0: guarded(refresh_all_listeners); break;
    // The default on_active_color_slot_changed calls on_refresh, so a control without its own
    // override refreshes for kind 1 as it does for kind 0.
    case 1: broadcast_guarded([](IKV1Listener& l) { l.on_active_color_slot_changed(); }); break;
    case 2: broadcast_guarded([](IKV1Listener& l) { l.on_transparent_mode_changed(); }); break;
    case 3: broadcast_guarded([](IKV1Listener& l) { l.on_mask_grey_changed(); }); break;
    default: break;
    }
}

void entry_color_changed(int slot) {
    guarded([slot] {
        broadcast([slot](IKV1Listener& l) { l.on_color_changed(slot); });
        // Comes after the slot's own broadcast and shares its guard: a listener that raises above
        // also cancels this refresh. A change to a slot that is not active causes no refresh.
        if (slot == active_color_slot()) refresh_all_listeners();
    });
}

void entry_idle(const KvDevuIdleRecord* record) {
    guarded([record] {
        if (record) idle_tick(*record);
    });
}

// The number is pasted into both names, so 7 yields entry_reserved7, which calls reserved7 on the
// listeners.
#define KV_RESERVED_ENTRY(n) \
    void entry_reserved##n(int v) { broadcast_guarded([v](IKV1Listener& l) { l.reserved##n(v); }); }
KV_RESERVED_ENTRY(7)
KV_RESERVED_ENTRY(8)
KV_RESERVED_ENTRY(9)
KV_RESERVED_ENTRY(10)
KV_RESERVED_ENTRY(11)
#undef KV_RESERVED_ENTRY

void entry_active_picture_changed(int id) {
    broadcast_guarded([id](IKV1Listener& l) { l.on_active_picture_changed(id); });
}
void entry_active_layer_changed(int now, int before) {
    broadcast_guarded([=](IKV1Listener& l) { l.on_active_layer_changed(now, before); });
}
void entry_active_channel_changed(int now, int before) {
    broadcast_guarded([=](IKV1Listener& l) { l.on_active_channel_changed(now, before); });
}
void entry_folder_state_changed(int id) {
    broadcast_guarded([id](IKV1Listener& l) { l.on_folder_state_changed(id); });
}
void entry_layer_added(int id) {
    broadcast_guarded([id](IKV1Listener& l) { l.on_layer_added(id); });
}
void entry_layer_removed(int id) {
    broadcast_guarded([id](IKV1Listener& l) { l.on_layer_removed(id); });
}
void entry_layer_moved(int id) {
    broadcast_guarded([id](IKV1Listener& l) { l.on_layer_moved(id); });
}
void entry_preview_updated(int layer, int kind) {
    broadcast_guarded([=](IKV1Listener& l) { l.on_preview_updated(layer, kind); });
}
void entry_layer_property_changed(int layer, int bit) {
    // The bit is turned into a record before the loop. An unknown bit is still broadcast, with no
    // flag set, so listeners must test the flags they care about.
    guarded([=] { broadcast_layer_property_change(layer, bit); });
}
void entry_app_state_changed(int type) {
    broadcast_guarded([type](IKV1Listener& l) { l.on_app_state_changed(type); });
}

// ---- Window callbacks -----------------------------------------------------------------------

void create_root(KvpWindowBinding* record) {
    if (!record) return;
    // Cleared before anything can fail: without a plug-in object, or when a panel factory raises,
    // the record holds null instead of an old pointer, and paint and resize find no root.
    record->root_control = nullptr;
    guarded([record] {
        KVPlugin* p = KVPlugin::instance();
        if (!p) return;
        std::shared_ptr<LRootControl> root = p->create_control(record);
        set_root_of(record, root.get());
        // The record is given only a raw pointer; this list holds a shared owner that keeps the
        // root alive after the function returns, until detach_root drops it.
        p->roots.push_back(root);
    });
}

void window_destroyed(KvpWindowBinding* record) {
    guarded([record] {
        // The root may be null here, for instance after a failed create_root; detach_root returns
        // at once in that case.
        if (KVPlugin* p = KVPlugin::instance()) p->detach_root(root_of(record));
    });
}

// A mouse record handed to the control manager's operation for its event.
template <void (LControlManager::*Op)(const KvpMouseRecord*)>
void mouse_callback(const KvpMouseRecord* rec) {
    // The manager's method is a template argument rather than a captured value, so each instance
    // is an ordinary function whose address fits a callback slot.
    guarded([rec] {
        if (LControlManager* m = LControlManager::instance(); m && rec) (m->*Op)(rec);
    });
}

void mouse_enter(KvpWindowBinding*) {
    guarded([] {
        if (LControlManager* m = LControlManager::instance()) m->on_mouse_enter();
    });
}

void mouse_leave(KvpWindowBinding*) {
    guarded([] {
        if (LControlManager* m = LControlManager::instance()) m->on_mouse_leave();
    });
}

void wheel(const KvpWheelRecord* rec) {
    guarded([rec] {
        if (LControlManager* m = LControlManager::instance(); m && rec) m->on_wheel(rec);
    });
}

void key_down(const KvpKeyRecord* rec) {
    // Press and release share deliver_key; the flag is true for a press.
    guarded([rec] { deliver_key(rec, true); });
}

void key_up(const KvpKeyRecord* rec) {
    guarded([rec] { deliver_key(rec, false); });
}

// The window's graphics are made at its first native paint; every paint redraws the whole tree.
void paint_window(KvpPaintRecord* rec) {
    LRootControl* root = rec ? root_of(rec->binding) : nullptr;
    if (!root) return;
    if (!root->get_graphics()) {
        // Only a paint with a nonzero mode may create the graphics. A mode 0 paint before that
        // raises, and the guard in paint turns it into a skipped frame; once the graphics exist
        // the mode is no longer looked at.
        if (rec->mode == 0) throw "kv impl";
        // The plug-in object keeps the shared factories from the first window on, so later windows
        // find d2d already set. Without that object the window's graphics are still made.
        if (KVPlugin* p = KVPlugin::instance(); p && !p->d2d) p->d2d = get_shared_d2d();
        root->graphics = std::make_shared<LGraphics>(std::make_shared<D2dHwndGraphics>(rec->window));
    }
    const std::shared_ptr<LGraphics> g = root->get_graphics();
    // Set anew on each paint so that it follows the root's current size instead of the size at an
    // earlier frame.
    g->clip = {0, 0, root->width, root->height};
    if (!g->back_end) throw "no_impl";
    if (auto* window = dynamic_cast<D2dHwndGraphics*>(g->back_end.get())) {
        window->draw_frame(*root);
        return;
    }
    // Another back end (a recording one) draws the tree without a window frame.
    if (FAILED(g->back_end->ensure_target())) return;
    g->origin = {0, 0};
    root->paint(g.get());
}

void paint(KvpPaintRecord* rec) {
    guarded([rec] { paint_window(rec); });
}

void resize(KvpWindowBinding* record, float w, float h) {
    guarded([=] {
        LRootControl* root = root_of(record);
        if (!root) return;
        // Only the size comes from the program; the root keeps its own x and y.
        root->set_rect({root->x, root->y, w, h});
        root->request_layout();
        root->invalidate_rect({0, 0, root->width, root->height});
        const std::shared_ptr<LGraphics> g = root->get_graphics();
        // A window resized before its first paint has no graphics yet. Its new size and layout
        // request are already recorded above, and only the back end's resize is skipped.
        if (!g) return;
        if (!g->back_end) throw "no_impl";
        g->back_end->resize({w, h});
    });
}

void popup_closed(KvpWindowBinding* record) {
    guarded([record] {
        // The manager is handed the root, not the record, so it can match it with the popups it
        // tracks.
        if (PopupManager* m = PopupManager::instance()) m->on_popup_closed(root_of(record));
    });
}

}  // namespace

void write_entry_points(KvDevuEntry* e) {
    // The table must not be null. Broadcasts and panel queries look up the plug-in object at each
    // call instead of holding it, so the table can be filled before that object exists, as
    // init_plugin does; until then they report no panels and reach no listeners.
    e->panel_count = entry_panel_count;
    e->get_panel_info = entry_get_panel_info;
    e->bind_window = entry_bind_window;
    e->on_brush_param_changed = entry_brush_param_changed;
    e->on_color_state_changed = entry_color_state_changed;
    e->on_color_changed = entry_color_changed;
    e->on_idle = entry_idle;
    e->reserved7 = entry_reserved7;
    e->reserved8 = entry_reserved8;
    e->reserved9 = entry_reserved9;
    e->reserved10 = entry_reserved10;
    e->reserved11 = entry_reserved11;
    e->on_active_picture_changed = entry_active_picture_changed;
    e->on_active_layer_changed = entry_active_layer_changed;
    e->on_active_channel_changed = entry_active_channel_changed;
    e->on_folder_state_changed = entry_folder_state_changed;
    e->on_layer_added = entry_layer_added;
    e->on_layer_removed = entry_layer_removed;
    e->on_layer_moved = entry_layer_moved;
    e->on_preview_updated = entry_preview_updated;
    e->on_layer_property_changed = entry_layer_property_changed;
    e->on_app_state_changed = entry_app_state_changed;
}

void bind_window_callbacks(KvpWindowBinding* r) {
    // Only function pointers are written, so a record may be bound well before its root is made by
    // create_root.
    r->create_root = create_root;
    r->on_window_destroyed = window_destroyed;
    r->on_left_down = mouse_callback<&LControlManager::on_left_down>;
    r->on_left_up = mouse_callback<&LControlManager::on_left_up>;
    r->on_right_down = mouse_callback<&LControlManager::on_right_down>;
    r->on_right_up = mouse_callback<&LControlManager::on_right_up>;
    r->on_middle_down = mouse_callback<&LControlManager::on_middle_down>;
    r->on_middle_up = mouse_callback<&LControlManager::on_middle_up>;
    r->on_mouse_move = mouse_callback<&LControlManager::on_mouse_move>;
    r->on_mouse_enter = mouse_enter;
    r->on_mouse_leave = mouse_leave;
    r->on_wheel = wheel;
    r->on_key_down = key_down;
    r->on_key_up = key_up;
    r->on_paint = paint;
    r->on_resize = resize;
    r->on_popup_closed = popup_closed;
}

}  // namespace kvdevu
