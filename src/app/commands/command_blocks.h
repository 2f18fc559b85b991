#pragma once
// How the dispatcher reaches the enable rules and handlers of the id blocks, which it consults
// for every id without a command object. Each block's rule gets only ids of its block and answers
// whether the id may run now; its handler does nothing when what it needs (picture, layer, view)
// is missing.
#include <cstdint>

#include "app/commands/command_handlers.h"

namespace paint {

// One block's rule and handler as the dispatcher holds them. The table starts with the blocks'
// functions (app/command_handlers.h), the view block with the current canvas view's and
// the script block with the script host's; a block can be given another pair, as tests do. A
// null rule answers false, a null handler does nothing.
struct command_block_handler {
    bool (*enabled)(int32_t id) = nullptr;
    void (*run)(int32_t id) = nullptr;
};
// The blocks are named by their base (0x8200 ... 0xA000); 0x9000 names the options together with
// every id outside the blocks. Returns the pair replaced.
command_block_handler set_command_block_handler(int32_t base, command_block_handler handler);
command_block_handler command_block_handler_of(int32_t base);

}  // namespace paint
