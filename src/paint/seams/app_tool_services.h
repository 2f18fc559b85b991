#pragma once
// What the tool state uses of the application core and its key bindings: cursors, the
// space-scroll option, the tool-mode broadcast and the key-binding lookups. Plain stand-ins
// until the application core and the keys take them over: there is no view list, and the cursor
// map and the key bindings are small tables that start empty.
#include <string>

#include "platform/win32_window.h"

// Sets the operating-system cursor to the application's cursor for the effective tool;
// nothing without the application's cursor map.
void set_tool_cursor();
// Where set_tool_cursor learns the effective tool's cursor id (the canvas views, above this
// library, install it; null: nothing is set).
void set_tool_cursor_id_source(int (*source)());
// Re-applies the effective tool's cursor to every view; nothing without views.
void refresh_tool_cursor();
// Stores the cursor id and sets it in every open view (through the application's sink).
void set_cursor_all_views(int cursor_id);
// Where set_cursor_all_views shows the id: the application's views (null: nowhere).
void set_views_cursor_sink(void (*sink)(int cursor_id));
// The id last stored by set_cursor_all_views (0 at start).
int cursor_id_of_all_views();
// The application's cursor for a tool cursor id from its cursor map; null for an id without one.
// The map starts empty (the application core loads the cursor files).
HCURSOR app_cursor(int cursor_id);
void set_app_cursor(int cursor_id, HCURSOR cursor);

// "Space key + cursor move to scroll": with it on, the held-key hand (1) becomes 101 and the
// held-key rotate (10) becomes 102.
extern bool space_scroll_option;
int map_space_scroll_tool(int tool);

// Tells every application listener that a tool's mode changed: kind 0 stroke mode, 1 lasso
// mode, 2 shape mode, 3 gradation shape.
void broadcast_tool_mode(int tool, int kind);

// The command bound to the key with the modifiers; 0x8000 when none is.
int key_binding_command(int key, bool ctrl, bool shift, bool alt);
// Binds a key (a command of 0x8000 removes the binding).
void set_key_binding_command(int key, bool ctrl, bool shift, bool alt, int command);
// The key-scroll step of the key-binding store, in pixels.
int key_scroll_step();
// The priority flag of the key binding currently held (0 when none).
unsigned char key_binding_has_priority();
void set_key_binding_priority(unsigned char priority);
// The held modifier keys equal the named combination ("ctrl", "ctrl alt"...); false while a
// held key binding has priority.
bool match_modifier_keys(const std::string& key_text);
