// The blend kernels compiled for AVX-512 (this file is built with the AVX-512 foundation, byte
// and word, vector length and doubleword options, vectorising with 512-bit registers); used when
// the processor has them.
#define KV_BLEND_ISA blend_avx512
#include "paint/blend/blend_kernel_loops.h"
