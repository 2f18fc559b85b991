// The brush types' jitter values: a fixed table of 32768 values in 0 .. 32767 read in a circle.
#include <array>
#include <cstdint>

#include "paint/brush_engine/brush_fills.h"

namespace paint {

namespace {

constexpr int kJitterCount = 32768;

// The first entries as given; the rest continue with a fixed linear congruential sequence, so
// every run of the program sees the same table.
const std::array<uint16_t, kJitterCount>& jitter_table() {
    static const std::array<uint16_t, kJitterCount> table = [] {
        std::array<uint16_t, kJitterCount> t{};
        const uint16_t head[] = {24258, 5578, 29245, 16213, 13001, 1452, 20024, 1639};
        uint32_t state = 1639;
        for (int i = 0; i < kJitterCount; ++i) {
            state = state * 1103515245u + 12345u;
            t[i] = i < 8 ? head[i] : static_cast<uint16_t>((state >> 16) & 0x7fff);
        }
        return t;
    }();
    return table;
}

int g_position = 0;

}  // namespace

int brush_jitter_random() {
    g_position = g_position + 1 >= kJitterCount ? 0 : g_position + 1;
    return 2 * jitter_table()[g_position];
}

int brush_jitter_position() { return g_position; }

void set_brush_jitter_position(int position) {
    g_position = position >= 0 && position < kJitterCount ? position : 0;
}

}  // namespace paint
