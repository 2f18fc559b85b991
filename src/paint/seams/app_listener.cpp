#include "paint/seams/app_listener.h"

#include "paint/base/ptrvector.h"

namespace {

ptrvector<paint::AppListener>& app_listeners() {
    static ptrvector<paint::AppListener> listeners;
    return listeners;
}

}  // namespace

void add_app_listener(paint::AppListener* listener) {
    if (listener) app_listeners().push_back(listener);
}

void remove_app_listener(paint::AppListener* listener) { app_listeners().remove(listener); }

void notify_app_tool_changed(int tool) {
    ptrvector<paint::AppListener>& listeners = app_listeners();
    for (int i = 0; i < listeners.size(); ++i) listeners[i]->tool_changed(tool);
}

void notify_app_tool_mode_changed(int tool, int kind) {
    ptrvector<paint::AppListener>& listeners = app_listeners();
    for (int i = 0; i < listeners.size(); ++i) listeners[i]->tool_mode_changed(tool, kind);
}

void notify_app_current_pic_changed(paint::Pic* pic) {
    ptrvector<paint::AppListener>& listeners = app_listeners();
    for (int i = 0; i < listeners.size(); ++i) listeners[i]->current_pic_changed(pic);
}
