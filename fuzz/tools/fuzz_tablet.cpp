// Random pen packets through the tablet's hold-back, smoothing and correction: every position
// and pressure that comes out, and every one still waiting, stays a finite number.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "paint/settings/config_params.h"
#include "paint/tools/tablet.h"

namespace {

class fuzz_tablet : public paint::c_tablet {
public:
    fuzz_tablet() : c_tablet(nullptr) {}
    void init_device() override {}
    void poll(int, int) override {}
    void push(double px, double py, double p)
    {
        paint::c_packet* packet = new_packet();
        *packet = paint::c_packet();
        packet->x = packet->orig_x = px;
        packet->y = packet->orig_y = py;
        packet->pressure = packet->orig_pressure = p;
        packets.push_back(packet);
    }
};

void check(const paint::c_packet& p)
{
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.pressure))
        std::abort();
}

int32_t read32(const uint8_t* d)
{
    return static_cast<int32_t>(static_cast<uint32_t>(d[0]) | static_cast<uint32_t>(d[1]) << 8 |
                                static_cast<uint32_t>(d[2]) << 16 | static_cast<uint32_t>(d[3]) << 24);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    paint::params::tablet_correction = data[3] % 101;
    fuzz_tablet t;
    t.begin_stroke();
    t.pen_down = true;
    const bool correction = data[0] & 1;
    // Raw values, so that out-of-range levels and strengths are tried too.
    t.set_stroke_correction(static_cast<int8_t>(data[1]), static_cast<int8_t>(data[2]), correction);
    size_t at = 4;
    // A record: an operation byte, then for a packet x and y as the device's eighths of a pixel
    // and a raw pressure out of 1023.
    while (at < size && t.packets.size() < 300) {
        const uint8_t op = data[at++];
        if (op % 8 < 5 && at + 10 <= size) {
            const double p = paint::c_tablet_base::pressure_of(data[at + 8] | (data[at + 9] & 3) << 8, 1023, t.count == 0);
            ++t.count;
            t.push(read32(data + at) * 0.125 - 0.5, read32(data + at + 4) * 0.125 - 0.5, p);
            at += 10;
        } else if (op % 8 == 5 && correction) {
            t.advance_corrected();
        } else if (op % 8 == 6) {
            t.pen_down = false;
        }
        if (correction) {
            t.collect_corrected();
            for (int i = 0; i < t.settled.size(); ++i)
                check(*t.settled[i]);
        } else {
            while (t.next_packet())
                check(*t.packets[t.read_index - 1]);
        }
    }
    for (int i = 0; i < t.packets.size(); ++i)
        check(*t.packets[i]);
    return 0;
}
