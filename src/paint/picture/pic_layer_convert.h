#pragma once
// The pixel side of a layer's colour-mode conversion.
#include <array>
#include <cstdint>

namespace paint {

class Layer;
class Tiles;

// Red, green, blue of the colour most pixels with alpha not 0 of the layer's base grid carry;
// between equal counts the colour that reached the count first, reading the tiles in grid
// order. (0, 0, 0) when no pixel shows. Throws kv_bad_alloc when its counters (64 MB) cannot
// be had.
std::array<uint8_t, 3> most_frequent_colour(const Layer& layer);

// Every tile with pixels of the old grid into the new one (over the tiles both have), packed
// into the kind and colour each new tile carries.
void convert_layer_tiles(Tiles& new_grid, const Tiles& old_grid);

}  // namespace paint
