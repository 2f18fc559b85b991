#pragma once
// The most undo records a picture keeps beyond the newest; the configuration sets it from its
// undo-count setting at start-up and stores it back at exit.

namespace paint {

extern int undo_stack_limit;

}  // namespace paint
