/*
 * Keeps the tool cursor, key-binding and space-scroll state in process-wide variables and maps.
 * The cursor id comes from an installed source: set_tool_cursor turns it into a system cursor at
 * once, while refresh_tool_cursor stores it and passes it to the views' sink. Key lookups and
 * modifier matching share the state that the setters here change.
 */
#include "paint/seams/app_tool_services.h"

#include <map>
#include <tuple>

#include "paint/base/modifier_keys.h"
#include "paint/seams/app_listener.h"
#include "platform/win32_input.h"

namespace {

constexpr int kUnboundCommand = 0x8000;

using key_combination = std::tuple<int, bool, bool, bool>;

std::map<key_combination, int>& key_bindings() {
    static std::map<key_combination, int> bindings;
    return bindings;
}

std::map<int, HCURSOR>& cursor_map() {
    static std::map<int, HCURSOR> cursors;
    return cursors;
}

int g_cursor_id = 0;
unsigned char g_priority = 0;

}  // namespace

bool space_scroll_option = false;

static int (*g_tool_cursor_id_source)() = nullptr;

void set_tool_cursor() {
    if (!g_tool_cursor_id_source) return;
    HCURSOR cursor = app_cursor(g_tool_cursor_id_source());
    // An id without a cursor falls back to id 0; when that is missing too, the system cursor stays
    // as it is.
    if (!cursor) cursor = app_cursor(0);  // the map's default
    if (cursor) SetCursor(cursor);
}

void set_tool_cursor_id_source(int (*source)()) { g_tool_cursor_id_source = source; }

static void (*g_views_cursor_sink)(int) = nullptr;

void refresh_tool_cursor() {
    if (g_tool_cursor_id_source) set_cursor_all_views(g_tool_cursor_id_source());
}

void set_cursor_all_views(int cursor_id) {
    // Stored even without a sink, so cursor_id_of_all_views still reports it.
    g_cursor_id = cursor_id;
    if (g_views_cursor_sink) g_views_cursor_sink(cursor_id);
}

void set_views_cursor_sink(void (*sink)(int cursor_id)) { g_views_cursor_sink = sink; }

int cursor_id_of_all_views() { return g_cursor_id; }

HCURSOR app_cursor(int cursor_id) {
    // Uses find because operator[] would add a null entry for each unknown id.
    const auto found = cursor_map().find(cursor_id);
    return found == cursor_map().end() ? nullptr : found->second;
}

void set_app_cursor(int cursor_id, HCURSOR cursor) {
    // A null cursor removes the entry, so the map holds no null handles.
    if (cursor) cursor_map()[cursor_id] = cursor;
    else cursor_map().erase(cursor_id);
}

int map_space_scroll_tool(int tool) {
    if (!space_scroll_option) return tool;
    if (tool == 1) return 101;
    if (tool == 10) return 102;
    return tool;
}

void broadcast_tool_mode(int tool, int kind) { notify_app_tool_mode_changed(tool, kind); }

int key_binding_command(int key, bool ctrl, bool shift, bool alt) {
    // The modifiers are part of the key and must match exactly: a binding for ctrl alone is not
    // found while shift is held too.
    const auto found = key_bindings().find(key_combination{key, ctrl, shift, alt});
    return found == key_bindings().end() ? kUnboundCommand : found->second;
}

void set_key_binding_command(int key, bool ctrl, bool shift, bool alt, int command) {
    if (command == kUnboundCommand) key_bindings().erase(key_combination{key, ctrl, shift, alt});
    else key_bindings()[key_combination{key, ctrl, shift, alt}] = command;
}

int key_scroll_step() { return 0; }

unsigned char key_binding_has_priority() { return g_priority; }

void set_key_binding_priority(unsigned char priority) { g_priority = priority; }

bool match_modifier_keys(const std::string& key_text) {
    // A non-zero priority decides first, and the held keys are then not read.
    return !g_priority && modifiers_match_key_text(held_modifiers(), key_text);
}
