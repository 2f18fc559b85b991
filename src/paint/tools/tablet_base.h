#pragma once
// The pen samples of a canvas view: one packet per sample, pooled and reused, and the tablet
// base that holds the current sample and the packet lists of a stroke and serves the mouse path.
// The device tablets (Wintab, the pointer library) derive from it through `c_tablet`, which
// steadies the stroke. GUI thread only.
#include <cstdint>

#include "paint/base/ptrvector.h"
#include "platform/win32_window.h"

namespace paint {

// One pen sample. Positions are screen pixels; pressure runs 0 .. 4095 (4096 full).
class c_packet {
public:
    virtual ~c_packet() = default;

    int32_t status = 0;  // Wintab status bits; 0 for other sources
    double x = 0;        // smoothing and correction move these
    double y = 0;
    double pressure = 0;
    double time = 0;  // Wintab time stamp (ms); 0 for other sources
    // The position and pressure as read; the smoothing pulls positions back toward them.
    double orig_x = 0;
    double orig_y = 0;
    double orig_pressure = 0;
    int32_t azimuth = 0;  // Wintab orientation, tenths of a degree; 0 for other sources
    int32_t altitude = 0;
    uint32_t cursor_id = 0;  // the cursor's physical id; 0 for other sources
};

// A list that owns its packets.
class c_packets : public ptrvector<c_packet> {
public:
    ~c_packets() override;
};

// The process-wide cursor bookkeeping of every tablet.
struct tablet_cursors {
    int64_t first_cursor_id = -1;   // the cursor of the first packet ever read
    int64_t stroke_cursor_id = -1;  // the cursor that owns the stroke; -1 at each stroke start
    double stroke_pressure = 0;     // that cursor's last pressure in tablet-coordinate mode
    // The canvas view's second-device switch: packets of another cursor during a stroke go to
    // `other_packets`.
    bool second_device = false;
};
tablet_cursors& tablet_state();

class c_tablet_base {
public:
    static constexpr int32_t kPenButtonBit = 0x10;  // of `status`: the eraser end of the pen
    static constexpr double kFullPressure = 4096;

    explicit c_tablet_base(HWND owner);
    virtual ~c_tablet_base();
    c_tablet_base(const c_tablet_base&) = delete;
    c_tablet_base& operator=(const c_tablet_base&) = delete;

    virtual void init_device() = 0;
    // Starts a stroke: the device's pressure range read, the bookkeeping reset and every packet
    // of the last stroke back in the pool.
    virtual void begin_stroke();
    // Reads the device; (x, y) is the client point of the message.
    virtual void poll(int x, int y) = 0;
    // Queues a sample of the mouse path (screen position; the tools pass pressure 4095).
    virtual void add_point(int x, int y, int pressure);
    virtual void end_stroke();
    virtual int packet_count();
    // Makes the next packet the current sample; false when none is left.
    virtual bool next_packet();

    // A device's raw pressure in program units: raw x 4096 / max - 1, at least 0; the first
    // packet of a stroke is held to 0.1 so that every pen stroke starts from nothing.
    static double pressure_of(double raw, double max, bool first_of_stroke);

    HWND owner;
    // The current sample.
    double x = 0, y = 0, pressure = 0, time = 0;
    int32_t status = 0, azimuth = 0, altitude = 0;
    c_packets packets;        // of the stroke, oldest first
    c_packets pool;           // free packets
    c_packets other_packets;  // of a second device during the stroke; never read
    int32_t count = 0;        // packets taken from the device in this stroke
    bool pen_down = false;    // set and cleared by the drawing tools
    int32_t read_index = 0;   // the next packet next_packet hands out
    double max_pressure = 0;
    int32_t out_org_x = 0, out_org_y = 0, out_ext_x = 0, out_ext_y = 0;
    bool in_stroke = false;
    // Written by the canvas view: the pen-button flag from its hover and the packet flag the
    // vector freehand tool sets while it records.
    uint8_t pen_button = 0;
    uint8_t packet_flag = 0;

protected:
    // A packet from the pool, or a new one.
    c_packet* new_packet();
    // Files a device packet by the cursor rules: the stroke's own list, or `other_packets` for
    // a second device.
    void file_packet(c_packet* packet);
};

}  // namespace paint
