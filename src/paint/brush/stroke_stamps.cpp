/*
 * Sets the stroke marks' starting values: stamping on, mark 1, eraser target unchosen.
 */
#include "paint/brush/stroke_stamps.h"

namespace paint {

int32_t stroke_stamp = 1;
int32_t erase_target_stamp = -1;
uint8_t stamping_on = 1;

}  // namespace paint
