/*
 * Turns motion records into view motions, dropping small values: with k 150, 200 gives 50 and 100
 * gives 0.
 */
#include "app/core/space_mouse.h"

namespace paint {

int32_t dead_zone(int32_t v, int32_t k)
{
    if (v > 0)
        return v - k > 0 ? v - k : 0;
    return v + k < 0 ? v + k : 0;
}

view_motion motion_from_record(const int32_t record[6])
{
    return {-dead_zone(record[5], 150), -dead_zone(record[3], 150), -dead_zone(record[1], 150),
            -dead_zone(record[4], 500)};
}

}  // namespace paint
