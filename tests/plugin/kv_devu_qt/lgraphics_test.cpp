// The graphics front end over a recording back end: failures without a back end, silence
// without a render target, the weak bitmap cache, pixel copies and the check-box look.
#include <fstream>

#include "common/temp_dir.h"
#include "kv_devu_qt/toolkit/lcheck_box.h"
#include "kv_devu_qt/toolkit/lgraphics_style.h"
#include "platform/test_hooks.h"
#include "toolkit_fixture.h"

namespace kvdevu_test {
namespace {

using Op = RecordingGraphics::Op;

// Every call here gets empty, null or missing arguments and is still expected to fail with the
// same text, so the check for a back end has to come before an argument is looked at. The error is
// thrown as a plain string, hence the catch of const char*; an exception of another type would
// leave the loop and end the test.
TEST(GraphicsTest, EveryOperationFailsWithoutABackEnd) {
    LGraphics g(nullptr);
    const std::vector<std::function<void()>> ops = {
        [&] { g.fill_rect({}, {}); },
        [&] { g.draw_rect({}, {}); },
        [&] { g.draw_line({}, {}, 1, {}); },
        [&] { g.draw_ellipse({}, 1, 1, {}, 1); },
        [&] { g.draw_text("a", {}, {}, 0, nullptr); },
        [&] { g.measure_text("a", {}, nullptr); },
        [&] { g.draw_bitmap(nullptr, {}, 1); },
        [&] { g.get_bitmap("missing.png"); },
        [&] { g.create_bitmap(1, 1); },
    };
    for (size_t i = 0; i < ops.size(); ++i) {
        try {
            ops[i]();
            // Reached only when the call returned normally. ADD_FAILURE records that and lets the
            // loop go on, and the index names the entry in the list, 0 being fill_rect.
            ADD_FAILURE() << "operation " << i << " did not fail";
        } catch (const char* text) {
            EXPECT_STREQ(text, "no_impl");
        }
    }
}

TEST(GraphicsTest, WithoutARenderTargetNothingIsDrawn) {
    auto back = std::make_shared<RecordingGraphics>();
    back->target = false;
    LGraphics g(back);
    g.fill_rect({0, 0, 5, 5}, {1, 1, 1, 1});
    g.draw_text("a", {0, 0, 5, 5}, {}, 0, nullptr);
    // The bitmap is asked of the back end directly, because the front end's own create_bitmap
    // answers null while there is no target.
    g.draw_bitmap(back->create_bitmap(2, 2), {0, 0, 2, 2}, 1);
    EXPECT_TRUE(back->calls.empty());
    EXPECT_EQ(g.create_bitmap(4, 4), nullptr);
}

TEST(GraphicsTest, OperationsAreTranslatedByTheOrigin) {
    auto back = std::make_shared<RecordingGraphics>();
    LGraphics g(back);
    EXPECT_EQ(back->owner, &g);
    EXPECT_EQ(g.id, 0);
    g.origin = {10, 20};
    g.fill_rect({1, 2, 3, 4}, {1, 0, 0, 1});
    g.draw_bitmap(std::make_shared<LBitmap>(), {0, 0, 1, 1}, 1);  // no device image: nothing
    ASSERT_EQ(back->calls.size(), 1u);
    // Only the position moves: 1 + 10 = 11 and 2 + 20 = 22, while the size stays 3 by 4.
    EXPECT_EQ(back->calls[0].rect, (LRect{11, 22, 3, 4}));
}

TEST(GraphicsTest, MeasuringAnswersZeroWhenNoLayoutCanBeMade) {
    LGraphics g(std::make_shared<RecordingGraphics>());
    EXPECT_EQ(g.measure_text("", {100, 100}, nullptr), (LSize{0, 0}));
    EXPECT_EQ(g.measure_text("abc", {100, 100}, nullptr), (LSize{21, 14}));
}

TEST(GraphicsTest, TheDefaultTextFormatIsVerdana12) {
    auto f = make_default_text_format();
    EXPECT_EQ(f->key, "");
    EXPECT_EQ(f->family, L"Verdana");
    EXPECT_EQ(f->size, 12);
}

TEST(GraphicsTest, BitmapsAreCachedWhileHeldAndMissingFilesAreReportedEveryTime) {
    temp_dir dir;
    const std::string icon = dir.path("icon.png");
    // One byte that is no picture will do: the file only has to exist, since the load goes to the
    // recording back end.
    dir.write_native("icon.png", "x");
    auto back = std::make_shared<RecordingGraphics>();
    LGraphics g(back);
    std::shared_ptr<LBitmap> first = g.get_bitmap(icon);
    EXPECT_EQ(g.get_bitmap(icon), first);
    EXPECT_EQ(back->loaded.size(), 1u);
    // The cache holds weak references, so this drops the last owner and the next request has to
    // load again.
    first.reset();
    g.get_bitmap(icon);
    EXPECT_EQ(back->loaded.size(), 2u);  // released: read again

    const std::string missing = dir.path("missing.png");
    // The comparison below is with the whole buffer, so earlier output must go first.
    kvplatform::clear_trace_buffer();
    EXPECT_EQ(g.get_bitmap(missing), nullptr);
    EXPECT_EQ(g.get_bitmap(missing), nullptr);
    const std::string line = "Error: " + missing + " not found.\n";
    EXPECT_EQ(kvplatform::trace_buffer(), line + line);
    // Still 2: a missing file is reported before the back end is asked to load it.
    EXPECT_EQ(back->loaded.size(), 2u);
    EXPECT_EQ(g.get_bitmap(dir.path()), nullptr);  // a folder is no image
}

TEST(GraphicsTest, PixelsAreCopiedIntoTheWholeImageOrItsTruncatedArea) {
    auto back = std::make_shared<RecordingGraphics>();
    LGraphics g(back);
    std::shared_ptr<LBitmap> bitmap = g.create_bitmap(4, 3);
    ASSERT_NE(bitmap, nullptr);
    auto* memory = static_cast<MemoryBitmap*>(bitmap->device());
    // Three rows 20 bytes apart with 16 bytes used in the last one end at 2 x 20 + 16 = 56, which
    // is the packed 48 plus 8.
    std::vector<uint8_t> pixels(4 * 3 * 4 + 8);
    // Each byte holds its own offset, so a copied value tells which source byte it came from.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i);
    KvPixelDesc src{pixels.data(), 4, 3, 20, 0};  // rows 20 bytes apart
    bitmap->copy_pixels(src);
    // The image itself is packed at 16 bytes a row, so its byte 16 must come from source offset
    // 20.
    EXPECT_EQ(memory->pixels[16], 20);  // row 1 starts at the stride
    EXPECT_EQ(memory->last_area.right, 4);
    bitmap->copy_pixels(src, {1.7f, 0.2f, 2.9f, 1.9f});
    // The edges are added up first and truncated afterwards: right is 1.7 + 2.9 = 4.6, so 4, and
    // bottom is 0.2 + 1.9 = 2.1, so 2. Truncating position and size separately would give 3 and 1.
    EXPECT_EQ(memory->last_area.left, 1);
    EXPECT_EQ(memory->last_area.top, 0);
    EXPECT_EQ(memory->last_area.right, 4);
    EXPECT_EQ(memory->last_area.bottom, 2);

    KvPixelDesc none{nullptr, 4, 3, 16, 0};
    // Clears the 4 left by the previous copy, so that a 0 afterwards shows the null source never
    // reached the image.
    memory->last_area = {};
    bitmap->copy_pixels(none);
    EXPECT_EQ(memory->last_area.right, 0);
    LBitmap empty;
    empty.copy_pixels(src);  // nothing to copy into
}

TEST(GraphicsTest, TheStyleDrawsTheCheckBoxScaledWithItsHeight) {
    auto back = std::make_shared<RecordingGraphics>();
    LGraphics g(back);
    LGraphicsStyle style(&g);
    auto box = std::make_shared<LCheckBox>("label");
    box->set_rect({0, 0, 200, 40});
    style.draw_check_box(*box);
    ASSERT_EQ(back->calls.size(), 3u);
    // At height 40 the square is inset by a fifth, 8, and is three fifths, 24, wide.
    EXPECT_EQ(back->calls[0].rect, (LRect{8, 8, 24, 24}));
    EXPECT_EQ(back->calls[0].color, (LColor{1, 1, 1, 0.7f}));
    EXPECT_EQ(back->calls[1].op, Op::draw_rect);
    EXPECT_EQ(back->calls[2].op, Op::text);
    EXPECT_EQ(back->calls[2].rect, (LRect{44, 0, 160, 40}));
    EXPECT_EQ(back->calls[2].text, "label");
    back->calls.clear();
    box->checked = true;
    style.draw_check_box(*box);
    ASSERT_EQ(back->calls.size(), 4u);
    // The mark comes at index 2, where the label was for the unchecked box. It sits 6 inside the
    // square on each side: 8 + 6 = 14 and 24 - 12 = 12.
    EXPECT_EQ(back->calls[2].rect, (LRect{14, 14, 12, 12}));
    EXPECT_EQ(back->calls[2].color, (LColor{0, 0, 0, 0.9f}));
}

}  // namespace
}  // namespace kvdevu_test
