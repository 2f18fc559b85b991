/*
 * Carries pen samples through a stroke in reusable heap packets. begin_stroke empties both stroke
 * lists into the pool, add_point or a device's poll takes packets out and appends them, and
 * next_packet copies them one at a time into the current-sample fields. A packet pointer may sit
 * in only one list, because each list deletes what it holds. The cursor bookkeeping is shared by
 * the process, not kept per tablet.
 */
#include "paint/tools/tablet_base.h"

#include <algorithm>

namespace paint {

namespace {

void delete_all(c_packets& list)
{
    for (int i = 0; i < list.size(); ++i)
        delete list[i];
    list.resize(0);
}

void move_to_pool(c_packets& from, c_packets& pool)
{
    while (!from.empty()) {
        pool.push_back(from.back());
        from.pop_back();
    }
}

}  // namespace

c_packets::~c_packets() { delete_all(*this); }

tablet_cursors& tablet_state()
{
    static tablet_cursors state;
    return state;
}

c_tablet_base::c_tablet_base(HWND owner) : owner(owner) {}

c_tablet_base::~c_tablet_base() = default;

c_packet* c_tablet_base::new_packet()
{
    if (pool.empty())
        return new c_packet();
    // A pooled packet still carries its last sample, so callers assign a fresh c_packet before
    // filling it.
    c_packet* packet = pool.back();
    pool.pop_back();
    return packet;
}

void c_tablet_base::begin_stroke()
{
    init_device();
    tablet_cursors& state = tablet_state();
    state.stroke_cursor_id = -1;
    state.stroke_pressure = 0;
    count = 0;
    read_index = 0;
    in_stroke = true;
    move_to_pool(packets, pool);
    move_to_pool(other_packets, pool);
}

void c_tablet_base::end_stroke()
{
    tablet_cursors& state = tablet_state();
    state.stroke_cursor_id = -1;
    state.stroke_pressure = 0;
    // The packets and read_index are left alone, so queued samples can still be read until the
    // next begin_stroke.
    in_stroke = false;
    count = 0;
}

void c_tablet_base::add_point(int px, int py, int p)
{
    c_packet* packet = new_packet();
    *packet = c_packet();
    packet->x = packet->orig_x = px;
    packet->y = packet->orig_y = py;
    packet->pressure = packet->orig_pressure = p;
    packets.push_back(packet);
}

int c_tablet_base::packet_count() { return packets.size(); }

bool c_tablet_base::next_packet()
{
    if (read_index >= packets.size())
        return false;
    const c_packet* packet = packets[read_index++];
    x = packet->x;
    y = packet->y;
    pressure = packet->pressure;
    status = packet->status;
    time = packet->time;
    return true;
}

double c_tablet_base::pressure_of(double raw, double max, bool first_of_stroke)
{
    // With max 1024, raw 512 gives 2047 and raw 1024 gives 4095; raw 0 would give -1 and is raised
    // to 0.
    double p = std::max(raw * kFullPressure / max - 1, 0.0);
    if (first_of_stroke)
        p = std::min(p, 0.1);
    return p;
}

void c_tablet_base::file_packet(c_packet* packet)
{
    const tablet_cursors& state = tablet_state();
    const bool other = state.second_device && state.stroke_pressure > 0 &&
                       static_cast<int64_t>(packet->cursor_id) != state.stroke_cursor_id;
    (other ? other_packets : packets).push_back(packet);
}

}  // namespace paint
