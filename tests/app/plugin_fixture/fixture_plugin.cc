// A plug-in library for the plug-in host's tests, built in three forms: version 1 with
// kv_devu_init, version 2 (KV_FIXTURE_VERSION=2) and version 1 without kv_devu_init
// (KV_FIXTURE_WITHOUT_INIT). It writes every entry call and every record it receives to the debug
// trace as one line starting "fx ", so that a test reads what crossed the boundary. Its panels:
// "alpha" (focus value 3) and "beta" (focus value 0). A right click into a panel opens its popup
// below the click; a left click into the popup is traced like any other. The key H makes it ask the
// host for the current picture. Test code only: it is
// never placed in the program's folder.
#include <cstdio>
#include <string>

#include "plugin_api/kv_devu_api.h"
#include "platform/win32_trace.h"

#ifndef KV_FIXTURE_VERSION
// The default when the build sets no version; kv_devu_get_api_version hands this number to the
// host.
#define KV_FIXTURE_VERSION 1
#endif

// C linkage keeps the names unmangled, so the host can look them up as written. The visibility
// attribute exports them even in a build that hides symbols by default.
#define KV_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The host's block, stored by kv_devu_init. The callbacks cannot capture anything, so they reach
// the host through this pointer and must not need it before init has run.
KvDevuApi* block = nullptr;
// The popup's record, owned by the host. It is set when the host binds the window with index -2
// and cleared when that window is destroyed.
KvpWindowBinding* popup = nullptr;

// One call gives one line: "layer_added %d" with 4 becomes "fx layer_added 4". Text beyond 511
// characters is cut, but the newline is added afterwards, so the lines stay separate.
template <class... Args>
void trace(const char* format, Args... args)
{
    char line[512];
    std::snprintf(line, sizeof line, format, args...);
    OutputDebugStringA((std::string("fx ") + line + "\n").c_str());
}

void trace_mouse(const char* what, const KvpMouseRecord* r)
{
    trace("%s %d %g %g %p", what, r->binding->panel_index, r->x, r->y, static_cast<void*>(r->binding));
}

// The panels.
const char* const titles[] = {"alpha", "beta"};
// Goes by the same panel index as titles.
const int focus_values[] = {3, 0};

void open_popup(KvpWindowBinding* panel, float x, float y)
{
    if (!popup) {
        // The returned widget is only traced. The popup pointer is filled by bind, which the host
        // has to call with index -2 before this returns; if it has not, the second check gives up
        // on this click.
        void* widget = block->host_ui_ops->create_popup_window(block->host_context);
        trace("popup_created %p", widget);
    }
    if (!popup)
        return;
    float origin[2] = {0, 0};
    // Replaces the point (0, 0) with the panel's place on the screen. With the panel at (300,
    // 200), a click at (10, 15) puts the popup's corner at (310, 215).
    panel->client_to_screen(panel, origin);
    popup->show_popup_at(popup, origin[0] + x, origin[1] + y, 120, 80);
}

// Called by the host for each window it makes, panels and popup alike. It fills the record with
// callbacks that trace what they are given, and they take the panel index from the record, so one
// set serves every window.
void bind(KvpWindowBinding* record, int panel_index)
{
    trace("bind_window %d %p", panel_index, static_cast<void*>(record));
    if (panel_index == -2)
        popup = record;
    record->create_root = [](KvpWindowBinding* r) { trace("create_root %d", r->panel_index); };
    record->on_window_destroyed = [](KvpWindowBinding* r) {
        trace("window_destroyed %d", r->panel_index);
        // Without this the next right click would use the record of a destroyed window instead of
        // asking for a new popup.
        if (r == popup)
            popup = nullptr;
    };
    // The reserved slots get a tracing function, so a host that calls one by mistake leaves a line
    // in the trace. The plus sign turns the lambda into a plain function pointer, which the cast
    // requires.
    record->reserved1 = reinterpret_cast<void*>(+[](KvpWindowBinding*) { trace("reserved binding slot"); });
    record->reserved3 = record->reserved1;
    record->reserved11 = record->reserved1;
    record->on_left_down = [](const KvpMouseRecord* r) { trace_mouse("left_down", r); };
    record->on_left_up = [](const KvpMouseRecord* r) { trace_mouse("left_up", r); };
    record->on_right_down = [](const KvpMouseRecord* r) {
        trace_mouse("right_down", r);
        // The popup's own index is -2, so a right click inside it is traced but does not open or
        // move the popup.
        if (r->binding->panel_index >= 0)
            open_popup(r->binding, r->x, r->y);
    };
    record->on_right_up = [](const KvpMouseRecord* r) { trace_mouse("right_up", r); };
    record->on_middle_down = [](const KvpMouseRecord* r) { trace_mouse("middle_down", r); };
    record->on_middle_up = [](const KvpMouseRecord* r) { trace_mouse("middle_up", r); };
    record->on_mouse_move = [](const KvpMouseRecord* r) { trace_mouse("move", r); };
    record->on_mouse_enter = [](KvpWindowBinding* r) { trace("enter %d", r->panel_index); };
    record->on_mouse_leave = [](KvpWindowBinding* r) { trace("leave %d", r->panel_index); };
    record->on_wheel = [](const KvpWheelRecord* r) {
        trace("wheel %d %g %g %g %p", r->binding->panel_index, r->x, r->y, r->delta, static_cast<void*>(r->binding));
    };
    record->on_key_down = [](const KvpKeyRecord* r) {
        trace("key_down %d %d %d %p", r->binding->panel_index, r->qt_key, r->native_virtual_key,
              static_cast<void*>(r->binding));
        // H asks the host, through the tables at their fixed offsets in the block.
        if (r->qt_key == 'H') {
            // Takes the table by its byte offset and not through host_ops, so a shift in the
            // block's layout shows up in the test.
            const auto* ops = reinterpret_cast<const KvHostOps*>(reinterpret_cast<const char*>(block) + 0xB0);
            const int picture = ops->get_app_state(5, -9);
            // Zeroed first, so if the host fills nothing in, the line carries an empty name and no
            // layers.
            KvPictureInfo info{};
            const int ok = ops->get_picture_info(picture, &info);
            trace("host picture %d info %d %.64s layers %d", picture, ok, info.name, info.layer_count);
        }
    };
    record->on_key_up = [](const KvpKeyRecord* r) {
        trace("key_up %d %d %d %p", r->binding->panel_index, r->qt_key, r->native_virtual_key,
              static_cast<void*>(r->binding));
    };
    record->on_paint = [](KvpPaintRecord* r) {
        // Where the window lies on the screen, for tests that click into it from outside.
        float origin[2] = {0, 0};
        r->binding->client_to_screen(r->binding, origin);
        trace("origin %d %g %g", r->binding->panel_index, origin[0], origin[1]);
        // Window and painter are reduced to 1 or 0, since a test can expect their presence but not
        // their addresses.
        trace("paint %d %g %g %g %g mode %d window %d painter %d", r->binding->panel_index, r->dirty_rect[0],
              r->dirty_rect[1], r->dirty_rect[2], r->dirty_rect[3], r->mode, r->window != nullptr ? 1 : 0,
              r->painter != nullptr ? 1 : 0);
    };
    record->on_resize = [](KvpWindowBinding* r, float w, float h) { trace("resize %d %g %g", r->panel_index, w, h); };
    record->on_popup_closed = [](KvpWindowBinding* r) { trace("popup_closed %d", r->panel_index); };
}

