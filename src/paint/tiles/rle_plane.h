#pragma once
// Run-length coding of one byte plane: count values taken every `stride` bytes.
//
// Packets start with a control byte n read as signed: n in -1..-127 is a literal of -n values
// that follow; n in 1..127 repeats the single following value n times. The encoder never emits
// 0 or -128; the decoder skips such control bytes.
#include <cstddef>
#include <cstdint>

namespace paint {

// Bytes rle_encode_plane writes for the same plane.
int rle_plane_size(const uint8_t* plane, int count, int stride);

// rle_plane_size, but stops counting once the size is known to exceed `limit` (then returns a
// value above `limit`). Lets the tile compressor give up early on incompressible tiles.
int rle_plane_size_capped(const uint8_t* plane, int count, int stride, int limit);

// Encodes the plane into out (which must hold rle_plane_size bytes); returns the bytes written.
int rle_encode_plane(uint8_t* out, const uint8_t* plane, int count, int stride);

// rle_encode_plane in one pass with a budget: stops once more than `limit` bytes are written
// and then returns a value above `limit`. out must hold limit + kRleEncodeOvershoot(count)
// bytes. A plane within the budget gets exactly rle_encode_plane's bytes; past it, out holds
// nothing of use.
int rle_encode_plane_capped(uint8_t* out, const uint8_t* plane, int count, int stride, int limit);
// Bytes the capped encoder may write past its budget: one run and one literal of the plane.
constexpr int kRleEncodeOvershoot(int count) { return 2 * count + 2 * (count / 127 + 1); }

// Decodes one plane, writing count values every `stride` bytes of out, reading at most in_size
// bytes; returns the bytes consumed. Never writes more than count values; values that a short
// or damaged input does not supply are set to 0.
int rle_decode_plane(uint8_t* out, const uint8_t* in, std::size_t in_size, int count, int stride);

// rle_decode_plane into a packed plane (stride 1) whose buffer has kRleDecodeSlack writable
// bytes after the count values: runs and literals are moved 16 bytes at a time and may write
// garbage into up to 15 bytes past the values they produce. Same results and consumption as
// rle_decode_plane.
constexpr int kRleDecodeSlack = 16;
// Where the processor has AVX-512 the copy of tile_codec_avx512.h runs, which moves 64 bytes
// at a time and writes nothing past the values; rle_decode_plane_packed_16 is the copy for
// every other processor.
int rle_decode_plane_packed(uint8_t* out, const uint8_t* in, std::size_t in_size, int count);
int rle_decode_plane_packed_16(uint8_t* out, const uint8_t* in, std::size_t in_size, int count);

// Test seam: false runs the codec's 16-byte copies even where the processor has AVX-512, so
// that both can be checked (true: AVX-512 where the processor has it). Returns the previous
// setting. Not for use while tiles are coded on other threads.
bool use_wide_tile_codec(bool wide);
// Whether the AVX-512 copies run.
bool wide_tile_codec();

// Plain reference versions, one value at a time, kept for the tests and the benchmarks.
namespace tile_reference {
// Writes nothing when out is null; returns the encoded size either way.
int rle_encode_plane(uint8_t* out, const uint8_t* plane, int count, int stride);
int rle_plane_size(const uint8_t* plane, int count, int stride);
int rle_decode_plane(uint8_t* out, const uint8_t* in, std::size_t in_size, int count, int stride);
}  // namespace tile_reference

}  // namespace paint
