#include "core/vcvcl/dib24.h"

#include <stdexcept>

namespace {

// The pickers' images are at most a few hundred pixels a side; this bounds any size asked for.
constexpr int kMaxSide = 16384;

int checked_side(int side) {
    if (side < 0 || side > kMaxSide) throw std::invalid_argument("image size out of range");
    return side;
}

}  // namespace

toolkit_dib::toolkit_dib(int w, int h) : width(checked_side(w)), height(checked_side(h)) {
    bits.assign(static_cast<size_t>(stride()) * static_cast<size_t>(height), 0);
}

BITMAPINFO toolkit_dib::info() const {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    bi.bmiHeader.biCompression = BI_RGB;
    return bi;
}
