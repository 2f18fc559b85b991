#pragma once
// Running a command by id through the application's command dispatcher, as the tools do (the
// lasso and the shape drags deselect with 34306, the free transform undoes with 0x8301, the option
// 0x9085 clears the manga-panel guides). Until the dispatcher exists a stand-in runs these three
// on the current picture and view; the application installs its dispatcher here.
#include <cstdint>

namespace paint {

constexpr int32_t kDeselectAllCommand = 0x8602;  // 34306
constexpr int32_t kUndoCommand = 0x8301;
constexpr int32_t kClearKomaGuidesCommand = 0x9085;

// Runs the command through the installed dispatcher (inside a canvas view, whose own run_command
// runs view commands, call it as paint::run_command), or else the stand-in: 34306 deselects the
// current picture, 0x8301 undoes its last step, 0x9085 clears the current canvas view's guides,
// any other id does nothing.
void run_command(int32_t id);
using command_runner = void (*)(int32_t id);
// Installs the dispatcher (null returns to the stand-in); returns the one it replaces.
command_runner set_command_runner(command_runner runner);

}  // namespace paint
