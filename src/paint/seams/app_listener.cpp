/*
 * Keeps one process-wide list of unowned listeners and broadcasts application events over it. Each
 * notify function packs its arguments behind a const void pointer and hands for_each_app_listener
 * a captureless lambda that unpacks them, since a plain function pointer can carry no state.
 */
#include "paint/seams/app_listener.h"

#include "paint/base/ptrvector.h"

namespace {

ptrvector<paint::AppListener>& app_listeners() {
    static ptrvector<paint::AppListener> listeners;
    return listeners;
}

// Gates only the registration done by QAppListener itself; add_app_listener works whatever its
// value.
bool registry_open = false;

}  // namespace

void set_app_listener_registry_open(bool open) { registry_open = open; }

paint::QAppListener::QAppListener() {
    if (registry_open) add_app_listener(this);
}

paint::QAppListener::~QAppListener() {
    if (registry_open) remove_app_listener(this);
}

void add_app_listener(paint::AppListener* listener) {
    if (listener) app_listeners().push_back(listener);
}

void remove_app_listener(paint::AppListener* listener) { app_listeners().remove(listener); }

void for_each_app_listener(void (*call)(paint::AppListener& listener, const void* args), const void* args) {
    ptrvector<paint::AppListener>& listeners = app_listeners();
    // The size is read again on each pass, so a listener appended during a broadcast is called in
    // that same broadcast.
    for (int i = 0; i < listeners.size(); ++i) call(*listeners[i], args);
}

void notify_app_tool_changed(int tool) {
    for_each_app_listener([](paint::AppListener& l, const void* a) { l.on_tool_changed(*static_cast<const int*>(a)); },
                          &tool);
}

void notify_app_tool_mode_changed(int tool, int mode) {
    const int args[2] = {tool, mode};
    for_each_app_listener(
        [](paint::AppListener& l, const void* a) {
            const int* m = static_cast<const int*>(a);
            l.on_tool_mode_changed(m[0], m[1]);
        },
        args);
}

void notify_app_current_pic_changed(paint::Pic* pic) {
    // The picture pointer itself travels as the argument, so a null picture reaches the listeners
    // as null.
    for_each_app_listener(
        [](paint::AppListener& l, const void* a) { l.on_picture_changed(static_cast<paint::Pic*>(const_cast<void*>(a))); },
        pic);
}

void broadcast_ruler_state()
{
    for_each_app_listener([](paint::AppListener& l, const void*) { l.on_ruler_state_changed(); }, nullptr);
}
