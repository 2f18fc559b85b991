/*
 * Answers every enable query with false and leaves every run call without effect, whatever the id.
 * The sample-brush and tool blocks have a run function but no enable query, because their enabling
 * does not depend on the id: one is always enabled, the other while not drawing.
 */
#include "app/seams/command_handlers.h"

namespace paint {

bool is_file_command_enabled(int32_t) { return false; }
void run_file_command(int32_t) {}
bool is_edit_command_enabled(int32_t) { return false; }
void run_edit_command(int32_t) {}
bool is_image_command_enabled(int32_t) { return false; }
void run_image_command(int32_t) {}
bool is_layer_command_enabled(int32_t) { return false; }
void run_layer_command(int32_t) {}
bool is_select_command_enabled(int32_t) { return false; }
void run_select_command(int32_t) {}
bool is_path_command_enabled(int32_t) { return false; }
void run_path_command(int32_t) {}
void run_sample_brush_command(int32_t) {}
void run_tool_command(int32_t) {}
bool is_window_command_enabled(int32_t) { return false; }
void run_window_command(int32_t) {}
bool is_help_command_enabled(int32_t) { return false; }
void run_help_command(int32_t) {}
bool is_option_command_enabled(int32_t) { return false; }
void run_option_command(int32_t) {}

}  // namespace paint
