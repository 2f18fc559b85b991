#pragma once
// The optional 3D-mouse library's three entry points, null until a main window binds the
// library, and the turning of its motion record into a view motion.
#include <cstdint>

namespace paint {

struct snavi_entry_points {
    // Nonzero when the message belongs to the 3D mouse.
    int (*event_filter)(void* message, long* result) = nullptr;
    // 1: the motion ended; 2: motion data is ready.
    int (*get_event_type)() = nullptr;
    // Fills and answers the caller's record of six 32-bit integers.
    int32_t* (*get_motion_data)(int32_t* record) = nullptr;

    bool present() const { return event_filter && get_event_type && get_motion_data; }
};
snavi_entry_points& snavi_api();

// The value with a dead zone of k: v - k above 0 (never below 0), v + k otherwise (never above 0).
int32_t dead_zone(int32_t v, int32_t k);

// What a motion record does to the current view: pan by (-D150(m6), -D150(m4)), zoom by
// -D150(m2), turn by -D500(m5) (m1 is the record's first value).
struct view_motion {
    int32_t pan_x, pan_y, zoom, rotation;
};
view_motion motion_from_record(const int32_t record[6]);

}  // namespace paint
