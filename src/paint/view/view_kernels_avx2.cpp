// The view kernels' run loops compiled for AVX2 (this file is built with -mavx2); used when the
// processor has it.
#define KV_VIEW_ISA view_avx2
#include "paint/view/view_run_loops.h"
