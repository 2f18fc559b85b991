#pragma once
// A brush tip: a square grey image that gives the coverage of each pixel of a dab, 0
// (transparent) to 255 (full), with a one-cell border of zeros around it. The tip factory
// resamples dab tips from one of these; a tip source builds one from its image file.
#include <cstdint>

namespace paint {

class c_dib24_base;

class BrushBitmap {
public:
    // A zero-filled tip of side x side. Throws kv_bad_alloc when the memory is not available
    // and "error" for a negative side.
    explicit BrushBitmap(int side);
    // A tip from a 24-bit image: side = the shorter side of the image, pixel (x, y) = 255 minus
    // the first colour byte (blue) of image pixel (x, y), so black ink on white is full coverage.
    explicit BrushBitmap(const c_dib24_base& image);
    virtual ~BrushBitmap();
    BrushBitmap(const BrushBitmap&) = delete;
    BrushBitmap& operator=(const BrushBitmap&) = delete;

    uint16_t* row(int y) const { return data + int64_t{y} * stride; }

    uint8_t border_clean = 0;  // 1 once the border cells have been cleared for rotation
    int32_t stride = 0;        // side + 2: cells per row, border included
    int32_t side = 0;          // may be lowered later to reuse the storage for a smaller tip
    uint16_t* data = nullptr;  // pixel (0, 0) = cells + stride + 1
    uint16_t* cells = nullptr; // stride x stride cells, zero-filled at construction

private:
    void allocate(int side);
};

}  // namespace paint
