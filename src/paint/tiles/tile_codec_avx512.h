#pragma once
// The tile decoder's copies for processors with AVX-512 (F and BW), built in a file of their own
// with those instructions and chosen at run time (when cpu_has_avx512bw()). Each gives exactly the results of its plain
// counterpart: rle_decode_plane_packed and the planes' interleave of t_tile::decode_rgba.
#include <cstddef>
#include <cstdint>

namespace paint {
namespace tile_avx512 {

// rle_decode_plane_packed with 64-byte masked moves: it writes the count values and nothing
// past them, so it needs no slack after the plane.
int rle_decode_plane_packed(uint8_t* out, const uint8_t* in, std::size_t in_size, int count);

// The encoder's scans over a plane of interleaved pixels (stride 4), sixteen values a step: the
// first value from j on that differs from v, or that equals its predecessor; each stops
// stepping (returning where it stopped) before a load would pass byte 4 x count of the plane's
// pixels (plane may start up to 3 bytes into them).
int skip_equal_to(const uint8_t* plane, int j, int count, uint8_t v);
int skip_unlike_neighbours(const uint8_t* plane, int j, int count);

// The same into a plane followed by kPadding writable bytes: whole 64-byte stores, which may
// write garbage into up to 63 bytes past the count values.
constexpr int kPadding = 64;
int rle_decode_plane_padded(uint8_t* out, const uint8_t* in, std::size_t in_size, int count);

// Interleaves four planes of n bytes (n a multiple of 64) into n BGRA pixels.
void interleave_planes(uint8_t* out, const uint8_t* b, const uint8_t* g, const uint8_t* r, const uint8_t* a, int n);

}  // namespace tile_avx512
}  // namespace paint
