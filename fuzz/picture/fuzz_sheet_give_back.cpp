// libFuzzer target: the sheet's giving back. The bytes choose a picture size, a budget of a few
// tile rows, slices that stop after a count of work units (never on time) and how often blocks
// coming into memory go on with the work, then a run of steps on twin pictures, one whose sheet
// gives back and one whose sheet never does: lines across the picture, short strokes, undos,
// redos, fills, idle steps, and refreshes and idle steps inside the strokes. After every step both
// must hold the same layer bytes and the same sheet cells.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "fuzz/picture/byte_source.h"
#include "paint/brush_engine/sheet_twins.h"

namespace {

using namespace sheet_twins;

constexpr int kMostSteps = 12;

void check(const std::string& difference, int step)
{
    if (difference.empty())
        return;
    std::fprintf(stderr, "step %d: %s\n", step, difference.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    byte_source in(data, size);
    // From one tile row (the sheet keeps everything below 2 MB of cells) to a large page holding
    // parts of two rows or less than one.
    const int width = 512 + 64 * in.below(48), height = 64 + 32 * in.below(6);
    const uint64_t row = uint64_t(width + 2) * 64 * sizeof(paint::be_cell);
    const paint::c_paper::give_back_policy policy{row * uint64_t(in.below(3)) + 1, uint32_t(in.below(3)), 1,
                                                  uint32_t(1 + in.below(16)), UINT32_MAX, UINT32_MAX,
                                                  uint32_t(1 + in.below(8))};
    std::mt19937 rng(uint32_t(in.next()) << 8 | uint32_t(in.next()));
    Twins twins{width, height, policy, in.below(2) == 1};
    static const char kSteps[] = "AAAASuriIRF";
    for (int step = 0; step < kMostSteps && in.more(); ++step) {
        twins.step(kSteps[in.below(int(sizeof kSteps) - 1)], rng);
        check(twins.difference(), step);
    }
    twins.settle();
    check(twins.difference(), kMostSteps);
    return 0;
}
