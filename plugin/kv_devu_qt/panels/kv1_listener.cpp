/*
 * Carries notifications from the program to the controls through small adapters held in the
 * plug-in object's list. A KV1Listener adds its adapter when constructed; a broadcast walks a copy
 * of the list, and each adapter passes the call on while its pointer is set. Some notifications
 * are then narrowed in the listener itself: a preview kind selects one of three operations, and a
 * folder change becomes a picture change.
 */
#include "kv_devu_qt/panels/kv1_listener.h"

#include <algorithm>

#include "kv_devu_qt/panels/kv_plugin.h"
#include "kv_devu_qt/toolkit/host_tables.h"

namespace kvdevu {

KvLayerPropertyChange make_layer_property_change(int layer_id, int property_bit) {
    KvLayerPropertyChange c;
    c.layer_id = layer_id;
    // Whole values are matched, not masks: 64 sets folder_open, while a combined 3 (1 and 2) fits
    // no case and leaves all flags false. layer_id is filled in either way.
    switch (property_bit) {
    case 1: c.visible = true; break;
    case 2: c.opacity = true; break;
    case 4: c.blend = true; break;
    case 8: c.clipping = true; break;
    case 16: c.name = true; break;
    case 32: c.protect_alpha = true; break;
    case 64: c.folder_open = true; break;
    default: break;
    }
    return c;
}

KV1Listener::KV1Listener() : adapter(std::make_shared<IKV1Listener>(this)) {
    // A listener constructed while there is no plug-in object still owns an adapter, but that
    // adapter is on no list and receives no broadcasts.
    if (KVPlugin* p = KVPlugin::instance()) p->listeners.push_back(adapter);
}

KV1Listener::~KV1Listener() {
    if (KVPlugin* p = KVPlugin::instance()) {
        std::vector<std::shared_ptr<IKV1Listener>>& list = p->listeners;
        // Keeps the order of the remaining adapters, and does nothing if this one was never
        // listed.
        list.erase(std::remove(list.begin(), list.end(), adapter), list.end());
    }
    // A running broadcast may still share the adapter, so reset alone would leave it alive with a
    // dangling pointer; clearing the pointer first turns its later calls into no-ops.
    adapter->listener = nullptr;
    adapter.reset();
}

void KV1Listener::on_preview_updated(int layer_id, int kind) {
    switch (kind) {
    case 0: on_layer_preview_updated(layer_id); break;
    case 1: on_mask_preview_updated(layer_id); break;
    case 2: on_other_preview_updated(layer_id); break;
    default: break;
    }
}

void KV1Listener::on_folder_state_changed(int folder_layer_id) {
    KvHostOps* ops = host_ops();
    // A missing table or a missing function both give -1, and the listener is still told.
    const int picture = ops && ops->get_layer_picture ? ops->get_layer_picture(folder_layer_id) : -1;
    on_picture_changed(picture);
}

// Each forwarder calls the listener of the same name while the listener lives.
#define KV_FORWARD(name, params, args) \
    void IKV1Listener::name params {    \
        if (listener) listener->name args; \
    }
KV_FORWARD(on_refresh, (), ())
KV_FORWARD(on_active_color_slot_changed, (), ())
KV_FORWARD(on_transparent_mode_changed, (), ())
KV_FORWARD(on_mask_grey_changed, (), ())
KV_FORWARD(on_color_changed, (int slot), (slot))
KV_FORWARD(on_brush_param_changed, (int id), (id))
KV_FORWARD(reserved7, (int v), (v))
KV_FORWARD(reserved8, (int v), (v))
KV_FORWARD(reserved9, (int v), (v))
KV_FORWARD(reserved10, (int v), (v))
KV_FORWARD(reserved11, (int v), (v))
KV_FORWARD(on_active_picture_changed, (int id), (id))
KV_FORWARD(on_layer_added, (int id), (id))
KV_FORWARD(on_layer_removed, (int id), (id))
KV_FORWARD(on_layer_moved, (int id), (id))
KV_FORWARD(on_preview_updated, (int layer, int kind), (layer, kind))
KV_FORWARD(on_active_layer_changed, (int now, int before), (now, before))
KV_FORWARD(on_active_channel_changed, (int now, int before), (now, before))
KV_FORWARD(on_folder_state_changed, (int id), (id))
KV_FORWARD(on_layer_property_changed, (const KvLayerPropertyChange& c), (c))
KV_FORWARD(on_app_state_changed, (int type), (type))
#undef KV_FORWARD

std::vector<std::shared_ptr<IKV1Listener>> listener_snapshot() {
    KVPlugin* p = KVPlugin::instance();
    // Copying the shared pointers keeps each adapter alive for the whole broadcast, even if its
    // listener erases it from the live list meanwhile.
    return p ? p->listeners : std::vector<std::shared_ptr<IKV1Listener>>{};
}

void refresh_all_listeners() {
    broadcast([](IKV1Listener& l) { l.on_refresh(); });
}

void broadcast_layer_property_change(int layer_id, int property_bit) {
    // Built once and lent by reference to all listeners, so it must not be kept beyond the call.
    const KvLayerPropertyChange change = make_layer_property_change(layer_id, property_bit);
    broadcast([&change](IKV1Listener& l) { l.on_layer_property_changed(change); });
}

}  // namespace kvdevu
