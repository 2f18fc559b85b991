#pragma once
// What the processor runs beyond the baseline, read once. The checks live in a file built for
// the baseline, so that choosing a wider copy of a kernel never itself runs a wider instruction.

namespace paint {

bool cpu_has_avx2();
// AVX-512 F and BW: the byte operations of the stream and tile codecs.
bool cpu_has_avx512bw();
// AVX-512 F, BW, VL and DQ: the blend and brush kernels' widest copies.
bool cpu_has_avx512();

}  // namespace paint
