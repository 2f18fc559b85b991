#pragma once
// Growing and shrinking an 8-bit mask by a disc: within a width x height area every result byte
// is the maximum (expand) or the minimum (contract) of the source bytes at the positions of the
// area that lie within the disc of the radius around it (dx² + dy² <= r²). Bytes outside the
// area take no part and are not written.
#include <cstdint>
#include <vector>

namespace paint {

enum class DiscMorph { contract, expand };

// For d = 0 .. radius, the largest x with x² + d² <= radius². Throws "error" for a negative radius.
std::vector<int> disc_half_widths(int radius);

// The filter by stamping: each source byte lowers (contract) or raises (expand) the result over
// its disc, but only inside the box bounded by the nearest bytes of its own row and column that
// are not greater (contract) or not smaller (expand); those neighbours' discs cover the rest.
// A radius larger than width + height acts as width + height. Throws "error" for a negative
// radius or size.
void disc_filter(const uint8_t* src, int64_t src_stride, uint8_t* dst, int64_t dst_stride, int width, int height,
                 int radius, DiscMorph op);
// The same result computed plainly, position by position over the disc bitmap (`fill_disc`).
void disc_filter_reference(const uint8_t* src, int64_t src_stride, uint8_t* dst, int64_t dst_stride, int width,
                           int height, int radius, DiscMorph op);

}  // namespace paint
