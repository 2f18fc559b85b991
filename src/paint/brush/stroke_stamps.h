#pragma once
// The program-wide stroke marks that the dab kernels read and write (GUI thread, or the worker
// rows of one dab, which only read them).
#include <cstdint>

namespace paint {

// The mark of the current stroke, 1 to 254, written into the cells its dabs touch.
extern int32_t stroke_stamp;
// The stamp that the stroke eraser removes; -2 while no target has been chosen in this stroke,
// -1 while the first dab is still to choose it.
extern int32_t erase_target_stamp;
// Whether the dabs of the current stroke write stroke_stamp into the cells.
extern uint8_t stamping_on;

}  // namespace paint
