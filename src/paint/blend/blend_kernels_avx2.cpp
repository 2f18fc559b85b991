// The blend kernels compiled for AVX2 (this file is built with -mavx2); used when the processor
// has it.
#define KV_BLEND_ISA blend_avx2
#include "paint/blend/blend_kernel_loops.h"
