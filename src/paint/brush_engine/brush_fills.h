#pragma once
// Free helpers of the engine's fills: a mask scaled by a repeated texture, and the jitter values
// the brush types draw from their fixed table.
namespace paint {

template <class T>
class c_bitmap;

// Each mask byte becomes (mask x T x 257 + 1024) >> 16, T the texture byte at the pixel with the
// texture repeated from the mask's origin. Nothing for a texture without pixels.
void apply_texture_to_mask(c_bitmap<unsigned char>& mask, const c_bitmap<unsigned char>& texture);

// The next jitter value, 0 to 65534: twice the table entry after the read position, which runs
// through the 32768 entries and starts again; it continues across strokes and pictures.
int brush_jitter_random();
// The read position (tests and the application's state).
int brush_jitter_position();
void set_brush_jitter_position(int position);

}  // namespace paint
