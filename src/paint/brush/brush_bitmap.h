#pragma once
// A brush tip: a square of coverage values 0 (transparent) to 255 (full) in 16-bit cells, with
// a one-cell border of zeros on every side so that filters may read one cell past the edge.
#include <cstdint>

namespace paint {

class c_dib24_base;

class BrushBitmap {
public:
    // A zero-filled tip of the side. Throws "error" for a negative side or one above
    // kMaxTipSide, kv_bad_alloc when the memory cannot be had.
    explicit BrushBitmap(int side);
    // The tip of a 24-bit picture: side min(width, height); pixel (x, y) is 255 minus the
    // first colour byte of the picture's pixel (x, y), so black ink on white is full coverage.
    explicit BrushBitmap(const c_dib24_base& image);
    virtual ~BrushBitmap();
    BrushBitmap(const BrushBitmap&) = delete;
    BrushBitmap& operator=(const BrushBitmap&) = delete;

    // A new tip with the same side and the same cells, border included.
    BrushBitmap* copy() const;
    // Cells of the allocation: side + 2 at construction (side may be lowered later to reuse
    // the storage for a smaller tip).
    int32_t capacity() const { return stride - 2; }

    uint16_t* row(int y) const { return data + int64_t{y} * stride; }

    static constexpr int kMaxTipSide = 16384;

    uint8_t border_clean = 0;   // 1 once a rotation has zeroed the border cells
    int32_t stride = 0;         // cells per row, border included
    int32_t side = 0;
    uint16_t* data = nullptr;   // pixel (0, 0)
    uint16_t* cells = nullptr;  // the allocation of stride x stride cells
};

}  // namespace paint
