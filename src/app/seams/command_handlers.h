#pragma once
// The enable rules and handlers of the id blocks until they are filled in: every id answers
// disabled and does nothing.
#include <cstdint>

namespace paint {

bool is_file_command_enabled(int32_t id);      // 0x82xx
void run_file_command(int32_t id);
bool is_edit_command_enabled(int32_t id);      // 0x83xx
void run_edit_command(int32_t id);
bool is_image_command_enabled(int32_t id);     // 0x84xx
void run_image_command(int32_t id);
bool is_layer_command_enabled(int32_t id);     // 0x85xx
void run_layer_command(int32_t id);
bool is_select_command_enabled(int32_t id);    // 0x86xx
void run_select_command(int32_t id);
bool is_path_command_enabled(int32_t id);      // 0x87xx
void run_path_command(int32_t id);
void run_sample_brush_command(int32_t id);     // 0x89xx, always enabled
void run_tool_command(int32_t id);             // 0x8Cxx, enabled while not drawing
bool is_window_command_enabled(int32_t id);    // 0x8Dxx
void run_window_command(int32_t id);
bool is_help_command_enabled(int32_t id);      // 0x8Exx
void run_help_command(int32_t id);
// The option ids 0x9002-0x90EC; the handler gets every id outside the other blocks.
bool is_option_command_enabled(int32_t id);
void run_option_command(int32_t id);

}  // namespace paint
