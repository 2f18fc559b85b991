#pragma once
// The enable rules and handlers of the id blocks, for every id without a command object. Each
// rule gets only ids of its block and answers whether the id may run now; an id of a block that
// the block does not list is disabled and does nothing. A handler does nothing when the picture,
// layer, view, brush or application it needs is missing.
#include <cstdint>

namespace paint {

class AlphaChannel;
class Layer;
class Pic;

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
bool is_tool_command_enabled(int32_t id);      // 0x8Cxx, the listed ids while not drawing
void run_tool_command(int32_t id);
bool is_window_command_enabled(int32_t id);    // 0x8Dxx
void run_window_command(int32_t id);
bool is_help_command_enabled(int32_t id);      // 0x8Exx
void run_help_command(int32_t id);
// The option ids 0x9002-0x90EC; the handler gets every id outside the other blocks.
bool is_option_command_enabled(int32_t id);
void run_option_command(int32_t id);

// The rows of the layer block that move through the layer stack (0x8553-0x8582): the
// neighbours' moves, the layer-mask edit mode, the mask and selection exchanges and the two
// conversions. True when the id was one of them.
bool run_layer_stack_command(int32_t id);

// The nearest listed layer below or above the current one; null when there is none.
Layer* listed_layer_below(Pic* pic);
Layer* listed_layer_above(Pic* pic);
// Where the current layer moves up or down past closed folders (the layer it goes above or
// below); null when it cannot move.
Layer* move_up_target(Pic* pic);
Layer* move_down_target(Pic* pic);

// The two sample brushes of 0x8901 and 0x8902 as brush text (code page 932).
const char* sample_brush_text(int32_t id);

}  // namespace paint
