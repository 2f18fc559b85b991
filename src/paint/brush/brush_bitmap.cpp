#include "paint/brush/brush_bitmap.h"

#include "paint/base/kv_bad_alloc.h"
#include "paint/bitmap/dib.h"

#include <algorithm>
#include <cstdlib>

namespace paint {

namespace {

// Far beyond any tip the program makes (the image loader keeps tips near the maximum brush
// size), and small enough that stride² cells stay well inside 32-bit indexing.
constexpr int max_tip_side = 16384;

}  // namespace

BrushBitmap::BrushBitmap(int side_) { allocate(side_); }

BrushBitmap::BrushBitmap(const c_dib24_base& image) {
    allocate(std::max(0, std::min(image.width, image.height)));
    for (int y = 0; y < side; ++y) {
        uint16_t* out = row(y);
        for (int x = 0; x < side; ++x) out[x] = static_cast<uint16_t>(255 - image.pixel_ptr(x, y)[0]);
    }
}

BrushBitmap::~BrushBitmap() { std::free(cells); }

void BrushBitmap::allocate(int side_) {
    if (side_ < 0) throw "error";
    if (side_ > max_tip_side) throw kv_bad_alloc();
    const int64_t s = int64_t{side_} + 2;
    cells = static_cast<uint16_t*>(std::calloc(static_cast<size_t>(s * s), sizeof(uint16_t)));
    if (!cells) throw kv_bad_alloc();
    side = side_;
    stride = static_cast<int32_t>(s);
    data = cells + stride + 1;
}

}  // namespace paint
