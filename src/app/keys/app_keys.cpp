// Part of c_app0.
// The application's key press and release: key-binding tables first, then the command table,
// with spring-loaded tool keys and hold commands.
#include "app/core/app_object.h"
#include "app/keys/key_dispatch.h"
#include "app/keys/key_settings_window.h"
#include "app/core/key_tables.h"
#include "paint/base/modifier_keys.h"
#include "paint/canvas/app_commands.h"
#include "paint/canvas/canvas_view.h"
#include "paint/canvas/navigation_state.h"
#include "paint/seams/lasso_key.h"
#include "paint/settings/cmd_info_list.h"
#include "paint/settings/config.h"
#include "paint/settings/config_params.h"
#include "paint/tools/tool_data.h"
#include "paint/tools/tool_types.h"
#include "platform/win32_time.h"

#include <cstdint>

namespace paint {

namespace {

constexpr int kNoCommandId = 0x8000;
constexpr int kFirstToolCommand = 0x8C01;
constexpr int kLastToolCommand = 0x8C9F;
constexpr uint32_t kDoubleTapMs = 300;
constexpr uint32_t kHoldRepeatMs = 500;

void refresh_tool_cursor(c_app0& app)
{
    // The cursor is set again only when the effective tool calls for a different one.
    const int id = tool_cursor_id(app.tool_data->effective_tool());
    if (id != app.cursor_id)
        app.set_cursor_id(id);
}

// The binding in force takes effect; a priority binding's tool becomes the temporary tool.
void apply_current_binding(c_app0& app, const c_key_cmd2& binding)
{
    apply_key_binding(&binding);
    if (!binding.prior)
        return;
    app.tool_data->update_temp_tool(binding.tool);
    app.set_cursor_id(tool_cursor_id(app.tool_data->effective_tool()));
}

}  // namespace

void c_app0::on_key_down(int key)
{
    // A non-zero spring_tool means a tool key is still held. Without this exit its auto-repeat
    // would overwrite spring_tool with the tool just switched to, and the release could not return
    // to the earlier one.
    if (spring_tool != 0 || !tool_data)
        return;
    tool_data->on_key_down(key);
    refresh_tool_cursor(*this);

    key_dispatch_state& state = key_dispatch();
    bool look_at_binding = false;
    // Either a modifier changed or a key is already down, as with auto-repeat. The held key is
    // looked up again, because the modifiers may now choose another table.
    if (state.key_down || !is_non_modifier_key(key)) {
        if (state.held_key == -1) {
            if (state.current_binding)
                return;
        } else {
            c_key_cmd2* old = state.current_binding;
            set_current_key_binding(find_key_binding(state.held_key));
            // The same binding again needs no work. When neither lookup found one, control falls
            // through, so repeats of a plain command key still reach the command table.
            if (state.current_binding == old) {
                if (old)
                    return;
            } else {
                // The old binding is undone before the new one is applied, since applying
                // overwrites the single saved state.
                restore_key_binding(old);
                look_at_binding = true;
            }
        }
    } else {
        state.key_down = true;
        // The binding tables stop at 255, so a larger code leaves held_key alone and goes on to
        // the command table.
        if (key > 255) {
            if (state.current_binding)
                return;
        } else {
            state.held_key = key;
            set_current_key_binding(find_key_binding(key));
            const uint32_t now = timeGetTime();
            // A press 200 ms after the last one clears the flag, so the binding stays after
            // release; after 400 ms the flag is set and a temporary binding is undone. The
            // subtraction is unsigned, so it survives the timer's wrap.
            state.restore_on_release = static_cast<int32_t>(now - state.last_key_time) > static_cast<int32_t>(kDoubleTapMs);
            state.last_key_time = now;
            look_at_binding = true;
        }
    }
    if (look_at_binding && state.current_binding) {
        apply_current_binding(*this, *state.current_binding);
        return;
    }

    const modifier_state& held = held_modifiers();
    c_cmd_info* entry = config ? config->command_for_key(key, held.ctrl, held.shift, held.alt) : nullptr;
    if (!entry)
        return;
    // Noted before the check below, so an entry without a command is reported too.
    note_key_binding_for_lasso(key, entry->id);
    if (entry->id == kNoCommandId)
        return;
    const uint32_t now = timeGetTime();
    if (entry->id >= kFirstToolCommand && entry->id <= kLastToolCommand) {
        // Read before run_command switches the tool; on_key_up goes back to this value after a
        // long hold.
        spring_tool = tool_data->effective_tool();
        key_time = now;
    } else {
        spring_tool = 0;
    }
    // A command without `hold` runs on each press that gets here, repeats included.
    if (!entry->hold) {
        held_command = nullptr;
        run_command(entry->id);
        return;
    }
    // A repeat of the held command neither runs it again nor moves key_time, so the hold is
    // measured from the first press.
    if (entry == held_command)
        return;
    held_command = entry;
    run_command(entry->id);
    key_time = now;
}

bool c_app0::takes_key(int key) const
{
    // Mirrors on_key_down without changing anything. While a tool key is held, each key counts as
    // taken, although the press itself is ignored.
    if (spring_tool != 0)
        return true;
    if (!tool_data)
        return false;
    if (key_dispatch().current_binding || find_key_binding(key))
        return true;
    const modifier_state& held = held_modifiers();
    return config && config->command_for_key(key, held.ctrl, held.shift, held.alt);
}

void c_app0::on_key_up(int key)
{
    forget_gesture_centre();
    if (!tool_data)
        return;
    tool_data->on_key_up(key);

    key_dispatch_state& state = key_dispatch();
    if (is_non_modifier_key(key)) {
        if (key <= 255)
            state.held_key = -1;
        state.key_down = false;
        if (state.current_binding) {
            // After a quick second press the flag is false and the binding's settings stay in
            // force.
            if (state.restore_on_release)
                restore_key_binding(state.current_binding);
            set_current_key_binding(nullptr);
        }
    } else if (state.held_key != -1) {
        // A modifier was let go while the key is still held, so another table may apply now.
        c_key_cmd2* old = state.current_binding;
        set_current_key_binding(find_key_binding(state.held_key));
        c_key_cmd2* fresh = state.current_binding;
        if (fresh != old) {
            restore_key_binding(old);
            // Only a temporary binding starts this way. Letting go of Ctrl before the key must not
            // make a lasting change from the key's unmodified binding.
            if (fresh && fresh->temp)
                apply_current_binding(*this, *fresh);
        }
    }

    const uint32_t now = timeGetTime();
    // A shorter press keeps the new tool. After a longer one the view's open operation is finished
    // first, while the tool it ran with is still set.
    if (spring_tool != 0 && now - key_time > static_cast<uint32_t>(params::tool_switch_time)) {
        if (CanvasView* view = get_current_canvas_view_fwd())
            view->finish_tool_operation();
        set_tool(spring_tool);
    }
    spring_tool = 0;
    // Measured from the first press: released after 400 ms the command has run once, after 600 ms
    // it runs a second time.
    if (held_command && now - key_time > kHoldRepeatMs)
        run_command(held_command->id);
    held_command = nullptr;
    refresh_tool_cursor(*this);
}

void c_app0::show_key_form()
{
    // Made on first use and kept, so later calls show the same window again.
    if (!key_form)
        key_form = {new QKeyForm, [](QKeyForm* form) { delete form; }};
    key_form->show();
    key_form->raise();
    key_form->activateWindow();
}

}  // namespace paint
