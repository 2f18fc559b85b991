/*
 * Finds, applies and undoes key bindings, and passes the main windows' key events on to the
 * application object. Applying a binding first copies the present tool, brush, colours and layer
 * into one shared saved state, and restoring reads them back. There is no stack, so a binding has
 * to be restored before the next one is applied. The entry points show each press and release to
 * the observer, if one is set, before the application handles it.
 */
#include "app/keys/key_dispatch.h"

#include "app/core/app_object.h"
#include "app/core/key_tables.h"
#include "paint/base/modifier_keys.h"
#include "paint/brush/brush_text.h"
#include "paint/color/color_mgr.h"
#include "paint/layer/layer.h"
#include "paint/picture/pic.h"
#include "paint/seams/app_picture_services.h"
#include "paint/seams/app_tool_services.h"
#include "paint/tools/tool_data.h"
#include "platform/win32_trace.h"

#include <utility>

namespace paint {

namespace {

// What apply_key_binding found before it changed anything.
struct saved_key_state {
    int tool = 0;
    std::string brush_text;
    Rgb color;
    Rgb back_color;
    bool transparent = false;
    Layer* layer = nullptr;
};

// The one snapshot shared by apply_key_binding and restore_key_binding; each apply overwrites it.
saved_key_state& saved()
{
    static saved_key_state state;
    return state;
}

Rgb rgb_of(const uint8_t (&c)[3]) { return Rgb{c[0], c[1], c[2]}; }

// Applies brush text; text the brush cannot read is traced and changes nothing.
void apply_brush_traced(const std::string& text)
{
    // A failure stays inside, so the rest of the binding, its colours and layer, is still applied
    // or restored.
    try {
        apply_brush_text(text);
    } catch (...) {
        OutputDebugStringA("key binding: the brush text could not be applied");
    }
}

// The first layer of the picture with the name, or null.
Layer* layer_named(const Pic& pic, const std::string& name)
{
    for (int i = 0; i < pic.layer_count(); ++i)
        if (Layer* layer = pic.layer_at(i); layer && layer->name == name)
            return layer;
    return nullptr;
}

}  // namespace

// The codes are Shift 16, Ctrl 17, Alt 18 and Space 32. Callers treat these as keys that qualify
// another key, not as keys that start a binding.
bool is_non_modifier_key(int key) { return key != 16 && key != 17 && key != 18 && key != 32; }

c_key_cmd2* find_key_binding(int key)
{
    c_app0* app = get_c_app0();
    // The range check comes before the code is used as an index below.
    if (!app || key < 0 || key > 255)
        return nullptr;
    const modifier_state& held = held_modifiers();
    // One modifier decides: Ctrl+Alt uses the Alt table and Ctrl+Shift the Shift table.
    const key_table_index table = held.alt     ? kAltTable
                                  : held.shift ? kShiftTable
                                  : held.ctrl  ? kCtrlTable
                                               : kNoModifierTable;
    const ptrvector<c_key_cmd2>& list = app->keys.lists[table];
    // A table that is not of full size counts as having no bindings, which keeps the index below
    // in range.
    if (list.size() != kKeyTableSize)
        return nullptr;
    c_key_cmd2* record = list[key];
    return record->active ? record : nullptr;
}

void apply_key_binding(const c_key_cmd2* binding)
{
    if (!binding)
        return;
    c_app0* app = get_c_app0();
    Pic* pic = get_current_pic();
    saved_key_state& s = saved();
    const ColorMgr* colours = get_color_mgr();
    // The whole state is saved, whatever the binding's flags say, and before the first setter
    // runs; saving later would record the binding's own values.
    s.transparent = colours && colours->transparent;
    s.color = app_get_select_color();
    s.back_color = app_get_back_color();
    // The effective tool is saved, or 0 when there is no tool data.
    s.tool = app && app->tool_data ? app->tool_data->effective_tool() : 0;
    s.brush_text = current_brush_to_text();
    s.layer = pic ? current_layer_of(pic) : nullptr;

    if (binding->use_tool && app)
        app->set_tool(binding->tool);
    if (binding->use_brush)
        apply_brush_traced(binding->brush_text);
    if (binding->use_back_color)
        set_back_color_rgb(rgb_of(binding->back_color));
    if (binding->use_color) {
        // The transparency flag is set after the colour, so the binding's own flag is the one that
        // stands. Restoring keeps the same order.
        set_select_color_rgb(rgb_of(binding->color));
        if (ColorMgr* manager = get_color_mgr())
            manager->set_transparent(binding->transparent);
    }
    if (pic && binding->use_layer)
        pic->set_current_layer(layer_named(*pic, binding->layer_name));
}

void restore_key_binding(const c_key_cmd2* binding)
{
    // A binding without `temp` is a lasting change, so its release leaves everything in place.
    if (!binding || !binding->temp)
        return;
    c_app0* app = get_c_app0();
    Pic* pic = get_current_pic();
    const saved_key_state& s = saved();
    // The same flags are tested as when applying, so a setting the binding did not touch keeps
    // changes made meanwhile.
    if (binding->use_tool && app)
        app->set_tool(s.tool);
    if (binding->use_brush)
        apply_brush_traced(s.brush_text);
    if (binding->use_back_color)
        set_back_color_rgb(s.back_color);
    if (binding->use_color) {
        set_select_color_rgb(s.color);
        if (ColorMgr* manager = get_color_mgr())
            manager->set_transparent(s.transparent);
    }
    // The saved layer is made current only while the picture still holds it.
    if (pic && binding->use_layer && s.layer && pic->index_of(s.layer) >= 0)
        pic->set_current_layer(s.layer);
}

}  // namespace paint

namespace {

app_key_observer& observer()
{
    static app_key_observer watcher;
    return watcher;
}

}  // namespace

void app_key_down(int key, int low_byte)
{
    // Calling an empty std::function throws, so the observer is tested first.
    if (observer())
        observer()(true, key, low_byte);
    if (paint::c_app0* app = paint::get_c_app0())
        app->on_key_down(key);
}

void app_key_up(int key, int low_byte)
{
    if (observer())
        observer()(false, key, low_byte);
    if (paint::c_app0* app = paint::get_c_app0())
        app->on_key_up(key);
}

bool app_takes_key(int key)
{
    const paint::c_app0* app = paint::get_c_app0();
    return app && app->takes_key(key);
}

app_key_observer set_app_key_observer(app_key_observer watcher)
{
    // After the swap the parameter holds the previous observer, which is returned so that a caller
    // can put it back.
    std::swap(observer(), watcher);
    return watcher;
}
