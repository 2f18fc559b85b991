// Random pen packets through the tablet's hold-back, smoothing and correction: every position
// and pressure that comes out, and every one still waiting, stays a finite number; the
// correction's step agrees to the bit with its plain twin on a second pair of tablets.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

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

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Steps the correction of both tablets once or twice, the fast one and its plain twin, and
// stops the run when they part.
void step_twins(fuzz_tablet& fast, fuzz_tablet& plain)
{
    for (int k = 0; k < 2; ++k) {
        const bool stepped = fast.correction_step();
        if (plain.correction_step_plain() != stepped || fast.read_index != plain.read_index)
            std::abort();
        for (int i = 0; i < fast.packets.size(); ++i) {
            const paint::c_packet& f = *fast.packets[i];
            const paint::c_packet& p = *plain.packets[i];
            if (!same_bits(f.x, p.x) || !same_bits(f.y, p.y) || !same_bits(f.pressure, p.pressure))
                std::abort();
        }
        if (!stepped)
            return;
    }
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
    fuzz_tablet t, fast, plain;
    const bool correction = data[0] & 1;
    for (fuzz_tablet* tablet : {&t, &fast, &plain}) {
        tablet->begin_stroke();
        tablet->pen_down = true;
        // Raw values, so that out-of-range levels and strengths are tried too.
        tablet->set_stroke_correction(static_cast<int8_t>(data[1]), static_cast<int8_t>(data[2]), correction);
    }
    size_t at = 4;
    // A record: an operation byte, then for a packet x and y as the device's eighths of a pixel
    // and a raw pressure out of 1023.
    while (at < size && t.packets.size() < 300) {
        const uint8_t op = data[at++];
        if (op % 8 < 5 && at + 10 <= size) {
            const double p = paint::c_tablet_base::pressure_of(data[at + 8] | (data[at + 9] & 3) << 8, 1023, t.count == 0);
            ++t.count;
            const double x = read32(data + at) * 0.125 - 0.5, y = read32(data + at + 4) * 0.125 - 0.5;
            t.push(x, y, p);
            if (correction) {
                fast.push(x, y, p);
                plain.push(x, y, p);
            }
            at += 10;
        } else if (op % 8 == 5 && correction) {
            t.advance_corrected();
        } else if (op % 8 == 6) {
            t.pen_down = fast.pen_down = plain.pen_down = false;
        }
        if (correction) {
            step_twins(fast, plain);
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
