// The dab kernels compiled for AVX-512 (this file is built with it); used when the processor
// has it.
#define KV_DAB_ISA dab_avx512
#include "paint/brush/dab_kernel_loops.h"
