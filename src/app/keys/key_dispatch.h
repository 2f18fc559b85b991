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
//
// A key press. The main window hands each press and release (auto-repeated releases dropped) to
// app_key_down / app_key_up with the platform's virtual-key code: Qt's key, or under the Japanese X
// layout the code of the physical key a Japanese keyboard gives (kv_vk_from_qt,
// kv_keyboard_is_japanese). c_app0::on_key_down ignores every key while a tool key is held, passes
// the key to the tool state, then looks for an active record of the key-binding table the held
// modifiers choose (Alt, Shift, Ctrl, none): a binding saves the tool, brush, colours and layer and
// applies its own, and a temporary one restores them on release unless the key was tapped twice
// within 300 ms. Without a binding the command table names the command of the key combination
// (c_config::command_for_key), which runs through run_command; a tool command remembers the tool
// before it, and a release after the "ツール切り替え" time (parameter 30613) finishes the canvas view's
// open operation and returns to it; a hold command runs once while the key repeats and again on a
// release after 500 ms. A release also forgets the gesture centre. Menus take their texts and
// shortcuts from the same command table (command_texts.h).
//
// The key-binding tables with "key2.dat" are owned by the application object (core/key_tables.h);
// the key-settings window QKeyForm (key_settings_window.h) edits in place the record that the
// dispatch fires for the key pressed, choosing the table in the dispatch's order alt, shift, ctrl;
// c_app0::show_key_form (app_keys.cpp) makes it on first use. key_state_sync.h is how the program's
// event filter keeps GetKeyState and the tool data's modifier flags in line with every mouse and
// key event, whatever widget it reaches.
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
