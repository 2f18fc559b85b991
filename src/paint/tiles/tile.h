#pragma once
// One square tile of a raster: the record that describes it and the codec of its buffer.
//
// Buffer layouts by kind and state:
//   kind 0, state 0/1  raw pixels: N rows of N pixels, BPP bytes each (BGRA when BPP is 4)
//   kind 1             one bit per pixel, most significant bit leftmost, plus the tile colour
//   kind 2             one alpha byte per pixel, plus the tile colour
//   state 3            blue, green, red of the whole tile, then one alpha byte per pixel
//   state 4            four run-length planes (blue, green, red, alpha) back to back
// State 1 marks a raw tile that does not compress below the limit; it is not tried again.
//
// The tiles area holds the 64 x 64 tile record and codec (an AVX-512 copy of its decoder chosen at
// run time), run-length planes, tile memory and the pools, grids, the scoped views every pixel
// access goes through, and the one watcher that hears before a watched tile changes.
#include <cstddef>
#include <cstdint>
#include <utility>

namespace paint {

enum : uint8_t { TILE_RAW = 0, TILE_INCOMPRESSIBLE = 1, TILE_COLOR_ALPHA = 3, TILE_RLE = 4 };
enum : uint8_t { TILE_FULL = 0, TILE_BITS = 1, TILE_ALPHA = 2 };

template <int N, int BPP>
class t_tile {
public:
    static constexpr int kSide = N;
    static constexpr int kPixels = N * N;
    static constexpr int kFullBytes = N * N * BPP;
    static constexpr int kBitsBytes = N * N / 8;
    static constexpr int kAlphaBytes = N * N;
    static constexpr int kColorAlphaBytes = 3 + N * N;
    // An encoded tile is kept only when its planes take at most this many bytes.
    static constexpr int kRleLimit = 8191;
    // Bytes the pools request beyond every buffer; they hold nothing.
    static constexpr int kAllocPad = BPP;

    t_tile() = default;
    // A stand-alone (scratch) tile gives its buffer back to the C allocator. Records inside a
    // grid have given their buffers to the grid's manager before they are destroyed.
    virtual ~t_tile();
    t_tile(const t_tile&) = delete;
    t_tile& operator=(const t_tile&) = delete;

    bool has_data() const { return data != nullptr; }
    // True when the tile has a buffer of at least `bytes` bytes.
    bool holds(int bytes) const { return data && size >= static_cast<uint32_t>(bytes); }

    // Run-length compresses a raw kind-0 tile (state 0 only): state 4 when the planes fit in
    // kRleLimit bytes, otherwise state 1 with the pixels untouched.
    void compress();
    // Writes the N*N BGRA pixels of a state-3 or state-4 tile into out; otherwise nothing.
    void decode_rgba(uint8_t* out) const;

    // Kind 1 and kind 2 conversions. Each does nothing when the tile has no buffer; packing
    // keeps the tile colour and drops whatever colour the pixels carry.
    void unpack_bits_to_u8(uint8_t* out) const;
    void unpack_bits_to_rgba(uint8_t* out) const;
    void unpack_alpha_to_rgba(uint8_t* out) const;
    void pack_bits_from_u8(const uint8_t* in);
    void pack_bits_from_rgba(const uint8_t* in);
    void pack_alpha_from_rgba(const uint8_t* in);

    uint32_t size = 0;       // bytes in data; 0 without a buffer
    uint8_t state = TILE_RAW;
    uint8_t kind = TILE_FULL;
    uint8_t r = 0, g = 0, b = 0;  // tile colour of kinds 1 and 2
    // Something keeps data relative to this tile's pixels: the tile watcher hears before they
    // change or the record goes (before_tile_change).
    uint8_t watched = 0;
    int32_t revision = 0;    // raised by every closing of a write view
    uint8_t* data = nullptr;
};

using Tile = t_tile<64, 4>;
using ScTile = t_tile<64, 1>;
static_assert(sizeof(Tile) == 32, "a tile record is 32 bytes");

inline bool tile_has_data(const Tile* t) { return t && t->data; }
inline bool tile_has_data(const ScTile* t) { return t && t->data; }

// The one watcher of the process hears of a watched tile before its content changes: it is
// written, moved, swapped, given or losing its buffer, re-kinded, or destroyed. GUI thread only;
// worker threads never write a watched tile.
using tile_watcher = void (*)(const void* tile);
void set_tile_watcher(tile_watcher watcher);
void tell_tile_watcher(const void* tile);

template <class TileT>
inline void before_tile_change(const TileT& t)
{
    if (t.watched)
        tell_tile_watcher(&t);
}

// Moves the buffer, size, state, kind and colour of `from` into `to`, which has no buffer;
// `from` is left without data. Both revisions + 1. No pixels are copied.
template <class TileT>
void move_tile_content(TileT& from, TileT& to)
{
    before_tile_change(from);
    before_tile_change(to);
    to.data = from.data;
    to.size = from.size;
    to.state = from.state;
    to.kind = from.kind;
    to.r = from.r;
    to.g = from.g;
    to.b = from.b;
    from.data = nullptr;
    from.size = 0;
    from.state = TILE_RAW;
    from.revision += 1;
    to.revision += 1;
}

// Exchanges the buffers, sizes, states, kinds and colours of two tiles; both revisions + 1.
template <class TileT>
void swap_tile_content(TileT& a, TileT& b)
{
    before_tile_change(a);
    before_tile_change(b);
    std::swap(a.size, b.size);
    std::swap(a.state, b.state);
    std::swap(a.kind, b.kind);
    std::swap(a.r, b.r);
    std::swap(a.g, b.g);
    std::swap(a.b, b.b);
    std::swap(a.data, b.data);
    a.revision += 1;
    b.revision += 1;
}

// Turns a state-3 or state-4 tile into a raw state-0 one with the same pixels; other tiles are
// left alone. Throws kv_bad_alloc (tile unchanged) when no memory is available.
void expand_tile_rgba(Tile* t);

namespace tile_reference {
// Tile::decode_rgba decoding the planes straight into the pixels, one value at a time.
void decode_rgba(const Tile* t, uint8_t* out);
}  // namespace tile_reference

}  // namespace paint
