// Undo and redo of strokes whose saved tiles were spilled to files while memory was short.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "paint/bitmap/be_bitmap.h"
#include "paint/layer/layer.h"
#include "paint/layer/layer_image.h"
#include "paint/picture/pic.h"
#include "paint/seams/paint_kinds.h"
#include "paint/settings/settings_folder.h"
#include "paint/tiles/tile_mgr.h"
#include "paint/tiles/tile_views.h"
#include "paint/undo/temp_file.h"
#include "paint/undo/temp_files.h"
#include "paint/undo/undo_data.h"
#include "paint/undo/undo_stacks.h"
#include "platform/cp932.h"
#include "platform/test_hooks.h"

namespace {

using namespace paint;

// Claims 95 percent memory load whatever the machine's real state, so spilling does not depend on
// where the test runs. The other fields are left untouched.
void high_memory_load(MEMORYSTATUS* status)
{
    status->dwMemoryLoad = 95;
}

class PicSpillTest : public testing::Test {
protected:
    PicSpillTest()
    {
        // Both hooks are process-wide, so the previous values are kept and the destructor puts
        // them back for later tests.
        previous_memory_ = kvplatform::set_memory_status_source(high_memory_load);
        previous_files_ = set_temp_files(&files);
        layer = pic.layers.insert_new_layer(0);
        pic.rebuild_tree();
        pic.set_current_layer(layer);
        Tiles& base = *layer->image->base;
        for (int row = 0; row < pic.rows; ++row)
            for (int col = 0; col < pic.cols; col += 2) {
                base.alloc_tile(col, row);
                c_tile_rgba_view view(base.tile(col, row));
                // The pattern differs between tiles, so a tile restored to the wrong place is
                // noticed: byte 0 is 14 + 13 = 27 in tile (2, 1) but 0 in tile (0, 0).
                for (uint32_t i = 0; i < view.length(); ++i)
                    view.pixels()[i] = uint8_t(i * 31 + col * 7 + row * 13);
            }
    }
    ~PicSpillTest() override
    {
        set_temp_files(previous_files_);
        kvplatform::set_memory_status_source(previous_memory_);
    }

    std::vector<std::string> snapshot() const
    {
        std::vector<std::string> out;
        for (int row = 0; row < pic.rows; ++row)
            for (int col = 0; col < pic.cols; ++col) {
                const c_tile_rgba_read view(layer->base_tile(col, row));
                // A missing tile is recorded as an empty string, which keeps it distinct from a
                // tile full of zeros.
                out.emplace_back(view.empty() ? "" : std::string(reinterpret_cast<const char*>(view.pixels()), view.length()));
            }
        return out;
    }

    // A stroke that fills a rectangle with one colour.
    void stroke(int x, int y, int w, int h, uint8_t value)
    {
        pic.begin_paint(nullptr, PAINT_BRUSH);
        pic.touch_rect(x, y, w, h);
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i) {
                be_cell& c = pic.sheet_bitmap()->row(j)[i];
                // The sheet has 16 bits a channel and the 8-bit value goes into the high byte: 40
                // becomes 0x2800, next to an opaque alpha of 0xFF00.
                c.b = c.g = c.r = uint16_t(value << 8);
                c.alpha = 0xFF00;
            }
        pic.end_paint();
    }

    // An idle tick with time to spare: every queued record is written.
    void idle()
    {
        int32_t budget = 1000;
        uint8_t finished = 1;
        files.idle_step(&budget, &finished);
    }

    SettingsFolder folder;
    // Declared before pic and so destroyed after it: the picture's records are deleted while the
    // store of their files still exists.
    c_temp_files files;
    Pic pic{get_tile_mgr(), 6 * 64, 4 * 64};
    Layer* layer = nullptr;

private:
    kvplatform::memory_status_source previous_memory_;
    c_temp_files* previous_files_;
};

TEST_F(PicSpillTest, SpilledStrokesUndoAndRedoByteForByte)
{
    const auto before = snapshot();
    stroke(10, 10, 200, 100, 40);
    const auto first = snapshot();
    stroke(100, 50, 250, 180, 200);
    const auto second = snapshot();
    idle();
    EXPECT_EQ(files.written_count(), 2);
    EXPECT_EQ(pic.stacks.top()->temp_file->state, SPILL_STORED);

    // The record's tiles are on disk at this point, so undo has to read them back first.
    EXPECT_EQ(pic.undo(), UNDO_PAINT);
    EXPECT_EQ(snapshot(), first);
    idle();   // the redo record spills in its turn
    EXPECT_EQ(pic.stacks.redo.back()->temp_file->state, SPILL_STORED);
    EXPECT_EQ(pic.undo(), UNDO_PAINT);
    EXPECT_EQ(snapshot(), before);
    idle();
    EXPECT_EQ(pic.redo(), UNDO_PAINT);
    EXPECT_EQ(snapshot(), first);
    EXPECT_EQ(pic.redo(), UNDO_PAINT);
    EXPECT_EQ(snapshot(), second);
}

TEST_F(PicSpillTest, UndoGoesOnBelowARecordWhoseFileIsGone)
{
    const auto before = snapshot();
    stroke(10, 10, 60, 60, 40);
    stroke(200, 100, 100, 100, 90);
    idle();
    // Deletes the file behind the newest record, so reading it back must fail.
    std::remove(kvplatform::to_native_path(pic.stacks.top()->temp_file->file_name).c_str());
    // The second stroke's record cannot come back: it is dropped, and the first stroke undone.
    EXPECT_EQ(pic.undo(), UNDO_PAINT);
    // What remains is the record each new picture starts with; both strokes' records have left the
    // undo stack.
    EXPECT_EQ(pic.stacks.undo.size(), 1);
    const auto after = snapshot();
    for (int i = 0; i < pic.cols * pic.rows; ++i)
        if (i % pic.cols < 2 && i / pic.cols < 2) {
            EXPECT_EQ(after[i], before[i]) << i;
        }
    EXPECT_FALSE(pic.can_undo());
}

}  // namespace
