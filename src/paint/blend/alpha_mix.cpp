#include "paint/blend/alpha_mix.h"

void alpha_mix_update(alpha_mix& mix) {
    if (mix.count <= 0) return;
    int32_t average = mix.sum / mix.count;
    mix.sum = 0;
    mix.count = 0;
    // 64-bit intermediate: a1 * a2 and level * 26 need not fit 32 bits for unusual parameters.
    mix.level = static_cast<int32_t>((int64_t(mix.level) * 26 + int64_t(mix.a1) * mix.a2 + int64_t(average) * 5) / 32);
}
