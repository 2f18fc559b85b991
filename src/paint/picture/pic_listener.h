#pragma once
// The observer interface of a picture and the list through which a picture tells its observers.
// Every notification has an empty default, so a listener overrides only what it needs.
#include <cstdint>
#include <string>
#include <vector>

#include "paint/base/ptrvector.h"

namespace paint {

class AlphaChannel;
class Layer;
class Path;
class Pic;
class SubPath;

// Layer-property bits of layer_changed.
enum : int32_t {
    LAYER_PROP_VISIBLE = 1,
    LAYER_PROP_OPACITY = 2,
    LAYER_PROP_BLEND = 4,
    LAYER_PROP_CLIPPING = 8,
    LAYER_PROP_NAME = 16,
    LAYER_PROP_PROTECT_ALPHA = 32,
    LAYER_PROP_SECTION = 64,
};

// Display codes of subpath_shown.
enum : int32_t { PATH_SHOW = 2, PATH_HIDE = -2 };

class PicListener {
public:
    explicit PicListener(const char* name = "") : name(name ? name : "") {}
    virtual ~PicListener() { enabled = 0; }
    PicListener(const PicListener&) = delete;
    PicListener& operator=(const PicListener&) = delete;

    // In slot order; the reserved slots keep their places and are never sent.
    virtual void modified() {}
    virtual void updated() {}
    virtual void resizing(Pic*, int32_t /*width*/, int32_t /*height*/) {}
    virtual void resized(Pic*) {}
    virtual void reserved5() {}
    virtual void relay6(intptr_t, intptr_t, intptr_t, intptr_t) {}
    virtual void subpath_shown(SubPath*, int32_t /*code*/, uint8_t /*redraw*/) {}
    virtual void layer_changed(Layer*, int32_t /*bits*/) {}
    virtual void reserved9() {}
    virtual void section_changed(Layer*) {}
    virtual void layer_added(Layer*) {}
    virtual void layer_removed(Layer*) {}
    virtual void layer_moved(Layer*) {}
    virtual void layer_thumbnail_updated(Layer*) {}
    virtual void mask_thumbnail_updated(Layer*) {}
    virtual void channel_layer_changed(Layer* /*now*/, Layer* /*old*/) {}
    virtual void current_layer_changed(Layer* /*now*/, Layer* /*old*/) {}
    virtual void alpha_channel_changed(AlphaChannel* /*now*/, AlphaChannel* /*old*/) {}
    virtual void alpha_channel_added(AlphaChannel*) {}
    virtual void alpha_channel_removed(AlphaChannel*) {}
    virtual void alpha_channel_name_changed(AlphaChannel*) {}
    virtual void path_added(Path*) {}
    virtual void reserved23() {}
    virtual void current_path_changed(Path* /*now*/, Path* /*old*/) {}
    virtual void on_message(std::string /*text*/) {}

    uint8_t enabled = 1;
    std::string name;
};

// The picture's listeners in registration order; never owned.
class PicListenerList {
public:
    // Appends the listener unless it is already registered; null is ignored.
    void add(PicListener* listener);
    // Removes the listener; absent listeners are ignored.
    void remove(PicListener* listener);
    int count() const { return list_.size(); }
    PicListener* at(int index) const;

    // Calls the operation on every listener from the first registered on. The walk goes over a
    // copy of the list, so a listener may remove itself (or others) from inside the call: a
    // listener removed before its turn is not called, one added during the walk waits for the
    // next notification, and nobody is called twice.
    template <class... P, class... A>
    void notify(void (PicListener::*op)(P...), A&&... args) const
    {
        const std::vector<PicListener*> snapshot = copy();
        for (PicListener* listener : snapshot)
            if (list_.index_of(listener) >= 0)
                (listener->*op)(args...);
    }

private:
    std::vector<PicListener*> copy() const;

    ptrvector<PicListener> list_;
};

}  // namespace paint
