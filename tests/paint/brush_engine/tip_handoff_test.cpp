// The brush manager hands the current brush's tip to the engine's tip factories; the pickers'
// thumbnail of that tip must not pull it from under them.
#include "paint/brush/brush_image_support.h"
#include "paint/brush/brush_resources.h"
#include "paint/brush/brush_test_support.h"
#include "paint/brush_engine/brush_bitmap_factory.h"
#include "paint/seams/engine_tip_source.h"

#include <gtest/gtest.h>

namespace {

using namespace paint;

TEST(TipHandoffTest, ThumbnailOfTheTipInUseThenALargeDab) {
    SettingsFolder folder;
    write_test_image(folder, "/brush_bitmap/ink.bmp", 400, 400, [](int, int) { return 55; });
    PublishedBrushMgr mgr;
    BrushBitmapFactory factories(max_brush_size());
    const engine_tip_receiver previous =
        set_engine_tip_receiver([&factories](BrushBitmap* tip) { factories.set_tip_source(tip); });
    mgr->select_tool_brush(tool_eraser);
    set_engine_tip_receiver(previous);
    BrushBitmapSource* source = mgr->bitmap_sources[0];
    ASSERT_EQ(factories.current_factory()->source, source->bitmap);

    ASSERT_NE(source->thumbnail(), nullptr);
    // A dab too large for any reduced copy resamples from the source tip itself.
    const BrushBitmap* dab = factories.next_scaled_tip(350, 0, 0);
    ASSERT_NE(dab, nullptr);
    EXPECT_EQ(dab->side, 350);
    EXPECT_EQ(dab->row(175)[175], 200);
}

}  // namespace
