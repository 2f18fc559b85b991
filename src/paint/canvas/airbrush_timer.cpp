/*
 * Gives the timer's tick an empty body, so ticking changes nothing.
 */
#include "paint/canvas/airbrush_timer.h"

namespace paint {

void c_airbrush_timer::on_timer(int) {}

}  // namespace paint
