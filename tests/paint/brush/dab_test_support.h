#pragma once
// A brush whose settings a dab test sets directly, and rows of sheet cells to run kernels on.
#include <cstdint>
#include <memory>
#include <vector>

#include "paint/bitmap/be_bitmap.h"
#include "paint/brush/brush.h"
#include "paint/brush/brush_bitmap.h"
#include "paint/brush/brush_span.h"

class DabTestBrush : public paint::c_brush {
public:
    void set(int n, double value) { params_[n].set(value); }
    void set_mode(int32_t mode) { set_mix_mode(mode); }
    void set_aa(bool on) { aa_ = on; }
    void set_brush_size(double size) { size_ = size; }
    void set_texture_record(paint::c_texture_bitmap* texture) { texture_ = texture; }
};

// A tip of the side with every pixel at value.
inline std::unique_ptr<paint::BrushBitmap> filled_tip(int side, uint16_t value) {
    auto tip = std::make_unique<paint::BrushBitmap>(side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) tip->row(y)[x] = value;
    return tip;
}

// One row: cells, coverage and a colour source of four u16 a pixel.
struct DabRow {
    explicit DabRow(int n) : cells(n), coverage(n), colors(4 * n + 4) {}

    // The span over the row with the given colour stride (0 reads the first colour only).
    paint::brush_span span(int stride, const paint::c_brush* brush = nullptr) {
        paint::brush_span s;
        s.coverage = coverage.data();
        s.cells = cells.data();
        s.count = static_cast<int32_t>(cells.size());
        s.colors = colors.data();
        s.color_stride = stride;
        s.brush = brush;
        return s;
    }
    void set_cell(int i, uint32_t alpha, uint32_t b, uint32_t g, uint32_t r) {
        cells[i].alpha = static_cast<uint16_t>(alpha);
        cells[i].b = static_cast<uint16_t>(b);
        cells[i].g = static_cast<uint16_t>(g);
        cells[i].r = static_cast<uint16_t>(r);
    }
    void set_colour(int i, uint32_t b, uint32_t g, uint32_t r, uint32_t x = 0) {
        colors[4 * i] = static_cast<uint16_t>(b);
        colors[4 * i + 1] = static_cast<uint16_t>(g);
        colors[4 * i + 2] = static_cast<uint16_t>(r);
        colors[4 * i + 3] = static_cast<uint16_t>(x);
    }

    std::vector<paint::be_cell> cells;
    std::vector<uint16_t> coverage;
    std::vector<uint16_t> colors;
};
