#pragma once
// Holds view_motion and its helpers.
// The turning of the 3D-mouse library's motion record into a view motion.
#include <cstdint>

namespace paint {

// The value with a dead zone of k: v - k above 0 (never below 0), v + k otherwise (never above 0).
int32_t dead_zone(int32_t v, int32_t k);

// What a motion record does to the current view: pan by (-D150(m6), -D150(m4)), zoom by
// -D150(m2), turn by -D500(m5) (m1 is the record's first value).
struct view_motion {
    int32_t pan_x, pan_y, zoom, rotation;
};
view_motion motion_from_record(const int32_t record[6]);

}  // namespace paint
