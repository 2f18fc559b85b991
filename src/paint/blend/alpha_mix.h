#pragma once
// The running state of the brush engine's alpha mix: the dab kernels add each pixel's alpha to
// sum and count while they blend; before each dab the brush type folds the collected average
// into level.
#include <cstdint>

struct alpha_mix {
    int32_t sum;
    int32_t count;
    int32_t level;
    int32_t a1;
    int32_t a2;
};

// Nothing when count <= 0; otherwise level = (level * 26 + a1 * a2 + average * 5) / 32 with the
// integer average sum / count, and sum and count start again from 0.
void alpha_mix_update(alpha_mix& mix);
