#pragma once
// The tablet of a canvas view: its packet queue, polled state and stroke-correction lists. This
// class is the mouse-only tablet, which reads no device: the mouse path reaches the queue through
// add_point, and the canvas view feeds the queue to the brush engine as it would a pen's.
// Device tablets derive from it. GUI thread only.
#include <cstdint>
#include <vector>

namespace paint {

// One queued pen sample.
struct c_tablet_packet {
    double x = 0;  // screen position
    double y = 0;
    double pressure = 0;  // 0..4096
    double time = 0;      // message time, ms
    // Orientation values (angle, tilt, twist on a device); bit 4 of the first is the pen
    // button.
    int32_t values[3] = {0, 0, 0};
};

class c_tablet {
public:
    static constexpr int32_t kPenButtonBit = 0x10;

    c_tablet() = default;
    virtual ~c_tablet() = default;
    c_tablet(const c_tablet&) = delete;
    c_tablet& operator=(const c_tablet&) = delete;

    // Begins a pen stroke: the packet queue is emptied.
    virtual void begin_stroke();
    // Reads the device at the client point into `latest`; the mouse tablet reads nothing.
    virtual void poll(int x, int y);
    // Queues a sample of the mouse path (screen position, pressure), stamped with the message
    // time, its orientation values 0.
    virtual void add_point(double screen_x, double screen_y, double pressure);
    virtual void end_stroke();
    virtual int packet_count() const;
    // Makes the next queued packet `current`; false when none is left.
    virtual bool next_packet();
    // Rebuilds the settled and tail lists from the raw packets. The settled list holds the
    // packets that became final since the last rebuild of the stroke (each is fed once); the
    // mouse tablet corrects nothing, so every new packet is final and there is no tail.
    virtual void rebuild_corrected_lists();
    // Moves the correction on without rebuilding the lists; nothing for the mouse tablet.
    virtual void advance_correction();

    uint8_t in_stroke = 0;
    int32_t button_word = 0;  // of the latest packet
    double last_packet_time = 0;
    // The stroke-correction window (packets) and the interval the canvas view derives from it.
    int32_t correction_window = 0;
    int32_t correction_interval = 0;
    // The current brush's two stroke-correction settings and whether the corrected or the plain
    // packet list is used for the correction.
    int32_t correction_settings[2] = {0, 0};
    uint8_t use_corrected_list = 0;
    // The queue of the stroke, and the lists a correction pass rebuilds from it.
    std::vector<c_tablet_packet> raw_packets;
    std::vector<c_tablet_packet> settled_packets;
    std::vector<c_tablet_packet> tail_packets;
    // The packet next_packet made current, and the newest packet poll read.
    c_tablet_packet current;
    c_tablet_packet latest;
    // Set by the canvas view's hover from the latest packet's pen-button bit.
    uint8_t pen_button = 0;
    // Set while the vector freehand tool records packets.
    uint8_t packet_flag = 0;

protected:
    size_t read_position_ = 0;     // of next_packet
    size_t settled_position_ = 0;  // raw packets settled by earlier rebuilds
};

}  // namespace paint
