#pragma once
// The program's notifications inside the library: every control that shows program data mixes
// in KV1Listener, which registers a small adapter (IKV1Listener) in the plug-in object's list for
// the control's life. The entry points broadcast over a copy of that list, so controls that come
// or go during a broadcast leave it intact; an adapter whose control is gone forwards nothing.
#include <memory>
#include <vector>

namespace kvdevu {

class IKV1Listener;

// Which property of a layer the program reported; exactly one flag for a known bit.
struct KvLayerPropertyChange {
    int layer_id = -1;
    bool name = false;           // bit 16
    bool visible = false;        // bit 1
    bool clipping = false;       // bit 8
    bool opacity = false;        // bit 2
    bool blend = false;          // bit 4
    bool protect_alpha = false;  // bit 32
    bool folder_open = false;    // bit 64
};

// The record for a (layer, property bit) report; an unknown bit sets no flag.
KvLayerPropertyChange make_layer_property_change(int layer_id, int property_bit);

class KV1Listener {
public:
    // Registers with the plug-in object (when it exists): listeners are called in the order in
    // which they were constructed.
    KV1Listener();
    // Unregisters and cuts the adapter loose, so that a broadcast already running skips it.
    virtual ~KV1Listener();
    KV1Listener(const KV1Listener&) = delete;
    KV1Listener& operator=(const KV1Listener&) = delete;

    virtual void on_refresh() {}
    virtual void on_active_color_slot_changed() { on_refresh(); }
    virtual void on_transparent_mode_changed() {}
    virtual void on_mask_grey_changed() {}
    virtual void on_color_changed(int /*slot*/) {}
    virtual void on_brush_param_changed(int /*parameter_id*/) {}
    virtual void reserved7(int) {}
    virtual void reserved8(int) {}
    virtual void reserved9(int) {}
    virtual void reserved10(int) {}
    virtual void reserved11(int) {}
    virtual void on_active_picture_changed(int /*picture_id*/) {}
    virtual void on_picture_changed(int /*picture_id*/) {}
    virtual void on_layer_added(int picture_id) { on_picture_changed(picture_id); }
    virtual void on_layer_removed(int picture_id) { on_picture_changed(picture_id); }
    virtual void on_layer_moved(int picture_id) { on_picture_changed(picture_id); }
    virtual void on_layer_preview_updated(int /*layer_id*/) {}
    virtual void on_mask_preview_updated(int /*layer_id*/) {}
    virtual void on_other_preview_updated(int /*layer_id*/) {}
    // Kinds 0, 1 and 2 reach the three operations above; others are ignored.
    virtual void on_preview_updated(int layer_id, int kind);
    virtual void on_active_layer_changed(int /*new_layer_id*/, int /*old_layer_id*/) {}
    virtual void on_active_channel_changed(int /*new_channel_id*/, int /*old_channel_id*/) {}
    // on_picture_changed with the folder's picture (-1 when the program cannot tell).
    virtual void on_folder_state_changed(int folder_layer_id);
    virtual void on_layer_property_changed(const KvLayerPropertyChange&) {}
    virtual void on_app_state_changed(int /*state_type*/) {}

    std::shared_ptr<IKV1Listener> adapter;
};

// The adapter the plug-in object lists: forwards to its listener while it has one.
class IKV1Listener {
public:
    explicit IKV1Listener(KV1Listener* owner) : listener(owner) {}
    virtual ~IKV1Listener() = default;

    virtual void on_refresh();
    virtual void on_active_color_slot_changed();
    virtual void on_transparent_mode_changed();
    virtual void on_mask_grey_changed();
    virtual void on_color_changed(int slot);
    virtual void on_brush_param_changed(int parameter_id);
    virtual void reserved7(int v);
    virtual void reserved8(int v);
    virtual void reserved9(int v);
    virtual void reserved10(int v);
    virtual void reserved11(int v);
    virtual void on_active_picture_changed(int picture_id);
    virtual void on_layer_added(int picture_id);
    virtual void on_layer_removed(int picture_id);
    virtual void on_layer_moved(int picture_id);
    virtual void on_preview_updated(int layer_id, int kind);
    virtual void on_active_layer_changed(int new_layer_id, int old_layer_id);
    virtual void on_active_channel_changed(int new_channel_id, int old_channel_id);
    virtual void on_folder_state_changed(int folder_layer_id);
    virtual void on_layer_property_changed(const KvLayerPropertyChange& change);
    virtual void on_app_state_changed(int state_type);

    KV1Listener* listener;  // null once the listener is destroyed
};

// A copy of the plug-in object's listener list (empty without the object).
std::vector<std::shared_ptr<IKV1Listener>> listener_snapshot();

// Calls f(adapter) for every listed adapter, over a copy of the list taken first: a listener
// registered meanwhile waits for the next broadcast. An exception leaves the loop.
template <class F>
void broadcast(F f) {
    const std::vector<std::shared_ptr<IKV1Listener>> copy = listener_snapshot();
    for (const std::shared_ptr<IKV1Listener>& entry : copy) {
        const std::shared_ptr<IKV1Listener> held = entry;
        f(*held);
    }
}

// on_refresh of every listener.
void refresh_all_listeners();
// on_layer_property_changed of every listener with the record for (layer, bit).
void broadcast_layer_property_change(int layer_id, int property_bit);

}  // namespace kvdevu
