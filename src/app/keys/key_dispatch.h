#pragma once
// Area app/keys: the key dispatch of the main windows (the application object's key press and
// release), the held modifier keys and the key-settings window; the tables it reads are the
// core's (core/key_tables.h). It may use app/commands and the areas below it.
//
// The key dispatch: every key press and release of a main window (and of panels that pass their
// keys on) comes here. A binding of the key-binding tables wins; otherwise the command table
// names the command of the key combination, which runs through the command dispatcher. Tool
// keys held past the "ツール切り替え" time spring back to the previous tool on release; hold
// commands run again on a release after a long hold.
#include <functional>
#include <string>

#include "app/core/key_tables.h"

namespace paint {

struct c_key_cmd2;

// The active record of the table the held modifiers choose (Alt, then Shift, then Ctrl, else
// the no-modifier table); null above 255, for an inactive record or without the application.
c_key_cmd2* find_key_binding(int key);
// Applies what the binding sets, first saving what a release restores.
void apply_key_binding(const c_key_cmd2* binding);
// Restores what apply_key_binding saved, for a binding with `temp`.
void restore_key_binding(const c_key_cmd2* binding);
// False for Shift, Ctrl, Alt and Space.
bool is_non_modifier_key(int key);


}  // namespace paint

// The entry points: the virtual-key code and its low byte.
void app_key_down(int key, int low_byte);
void app_key_up(int key, int low_byte);
// True when the key dispatch takes a press of the key (c_app0::takes_key).
bool app_takes_key(int key);

// Tests watch what reaches the dispatch: the observer sees each key before it is handled.
using app_key_observer = std::function<void(bool down, int key, int low_byte)>;
app_key_observer set_app_key_observer(app_key_observer observer);
