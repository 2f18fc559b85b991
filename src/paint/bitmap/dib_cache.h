#pragma once
// A reduced copy of a picture at 1/2, 1/4 or 1/8 of its size, for views zoomed out to 50 % or
// below. Each copy is refreshed block by block: when the picture has recomposited a 64-pixel
// tile, only the block the tile covers is recomputed, and only when the tile's composite
// version changed. The 1/2 copy reduces the picture's 24-bit composite, the 1/4 copy the 1/2
// copy and the 1/8 copy the 1/4 copy, each by averaging 2 x 2 pixels. Every bitmap of the chain
// has a one-pixel margin: pixel (x, y) lies at (x + 1, y + 1).
#include <cstdint>
#include <memory>

namespace paint {

class c_dib24;
class c_dib_cache;

// What a reduced copy reads of its picture. The picture implements it.
class c_dib_cache_source {
public:
    virtual ~c_dib_cache_source() = default;
    // The composite version of tile (col, row): the first counter of the picture's tile record.
    virtual int32_t tile_composite_version(int col, int row) const = 0;
    // The 24-bit composite, (width + 3) x (height + 3) with its margin.
    virtual const c_dib24* composite_dib() const = 0;
    // The picture's reduced copy at scale 2 or 4 (the source of the next level).
    virtual const c_dib_cache* reduced_cache(int scale) const = 0;
};

class c_dib_cache {
public:
    // The bitmap is (width / scale + 3) x (height / scale + 3): white, with grey (117) in its
    // first and last two columns and rows. Throws kv_bad_alloc when it cannot be made.
    c_dib_cache(const c_dib_cache_source* picture, int width, int height, int scale);
    virtual ~c_dib_cache();
    c_dib_cache(const c_dib_cache&) = delete;
    c_dib_cache& operator=(const c_dib_cache&) = delete;

    // Recomputes the block of tile (col, row) when its composite version changed; nothing for a
    // tile outside the picture. Throws "error" for a scale other than 2, 4 or 8.
    void update_tile(int col, int row);

    const c_dib24* dib() const { return bitmap_.get(); }
    int scale() const { return scale_; }

private:
    void reduce_block(const c_dib24& source, int x0, int y0, int x1, int y1);

    const c_dib_cache_source* picture_;
    int scale_;
    int width_;
    int height_;
    int cols_;
    int rows_;
    std::unique_ptr<int32_t[]> versions_;
    std::unique_ptr<c_dib24> bitmap_;
};

// Averages the 2 x 2 source pixels of every reduced pixel (x, y), x0 <= x < x1, y0 <= y < y1,
// reading and writing with the one-pixel margin. The plain form is the reference of the other.
void reduce_2x2(const c_dib24& source, c_dib24& target, int x0, int y0, int x1, int y1);
void reduce_2x2_reference(const c_dib24& source, c_dib24& target, int x0, int y0, int x1, int y1);

}  // namespace paint
