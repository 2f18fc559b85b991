#pragma once
// What the processor runs beyond the baseline, read once. The checks live in a file built for
// the baseline, so that choosing a wider copy of a kernel never itself runs a wider instruction.
//
// Pixel kernels (blend/blend_kernel_loops.h, brush/dab_kernel_loops.h, the view, bitmap, filter and
// PSD row kernels) are plain C++ written for the loop vectoriser (word-wide pixels or one array per
// value, branch-free selects, float arithmetic proven exact for its ranges), built with -O3
// -fno-trapping-math more than once: a baseline copy and an AVX2 copy (the blend and dab kernels
// and the tile codec also an AVX-512 copy) chosen at run time through these checks. Each has a
// plain twin in a reference namespace, tested bit for bit; the tests run every copy the processor
// has.

namespace paint {

bool cpu_has_avx2();
// AVX-512 F and BW: the byte operations of the stream and tile codecs.
bool cpu_has_avx512bw();
// AVX-512 F, BW, VL and DQ: the blend and brush kernels' widest copies.
bool cpu_has_avx512();

}  // namespace paint
