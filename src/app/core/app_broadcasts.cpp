// Part of c_app0.
// The broadcasts over the application listeners, and the listener base of Qt widgets.
#include "app/core/app_object.h"
#include "paint/brush_engine/brush_engine.h"
#include "paint/canvas/c_view.h"
#include "paint/canvas/canvas_view.h"
#include "paint/settings/config_params.h"

namespace paint {

namespace {

// The last type given to set_ruler_type, shared by the whole program.
int ruler_type = 0;

// Carries both values through the single untyped pointer that a listener callback receives.
struct tool_mode_args {
    int tool, mode;
};

}  // namespace

// Runs two full passes, so every listener has the new scale before the first one lays itself out
// again.
void broadcast_gui_scale()
{
    const int scale = params::gui_scale;
    for_each_app_listener([](AppListener& l, const void* a) { l.on_gui_scale(*static_cast<const int*>(a)); }, &scale);
    for_each_app_listener([](AppListener& l, const void* a) { l.on_gui_scale_relayout(*static_cast<const int*>(a)); },
                          &scale);
}

void set_ruler_type(int type)
{
    // Stored before the broadcast, so a listener that calls get_ruler_type already reads the new
    // type. Type 0 also clears the engine's ruler kind.
    ruler_type = type;
    if (type == 0)
        if (BrushEngine* engine = brush_engine())
            engine->ruler_kind = 0;
    for_each_app_listener([](AppListener& l, const void* a) { l.on_ruler_type_changed(*static_cast<const int*>(a)); },
                          &type);
}

int get_ruler_type()
{
    return ruler_type;
}

void on_view_transform_changed_in_app(PicView* view)
{
    for_each_app_listener([](AppListener& l, const void* a) { l.on_view_changed(static_cast<PicView*>(const_cast<void*>(a))); },
                          view);
    // After the broadcast the linked view is looked up among the open views; if none of them shows
    // it, the link is dropped.
    const c_app0* app = get_c_app0();
    if (!app || !view->linked_view)
        return;
    for (int i = 0; i < app->open_views.size(); ++i)
        if (c_view_canvas_view(app->open_views[i]) == view->linked_view)
            return;
    view->linked_view = nullptr;
}

void c_app0::broadcast_ruler_state()
{
    for_each_app_listener([](AppListener& l, const void*) { l.on_ruler_state_changed(); }, nullptr);
}

void c_app0::broadcast_tool_mode(int tool, int mode)
{
    const tool_mode_args args{tool, mode};
    // The arguments live on this stack frame, so listeners must not keep the pointer.
    for_each_app_listener(
        [](AppListener& l, const void* a) {
            const auto* m = static_cast<const tool_mode_args*>(a);
            l.on_tool_mode_changed(m->tool, m->mode);
        },
        &args);
}

}  // namespace paint
