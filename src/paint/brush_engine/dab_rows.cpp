// The rows of one dab, serial or threaded, and the blur pass.
#include "paint/brush_engine/dab_rows.h"

#include <algorithm>

#include "paint/brush/brush_bitmap.h"

namespace paint {

void c_draw_bitmap2::run() {
    // The check precedes any drawing, so a task that is dead or done touches no pixels. The thrown
    // value is a string literal, which a handler must catch as const char*.
    if (dead_mark == dead_value || done.load(std::memory_order_acquire)) throw "error";
    draw_row(row);
}

void draw_dab_rows(c_task_mgr* manager, int32_t first_row, int32_t last_row, int32_t side,
                   const std::function<void(int32_t)>& draw_row) {
    // Without a manager, or for small dabs, the rows run in order on the calling thread. Otherwise
    // each row becomes its own task, so draw_row must not rely on the rows being drawn in order.
    if (!manager || side <= kSerialDabRows) {
        for (int32_t row = first_row; row < last_row; ++row) draw_row(row);
        return;
    }
    for (int32_t row = first_row; row < last_row; ++row) manager->add_task(new c_draw_bitmap2(row, draw_row));
    manager->run_all();
}

namespace {

struct blur_weights {
    int64_t weight = 0;
    int64_t b = 0, g = 0, r = 0;
    int64_t alpha = 0;  // sum of b x neighbour alpha
    int32_t neighbours = 0;

    void add(const be_cell& cell, int64_t w, int64_t alpha_part) {
        weight += w;
        b += w * cell.b;
        g += w * cell.g;
        r += w * cell.r;
        alpha += alpha_part;
    }
};

void blur_cell(be_bitmap& sheet, int32_t x, int32_t y, int64_t b, int32_t width, int32_t height) {
    be_cell& q = sheet.row(y)[x];
    blur_weights sum;
    // The cell's own alpha part is 0 because its alpha is added separately below.
    sum.add(q, q.alpha >> 8, 0);
    const int32_t near[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
    for (const auto& n : near) {
        if (n[0] < 0 || n[1] < 0 || n[0] >= width || n[1] >= height) continue;
        const be_cell& cell = sheet.row(n[1])[n[0]];
        // A transparent neighbour adds no colour but still counts as a neighbour, so it lowers the
        // alpha.
        sum.add(cell, b * cell.alpha >> 16, b * cell.alpha);
        ++sum.neighbours;
    }
    // With no weight there is no colour to divide, and the cell keeps its alpha as well.
    if (sum.weight <= 0) return;
    q.b = static_cast<uint16_t>(sum.b / sum.weight);
    q.g = static_cast<uint16_t>(sum.g / sum.weight);
    q.r = static_cast<uint16_t>(sum.r / sum.weight);
    // The shares add up to 1024: b = 128 with four neighbours leaves the cell 512, so alpha 40000
    // among empty neighbours becomes 20000. At a border the missing neighbour's share stays with
    // the cell.
    const int64_t alpha = (sum.alpha + int64_t{q.alpha} * (1024 - b * sum.neighbours)) / 1024;
    q.alpha = static_cast<uint16_t>(std::min<int64_t>(65535, std::max<int64_t>(0, alpha)));
}

}  // namespace

void blur_dab(be_bitmap& sheet, const BrushBitmap& coverage, int32_t left, int32_t top, int32_t side, int32_t b,
              int32_t width, int32_t height) {
    // The cap of 256 keeps the cell's own share, 1024 - 4 b, from going negative.
    b = std::min(std::max(b, 0), 256);
    if (b == 0) return;
    width = std::min<int32_t>(width, static_cast<int32_t>(std::min<uint32_t>(sheet.width, INT32_MAX)));
    height = std::min(height, sheet.height);
    // Limiting the side to the mask's capacity keeps the coverage reads below within it.
    side = std::min(side, coverage.capacity());
    const int32_t y0 = std::max(top, 0), x0 = std::max(left, 0);
    // The sums are 64-bit so that a far-off dab cannot overflow them.
    const int64_t y1 = std::min<int64_t>(int64_t{top} + side, height), x1 = std::min<int64_t>(int64_t{left} + side, width);
    // The blur works in place, so each cell sees left and upper neighbours that may already be
    // blurred; another order would change the result.
    for (int32_t y = y0; y < y1; ++y) {
        const uint16_t* cover = coverage.row(y - top);
        for (int32_t x = x0; x < x1; ++x)
            if (cover[x - left] != 0) blur_cell(sheet, x, y, b, width, height);
    }
}

}  // namespace paint
