#pragma once
// The view commands 0x8B01-0x8B76 of the current canvas view: new views and tabs, zoom,
// rotation, mirroring, scrolling, the display-quality switches, the ruler switch, the symmetry
// modes and the saved vanishing points of the perspective ruler. The command dispatcher asks
// is_view_command_enabled and then runs run_view_command, which hands the id to the view's
// run_command.
#include <cstdint>

namespace paint {

class CanvasView;

bool is_view_command_enabled(CanvasView* view, int32_t id);
// Nothing for a null view.
void run_view_command(CanvasView* view, int32_t id);

// The rotation buttons' steps of 150 tenths of a degree: down to the first multiple below the
// rotation (-3600 read as 3600, 3600 when none), up to the first above it (3600 read as -3600,
// -3600 when none).
int rotation_step_down(int tenths);
int rotation_step_up(int tenths);

// A scroll key whose message is this many milliseconds old or older scrolls no more, so that a
// held key stops scrolling when released.
constexpr uint32_t kStaleScrollMs = 100;

}  // namespace paint