// In the build without kv_devu_init nothing calls this, and the attribute keeps the compiler from
// warning.
[[maybe_unused]] void fill_entries(KvDevuEntry& e)
{
    e.panel_count = [] {
        trace("panel_count");
        // Must agree with the length of titles and focus_values, and with the index check in
        // get_panel_info.
        return 2;
    };
    e.get_panel_info = [](int index, KvDevuPanelDesc* out) {
        trace("get_panel_info %d", index);
        // An index outside the two panels returns 0 and leaves the record untouched.
        if (index < 0 || index > 1)
            return 0;
        out->dock_areas = 1 | 2;
        out->takes_focus = focus_values[index];
        std::snprintf(out->id, sizeof out->id, "%s", titles[index]);
        std::snprintf(out->title_en, sizeof out->title_en, "%s_en", titles[index]);
        std::snprintf(out->title_local, sizeof out->title_local, "%s", titles[index]);
        return 1;
    };
    e.bind_window = bind;
    // The brush pointer is printed but never followed.
    e.on_brush_param_changed = [](void* brush, int id) { trace("brush_param %p %d", brush, id); };
    e.on_color_state_changed = [](int kind) { trace("color_state %d", kind); };
    e.on_color_changed = [](int slot) { trace("color %d", slot); };
    e.on_idle = [](const KvDevuIdleRecord* r) {
        trace("idle %lld %d", static_cast<long long>(r->deadline_ms), r->flag);
    };
    // As in the window records, the reserved entries are traced so that a call to one is noticed.
    e.reserved7 = [](int) { trace("reserved entry"); };
    e.reserved8 = e.reserved7;
    e.reserved9 = e.reserved7;
    e.reserved10 = e.reserved7;
    e.reserved11 = e.reserved7;
    e.on_active_picture_changed = [](int id) { trace("active_picture %d", id); };
    e.on_active_layer_changed = [](int now, int old) { trace("active_layer %d %d", now, old); };
    e.on_active_channel_changed = [](int now, int old) { trace("active_channel %d %d", now, old); };
    e.on_folder_state_changed = [](int id) { trace("folder_state %d", id); };
    e.on_layer_added = [](int id) { trace("layer_added %d", id); };
    e.on_layer_removed = [](int id) { trace("layer_removed %d", id); };
    e.on_layer_moved = [](int id) { trace("layer_moved %d", id); };
    e.on_preview_updated = [](int id, int kind) { trace("preview %d %d", id, kind); };
    e.on_layer_property_changed = [](int id, int bit) { trace("layer_property %d %d", id, bit); };
    e.on_app_state_changed = [](int state) { trace("app_state %d", state); };
}

}  // namespace

// May run before kv_devu_init, since tracing does not use the block.
KV_EXPORT int kv_devu_get_api_version()
{
    trace("get_api_version");
    return KV_FIXTURE_VERSION;
}

#ifndef KV_FIXTURE_WITHOUT_INIT
KV_EXPORT void kv_devu_init(KvDevuApi* api)
{
    bool zeroed = true;
    const auto* slots = reinterpret_cast<void* const*>(&api->entries);
    // Views the entry table as 22 plain pointers, the same 22 that fill_entries sets. It has to
    // run before they are filled, or the trace could no longer tell whether the host passed a
    // cleared table.
    for (int i = 0; i < 22; ++i)
        zeroed = zeroed && slots[i] == nullptr;
    // The remaining flags tell whether the block's pointers lead to its own embedded tables, which
    // holds only if the host did not copy the block after setting them.
    trace("init zeroed %d self %d ops %d ui %d factories %d", zeroed ? 1 : 0,
          api->self == &api->entries ? 1 : 0, api->host_ops == &api->host_op_table ? 1 : 0,
          api->host_ui_ops == &api->host_ui_op_table ? 1 : 0, api->factories != nullptr ? 1 : 0);
    block = api;
    // The globals outlive a single init while the library stays loaded, so a popup left from an
    // earlier run is forgotten here.
    popup = nullptr;
    fill_entries(api->entries);
}
#endif
