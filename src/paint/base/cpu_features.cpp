/*
 * Each answer sits in a function-local static, so the processor is asked on the first call and
 * later calls return the stored result.
 */
#include "paint/base/cpu_features.h"

namespace paint {

bool cpu_has_avx2() {
    static const bool runs = __builtin_cpu_supports("avx2");
    return runs;
}

bool cpu_has_avx512bw() {
    static const bool runs = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
    return runs;
}

bool cpu_has_avx512() {
    static const bool runs = cpu_has_avx512bw() && __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512dq");
    return runs;
}

}  // namespace paint
