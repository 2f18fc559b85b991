/*
 * Allocates the square of tip cells together with its zero border, fills it from a picture's first
 * colour channel, and duplicates it.
 */
#include "paint/brush/brush_bitmap.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "paint/base/kv_bad_alloc.h"
#include "paint/bitmap/dib.h"

namespace paint {

BrushBitmap::BrushBitmap(int side_) {
    if (side_ < 0 || side_ > kMaxTipSide) throw "error";
    stride = side_ + 2;
    side = side_;
    const size_t count = static_cast<size_t>(stride) * static_cast<size_t>(stride);
    cells = static_cast<uint16_t*>(std::calloc(count, sizeof(uint16_t)));
    if (!cells) throw kv_bad_alloc();
    // Skips one border row and one border cell: side 3 gives stride 5, so pixel (0, 0) is cell 6
    // of 25.
    data = cells + stride + 1;
}

BrushBitmap::BrushBitmap(const c_dib24_base& image)
    : BrushBitmap(std::min(std::max(image.width, 0), std::max(image.height, 0))) {
    for (int y = 0; y < side; ++y) {
        uint16_t* out = row(y);
        for (int x = 0; x < side; ++x) out[x] = static_cast<uint16_t>(255 - image.pixel_ptr(x, y)[0]);
    }
}

BrushBitmap::~BrushBitmap() { std::free(cells); }

BrushBitmap* BrushBitmap::copy() const {
    // Sized by capacity, not side, so both strides agree and the memcpy fits even after side was
    // lowered.
    BrushBitmap* result = new BrushBitmap(capacity());
    result->side = side;
    result->border_clean = border_clean;
    std::memcpy(result->cells, cells, sizeof(uint16_t) * static_cast<size_t>(stride) * static_cast<size_t>(stride));
    return result;
}

}  // namespace paint
