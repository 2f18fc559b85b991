// The dab kernels compiled for AVX2 (this file is built with -mavx2); used when the processor
// has it.
#define KV_DAB_ISA dab_avx2
#include "paint/brush/dab_kernel_loops.h"
