#include "paint/brush_engine/dab_rows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "paint/brush/brush_bitmap.h"
#include "paint/brush/brush_kernels.h"
#include "paint/brush/brush_span.h"

namespace {

using namespace paint;

// A sheet of random paint and a dab of random coverage over it.
struct dab_fixture {
    explicit dab_fixture(int side) : sheet(side, side), coverage(side) {
        std::mt19937 random(7);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                be_cell& c = sheet.row(y)[x];
                c.alpha = static_cast<uint16_t>(random() % 65281);
                c.r = static_cast<uint16_t>(random() % 65281);
                c.g = static_cast<uint16_t>(random() % 65281);
                c.b = static_cast<uint16_t>(random() % 65281);
                coverage.row(y)[x] = static_cast<uint16_t>(random() % 65281);
            }
        mix.level = 30000;
        mix.a2 = 200;
    }

    // One row as a stroke draws it: the normal kernel, then the alpha-mix row.
    void draw_row(int y) {
        brush_span span;
        span.coverage = coverage.row(y);
        span.cells = sheet.row(y);
        span.count = static_cast<int32_t>(sheet.width);
        span.y = y;
        uint16_t colour[4] = {1000, 20000, 50000, 0};  // B, G, R
        span.colors = colour;
        span.const_r = colour[2];
        span.const_g = colour[1];
        span.const_b = colour[0];
        brush_px_normal(span);
        alpha_mix_row(span, mix);
    }

    bool same_cells(const dab_fixture& other) const {
        for (int y = 0; y < sheet.height; ++y)
            if (std::memcmp(sheet.row(y), other.sheet.row(y), sheet.width * sizeof(be_cell)) != 0) return false;
        return true;
    }

    be_bitmap sheet;
    BrushBitmap coverage;
    alpha_mix_state mix;
};

c_task_mgr& workers() {
    static c_task_mgr* manager = new c_task_mgr(3);
    return *manager;
}

TEST(DabRowsThreadTest, ThreadedRowsGiveTheSerialPixelsAndTotals) {
    for (int side : {19, 200}) {
        dab_fixture serial(side), threaded(side);
        draw_dab_rows(nullptr, 0, side, side, [&](int32_t y) { serial.draw_row(y); });
        const int32_t before = workers().generation();
        draw_dab_rows(&workers(), 0, side, side, [&](int32_t y) { threaded.draw_row(y); });
        EXPECT_EQ(workers().generation(), before + 1) << "rows of a dab taller than 18 go to the workers";
        EXPECT_TRUE(serial.same_cells(threaded)) << side;
        EXPECT_EQ(serial.mix.sum, threaded.mix.sum);
        EXPECT_EQ(serial.mix.count, threaded.mix.count);
        EXPECT_EQ(threaded.mix.count, side * side);
    }
}

TEST(DabRowsThreadTest, ShortDabsAndFailingRows) {
    dab_fixture dab(18);
    const int32_t before = workers().generation();
    std::vector<int32_t> order;
    draw_dab_rows(&workers(), 0, 18, 18, [&](int32_t y) { order.push_back(y); });
    EXPECT_EQ(workers().generation(), before) << "18 rows stay on the calling thread";
    ASSERT_EQ(order.size(), 18u);
    for (int y = 0; y < 18; ++y) EXPECT_EQ(order[y], y);

    // A row that throws does not stop the others; its exception comes back after the batch.
    std::atomic<int> drawn{0};
    EXPECT_ANY_THROW(draw_dab_rows(&workers(), 0, 40, 40, [&](int32_t y) {
        ++drawn;
        if (y == 5) throw "error";
    }));
    EXPECT_EQ(drawn.load(), 40);
    // The manager stays usable.
    draw_dab_rows(&workers(), 0, 30, 30, [&](int32_t) { ++drawn; });
    EXPECT_EQ(drawn.load(), 70);
}

TEST(DabRowsTest, BlurMixesCoveredCellsWithTheirNeighbours) {
    const struct {
        int b;
        int x, y;             // the one covered cell
        uint16_t alpha, r;    // what it holds after the pass
    } cases[] = {
        {0, 2, 2, 65280, 60000},     // no blur
        {128, 2, 2, 32640, 60000},   // four transparent neighbours take half the alpha
        {128, 3, 2, 8160, 60000},    // a transparent cell beside the paint takes its colour
        {256, 0, 0, 32640, 0},       // a corner cell has two neighbours only
        {1000, 2, 2, 0, 60000},      // blur beyond 256 counts as 256
    };
    for (const auto& c : cases) {
        be_bitmap sheet(5, 5);
        sheet.row(2)[2] = {65280, 0, 0, 60000, 0, 0, 0, 0};
        sheet.row(0)[0] = {65280, 0, 0, 0, 0, 0, 0, 0};
        // A 3-cell dab with its top-left at (1, 1), or a 2-cell one in the corner.
        const int left = c.x == 0 ? 0 : 1, side = c.x == 0 ? 2 : 3;
        BrushBitmap coverage(side);
        coverage.row(c.y - left)[c.x - left] = 65280;
        blur_dab(sheet, coverage, left, left, side, c.b, 5, 5);
        const be_cell& q = sheet.row(c.y)[c.x];
        EXPECT_EQ(q.alpha, c.alpha) << c.b << " at " << c.x << "," << c.y;
        EXPECT_EQ(q.r, c.r) << c.b << " at " << c.x << "," << c.y;
    }
}

}  // namespace
