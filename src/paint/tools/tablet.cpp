#include "paint/tools/tablet.h"

#include <cstddef>

#include "platform/win32_window.h"

namespace paint {

void c_tablet::begin_stroke()
{
    raw_packets.clear();
    read_position_ = 0;
    settled_position_ = 0;
}

void c_tablet::poll(int, int) {}

void c_tablet::add_point(double screen_x, double screen_y, double pressure)
{
    c_tablet_packet packet;
    packet.x = screen_x;
    packet.y = screen_y;
    packet.pressure = pressure;
    packet.time = static_cast<double>(GetMessageTime());
    raw_packets.push_back(packet);
}

void c_tablet::end_stroke() {}

int c_tablet::packet_count() const { return static_cast<int>(raw_packets.size()); }

bool c_tablet::next_packet()
{
    if (read_position_ >= raw_packets.size()) return false;
    current = raw_packets[read_position_++];
    last_packet_time = current.time;
    return true;
}

void c_tablet::rebuild_corrected_lists()
{
    settled_packets.assign(raw_packets.begin() + static_cast<std::ptrdiff_t>(settled_position_), raw_packets.end());
    settled_position_ = raw_packets.size();
    tail_packets.clear();
}

void c_tablet::advance_correction() {}

}  // namespace paint
