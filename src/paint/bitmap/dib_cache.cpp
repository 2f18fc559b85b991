/*
 * Builds one reduced level of a picture and refreshes it tile by tile. The constructor lays out a
 * white bitmap with a grey margin and marks the tiles as not yet reduced; update_tile compares the
 * picture's version with the remembered one and averages the tile's block from the next finer
 * level. That level must be updated for the tile first, since the version is recorded even if its
 * pixels are stale. The picture is borrowed and must outlive the cache.
 */
#include "paint/bitmap/dib_cache.h"

#include <algorithm>

#include "paint/base/kv_bad_alloc.h"
#include "paint/bitmap/dib.h"
#include "paint/bitmap/dib_rows.h"
#include "paint/tiles/tiles.h"

namespace paint {

namespace {
const unsigned char kMarginGrey[3] = {117, 117, 117};
}  // namespace

c_dib_cache::c_dib_cache(const c_dib_cache_source* picture, int width, int height, int scale)
    : picture_(picture), scale_(scale), width_(width), height_(height) {
    if (scale <= 0 || width < 0 || height < 0) throw "error";
    cols_ = static_cast<int>(tiles_across(width));
    rows_ = static_cast<int>(tiles_across(height));
    const int64_t count = tile_grid_count(cols_, rows_);
    versions_.reset(new (std::nothrow) int32_t[static_cast<size_t>(count)]);
    if (!versions_) throw kv_bad_alloc();
    // -1 stands for no version yet, so any other version causes a first reduction.
    std::fill_n(versions_.get(), count, -1);
    bitmap_ = std::make_unique<c_dib24>();
    // The three extra pixels hold the margin and a rounded-up last column: width 101 at scale 2
    // gives 53 columns, the picture filling 1 to 51 and column 52 staying grey.
    if (!bitmap_->create(width / scale + 3, height / scale + 3)) throw kv_bad_alloc();
    c_dib24& b = *bitmap_;
    b.fill_rgb(255, 255, 255);
    for (int x : {0, b.width - 1, b.width - 2}) b.fill_column(x, kMarginGrey);
    for (int y : {0, b.height - 1, b.height - 2}) b.fill_row(y, kMarginGrey);
}

c_dib_cache::~c_dib_cache() = default;

void c_dib_cache::update_tile(int col, int row) {
    if (col < 0 || row < 0 || col >= cols_ || row >= rows_) return;
    const int32_t version = picture_->tile_composite_version(col, row);
    int32_t& known = versions_[col + static_cast<int64_t>(row) * cols_];
    if (version == known) return;
    const c_dib24* source = nullptr;
    switch (scale_) {
    case 2: source = picture_->composite_dib(); break;
    case 4:
    case 8: {
        const c_dib_cache* previous = picture_->reduced_cache(scale_ / 2);
        source = previous ? previous->dib() : nullptr;
        break;
    }
    default: throw "error";
    }
    if (!source) throw "error";
    known = version;
    // Each level covers its whole picture: ceil(size / scale) reduced pixels.
    const int n = 64 / scale_;
    // At scale 4, n is 16 and tile column 3 covers reduced pixels 48 to 63, averaged from pixels
    // 96 to 127 of the 1/2 copy, which are the same tile's block there.
    const int x1 = std::min((width_ + scale_ - 1) / scale_, col * n + n);
    const int y1 = std::min((height_ + scale_ - 1) / scale_, row * n + n);
    reduce_2x2(*source, *bitmap_, col * n, row * n, x1, y1);
}

void reduce_2x2_reference(const c_dib24& source, c_dib24& target, int x0, int y0, int x1, int y1) {
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const unsigned char* p[4] = {source.pixel_ptr(2 * x + 1, 2 * y + 1), source.pixel_ptr(2 * x + 2, 2 * y + 1),
                                         source.pixel_ptr(2 * x + 1, 2 * y + 2), source.pixel_ptr(2 * x + 2, 2 * y + 2)};
            unsigned char* t = target.pixel_ptr(x + 1, y + 1);
            // The shift rounds down: 10, 11, 11 and 11 sum to 43 and give 10.
            for (int c = 0; c < 3; ++c) t[c] = static_cast<unsigned char>((p[0][c] + p[1][c] + p[2][c] + p[3][c]) >> 2);
        }
}

void reduce_2x2(const c_dib24& source, c_dib24& target, int x0, int y0, int x1, int y1) {
    if (x1 <= x0) return;
    for (int y = y0; y < y1; ++y)
        reduce_2x2_row(target.pixel_ptr(x0 + 1, y + 1), source.pixel_ptr(2 * x0 + 1, 2 * y + 1),
                       source.pixel_ptr(2 * x0 + 1, 2 * y + 2), x1 - x0);
}

}  // namespace paint
