#pragma once
// The enable rules and handlers of the id blocks, which the dispatcher consults for every id
// without a command object. Each block's rule gets only ids of its block and answers whether the
// id may run now; its handler does nothing when what it needs (picture, layer, view) is missing.
// Until the blocks are filled in they answer disabled and do nothing (seams/command_handlers.cpp).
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

// One block's rule and handler as the dispatcher holds them. The table starts with the functions
// above (the view block with the current canvas view's, the script block with the script host's);
// a block can be given another pair, as tests do. A null rule answers false, a null handler does
// nothing.
struct command_block_handler {
    bool (*enabled)(int32_t id) = nullptr;
    void (*run)(int32_t id) = nullptr;
};
// The blocks are named by their base (0x8200 ... 0xA000); 0x9000 names the options together with
// every id outside the blocks. Returns the pair replaced.
command_block_handler set_command_block_handler(int32_t base, command_block_handler handler);
command_block_handler command_block_handler_of(int32_t base);

}  // namespace paint
