// Every brush type draws the same pixels whether the rows of its tall dabs run on the
// "drawbitmap2" workers or on the calling thread.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine_fixture.h"
#include "paint/base/task_mgr.h"
#include "paint/brush/brush_bitmap.h"
#include "paint/brush_engine/brush_fills.h"
#include "platform/crt_rand.h"

namespace {

using namespace paint;

const int kTypeIds[] = {1, 4, 5, 10, 11, 12, 13, 100, 203, 204, 205, 206, 300, 301};

class BrushTypesThreadTest : public EngineTest {
protected:
    // A round tip a little larger than the dabs, so that every dab resamples from it.
    BrushTypesThreadTest() {
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) {
                const double dx = x - 19.5, dy = y - 19.5;
                tip.row(y)[x] = static_cast<uint16_t>(std::max(0.0, 255 * (1 - (dx * dx + dy * dy) / 400)));
            }
    }

    // A fresh picture and engine, some paint under the stroke, then a stroke of the type; the
    // layer's pixels afterwards. Random sources and the stroke stamps start alike for every run
    // (particles stop at cells of a stamp past 50, so the count of earlier strokes would show).
    std::vector<uint8_t> paint_with(int type_id, bool threaded) {
        Pic picture(get_tile_mgr(), 160, 120);
        Layer* target = picture.layers.insert_new_layer(0);
        picture.rebuild_tree();
        picture.set_current_layer(target);
        BrushEngine own;
        own.threaded_rows = threaded;
        own.set_tip_source(&tip);
        set_brush_jitter_position(0);
        kvplatform::crt_srand(7);
        stroke_stamp = 100;
        const auto draw = [&](const std::vector<std::array<double, 3>>& samples) {
            own.begin_stroke(&picture, nullptr, PAINT_BRUSH);
            own.pen_down(samples[0][0], samples[0][1], samples[0][2], 1);
            for (size_t i = 1; i < samples.size(); ++i) own.pen_move(samples[i][0], samples[i][1], samples[i][2], 1.0 + i);
            own.pen_up(samples.back()[0], samples.back()[1], samples.back()[2], 1.0 + samples.size());
            own.end_stroke();
        };
        set(22, 1);
        draw({{20, 60, 4096}, {140, 60, 4096}});
        set(22, type_id);
        draw({{30, 40, 4096}, {60, 55, 3000}, {90, 70, 2000}, {120, 80, 4096}});
        std::vector<uint8_t> pixels;
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 160; ++x) {
                uint8_t out[4];
                target->pixel_at(out, x, y);
                pixels.insert(pixels.end(), out, out + 4);
            }
        return pixels;
    }

    BrushBitmap tip{40};
};

// Dabs 30 pixels high, blurred. Their rows pick up paint into the colour buffer (mix mode 2) and
// add to the stroke's alpha-mix totals from every row; or the dab's centre cell is picked up
// (mix mode 1) and the position jitter scales with the paint under the dab, both read on the
// calling thread beside the rows.
TEST_F(BrushTypesThreadTest, EveryTypeDrawsTheSerialPixels) {
    c_task_mgr* workers = get_task_mgr("drawbitmap2");
    if (!workers) GTEST_SKIP() << "one processor: no workers";
    struct Setup {
        int mix_mode, alpha_mix, jitter, paint_scaled;
    };
    for (const Setup s : {Setup{2, 120, 0, 0}, Setup{1, 0, 1, 1}}) {
        brush().set_size(30, false);
        set(3, 40);
        set(15, s.mix_mode);
        set(50, s.alpha_mix);
        set(18, 60);
        set(24, s.jitter);
        set(46, s.paint_scaled);
        for (int id : kTypeIds) {
            const int32_t before = workers->generation();
            const std::vector<uint8_t> threaded = paint_with(id, true);
            EXPECT_GT(workers->generation(), before) << id << ": rows went to the workers";
            const int32_t after = workers->generation();
            const std::vector<uint8_t> serial = paint_with(id, false);
            EXPECT_EQ(workers->generation(), after) << id;
            EXPECT_TRUE(threaded == serial) << "type " << id << ", mix mode " << s.mix_mode;
        }
    }
}

}  // namespace
