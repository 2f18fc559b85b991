#include "paint/seams/undo_limit.h"

namespace paint {

int undo_stack_limit = 10;

}  // namespace paint
