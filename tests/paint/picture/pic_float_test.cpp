// The floating selection on the picture: lifting, moving and dropping with one undo step,
// folders moved as one set, copy, cut and erase, a pasted object dropped inside a stroke, and
// the lift record that must not outlive its place on the undo stack, and a flip while an object
// is out.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "paint/bitmap/bitmap.h"
#include "paint/layer/image_object.h"
#include "paint/layer/layer.h"
#include "paint/layer/layer_image.h"
#include "paint/picture/paper.h"
#include "paint/picture/pic_fixture.h"
#include "paint/picture/pic_flip.h"
#include "paint/seams/paint_kinds.h"
#include "paint/tiles/tile_views.h"
#include "paint/tiles/tiles.h"
#include "paint/undo/undo_records.h"

namespace {

using namespace paint;

// Every tile's pixels through a read view; "" for a tile without data.
using Snapshot = std::vector<std::string>;

// The 150 x 100 picture of PicTest with layers laid out and a pattern in the layer "a".
class PicFloatTest : public PicTest {
protected:
    // Every test starts from this picture: a lies below the folder, which holds d, c and b. The
    // undo stack is not cleared here, so tests that count steps compare against a depth they read
    // themselves.
    void SetUp() override
    {
        // Each name is inserted at index 0 and pushes the earlier ones up, so the indices become a
        // 0, E 1, b 2, c 3, d 4, F 5. Tests that read before[0] depend on a being at the bottom.
        lay_out(pic, {"F", "d", "c", "b", "E", "a"});
        pic.rebuild_tree();
        // The letter's code is the seed, so each layer gets different pixels and a drop into the
        // wrong layer shows.
        for (const char* name : {"a", "b", "c", "d"})
            paint_pattern(named(name), name[0]);
        pic.set_current_layer(named("a"));
    }

    // Fills tile columns 0 and 1 only, which is x 0 to 127. The third column of the 150 wide
    // picture keeps no data, and the soft lift test needs that for a drop onto an empty tile.
    static void paint_pattern(Layer* layer, int seed)
    {
        Tiles& base = *layer->image->base;
        for (int row = 0; row < 2; ++row)
            for (int col = 0; col < 2; ++col) {
                base.alloc_tile(col, row);
                c_tile_rgba_view view(base.tile(col, row));
                for (int i = 0; i < Tile::kPixels; ++i) {
                    uint8_t* p = view.pixels() + 4 * i;
                    p[0] = uint8_t(i * 7 + seed);
                    p[1] = uint8_t(i * 3 + col);
                    p[2] = uint8_t(row * 50 + seed);
                    // Opaque, except where i + seed is a multiple of 5. In a (seed 97), pixel 3
                    // gives 100 and gets alpha 3, while (71, 3) is i = 3 * 64 + 7 = 199, gives 296
                    // and stays at 255.
                    p[3] = (i + seed) % 5 ? 255 : uint8_t(i);
                }
            }
    }

    static Snapshot snapshot(const Layer* layer)
    {
        Snapshot out;
        const Tiles& base = *layer->image->base;
        for (int64_t i = 0; i < base.tile_count(); ++i) {
            // A tile without data and a tile full of zeros give different entries, so an undo that
            // leaves a cleared tile allocated does not compare equal.
            const c_tile_rgba_read view(base.tile_at(i));
            out.push_back(view.empty() ? std::string()
                                       : std::string(reinterpret_cast<const char*>(view.pixels()), view.length()));
        }
        return out;
    }
    // Entries follow the list index, from the bottom layer up.
    std::vector<Snapshot> snapshot_all() const
    {
        std::vector<Snapshot> out;
        for (int i = 0; i < pic.layer_count(); ++i)
            out.push_back(snapshot(pic.layer_at(i)));
        return out;
    }

    // B, G, R, A of the layer at picture pixel (x, y); zeros where the tile has no data.
    static std::vector<int> pixel(const Layer* layer, int x, int y)
    {
        const c_tile_rgba_read view(layer->base_tile(x / 64, y / 64));
        if (view.empty())
            return {0, 0, 0, 0};
        // Pixel (71, 3) lies in tile (1, 0) at index 3 * 64 + 7 = 199, so its four bytes start at
        // 796.
        const uint8_t* p = view.pixels() + 4 * ((y % 64) * 64 + x % 64);
        return {p[0], p[1], p[2], p[3]};
    }

    // Writes the mask bytes directly, without clipping, so the rectangle must lie inside the
    // picture. Bytes outside it stay as they are: a second call adds to the selection instead of
    // replacing it.
    void select_rect(int x, int y, int w, int h, uint8_t value)
    {
        for (int j = y; j < y + h; ++j)
            std::memset(pic.selection_mask()->row(j) + x, value, size_t(w));
        // The mask bytes alone do not count as a selection; this flag has to be set with them.
        pic.has_selection = 1;
    }
};

// The lift pushes a record and leaves it open, so that the tiles the drop writes to go into the
// same record. The commit closes it, which is why the depth grows by one for the whole move.
TEST_F(PicFloatTest, LiftMoveDropIsOneUndoStepThatRedoes)
{
    Layer* a = named("a");
    const Snapshot before = snapshot(a);
    const std::vector<int> source = pixel(a, 10, 20);
    select_rect(0, 0, 40, 40, 255);
    const size_t depth = pic.stacks.undo.size();
    pic.begin_move_selection();
    ASSERT_NE(pic.float_object, nullptr);
    EXPECT_EQ(pixel(a, 10, 20)[3], 0) << "the lifted pixels left the layer";
    EXPECT_TRUE(pic.stacks.top()->open) << "the record still collects tiles";
    // A shift of 64 carries the 40 x 40 square from tile column 0 into column 1. The undo
    // therefore has to restore the tile that was lifted from and the tile that was dropped onto.
    pic.move_float(64, 0);
    pic.commit_float();
    EXPECT_EQ(pic.float_object, nullptr);
    EXPECT_EQ(pic.last_lift, nullptr);
    EXPECT_FALSE(pic.stacks.top()->open);
    EXPECT_EQ(pic.stacks.undo.size(), depth + 1);
    EXPECT_EQ(pixel(a, 74, 20), source);
    const Snapshot moved = snapshot(a);

    EXPECT_EQ(pic.undo(), UNDO_MOVE_SELECT);
    EXPECT_EQ(snapshot(a), before);
    EXPECT_EQ(pic.redo(), REDO_MOVE_SELECT);
    EXPECT_EQ(snapshot(a), moved);
    // The second undo shows that the redo left the record fit to be undone again.
    EXPECT_EQ(pic.undo(), UNDO_MOVE_SELECT);
    EXPECT_EQ(snapshot(a), before);
}

// At (71, 3) the alpha of 255 splits into 128 lifted and 127 left behind. Blending 128 over 127
// the ordinary way would end near 191, so a drop at offset zero must give back the original pixels
// instead of compositing.
TEST_F(PicFloatTest, ASoftLiftDroppedWhereItWasGivesThePixelsBack)
{
    Layer* a = named("a");
    const Snapshot before = snapshot(a);
    ASSERT_EQ(pixel(a, 71, 3)[3], 255);
    select_rect(60, 0, 20, 10, 128);
    pic.begin_move_selection();
    EXPECT_EQ(pixel(a, 71, 3)[3], 127);
    uint8_t lifted[4];
    pic.float_object->pixel_at(lifted, 71, 3);
    EXPECT_EQ(lifted[3], 128);
    // Offsets count from the place of the lift, not from the last position: (5, 0) followed by (0,
    // 0) puts the object back where it was.
    pic.move_float(5, 0);
    pic.move_float(0, 0);
    pic.commit_float();
    EXPECT_EQ(snapshot(a), before) << "not moved from where it was lifted: nothing lost";

    pic.begin_move_selection();
    // The selection is still in force after the first drop, so the same pixels are lifted again.
    // 71 + 70 = 141 lies in tile column 2, which has no data, and the alpha of 128 arrives there
    // unchanged.
    pic.move_float(70, 0);
    pic.commit_float();
    EXPECT_EQ(pixel(a, 71, 3)[3], 127) << "what stayed behind";
    EXPECT_EQ(pixel(a, 141, 3)[3], 128) << "the lifted part over an empty tile";
    pic.undo();
    EXPECT_EQ(snapshot(a), before);
}

TEST_F(PicFloatTest, WithoutASelectionTheWholeLayerMovesExactly)
{
    Layer* a = named("a");
    const Snapshot before = snapshot(a);
    const std::vector<int> corner = pixel(a, 63, 63);
    pic.begin_move_selection();
    pic.move_float(10, 5);
    pic.commit_float();
    // (63, 63) is the last pixel of tile (0, 0) and lands in tile (1, 1).
    EXPECT_EQ(pixel(a, 73, 68), corner) << "across tile borders";
    // The content now starts at x 10, y 5, so the strip it left is transparent.
    EXPECT_EQ(pixel(a, 5, 2)[3], 0);
    pic.undo();
    EXPECT_EQ(snapshot(a), before);
}

TEST_F(PicFloatTest, AFolderMovesAsOneSetOfItsLayers)
{
    const std::vector<Snapshot> before = snapshot_all();
    const std::vector<int> source = pixel(named("b"), 1, 1);
    pic.set_current_layer(named("F"));
    pic.begin_move_selection();
    EXPECT_EQ(pic.last_lift, nullptr) << "a folder lift has no record";
    pic.move_float(10, 10);
    pic.commit_float();
    // The cast below is valid only for this kind, so a different one has to end the test here.
    ASSERT_EQ(pic.stacks.top()->kind, UNDO_SET);
    const auto& set = static_cast<const UndoSet&>(*pic.stacks.top());
    // The header F and the end marker E get no member; d, c and b do.
    EXPECT_EQ(set.members.size(), 3) << "one for each of the three layers";
    for (int i = 0; i < set.members.size(); ++i)
        EXPECT_EQ(set.members[i]->kind, UNDO_MOVE_SELECT2);
    EXPECT_EQ(pixel(named("b"), 11, 11), source);
    EXPECT_EQ(snapshot(named("a")), before[0]) << "outside the folder";
    const std::vector<Snapshot> moved = snapshot_all();
    pic.undo();
    EXPECT_EQ(snapshot_all(), before);
    pic.redo();
    EXPECT_EQ(snapshot_all(), moved);
}

// last_lift refers to a record that the undo stack deletes, so it must become null whenever that
// record goes, whether through an undo or through the stack's limit.
TEST_F(PicFloatTest, TheLiftRecordDoesNotOutliveItsPlaceOnTheStack)
{
    const std::vector<Snapshot> before = snapshot_all();
    select_rect(0, 0, 30, 30, 255);
    pic.begin_move_selection();
    pic.move_float(3, 0);
    pic.commit_float();
    pic.undo();   // deletes the lift record
    EXPECT_EQ(pic.last_lift, nullptr);
    pic.set_current_layer(named("F"));
    pic.begin_move_selection();
    pic.move_float(7, 0);   // wrote into the deleted record before
    pic.commit_float();
    pic.undo();
    EXPECT_EQ(snapshot_all(), before);

    // An object out while the limit drops its record from the bottom of the stack.
    pic.set_current_layer(named("a"));
    pic.begin_move_selection();
    // The marks push the lift's record off the stack while the object is still out. Moving and
    // dropping must then work without a record.
    for (int i = 0; i < 60; ++i)
        pic.mark_saved();
    EXPECT_EQ(pic.last_lift, nullptr);
    pic.move_float(2, 0);
    pic.commit_float();
    EXPECT_EQ(pic.float_object, nullptr);
}

TEST_F(PicFloatTest, AFlipWhileAnObjectIsOutDropsItFirstAndUndoesToTheStart)
{
    // Lift, move, flip, undo, undo: the flip drops the object into the layer before it mirrors
    // it, so its undo gives back the dropped layer and the next undo the layer before the lift.
    Layer* a = named("a");
    const std::vector<Snapshot> before = snapshot_all();
    select_rect(0, 0, 40, 40, 255);
    pic.begin_move_selection();
    pic.move_float(64, 0);
    flip_layer_horizontal(pic, a);
    EXPECT_EQ(pic.float_object, nullptr);
    pic.undo();
    pic.undo();
    EXPECT_EQ(snapshot_all(), before);
}

TEST_F(PicFloatTest, CopyCutAndErase)
{
    Layer* a = named("a");
    // With nothing selected both calls return null, but the cut still pushes a step and the copy
    // does not.
    EXPECT_EQ(pic.copy_selection(), nullptr);
    const size_t depth = pic.stacks.undo.size();
    EXPECT_EQ(pic.cut_selection(), nullptr);
    EXPECT_EQ(pic.stacks.undo.size(), depth + 1) << "an empty step";
    EXPECT_EQ(pic.stacks.top()->kind, UNDO_PAINT);

    const Snapshot before = snapshot(a);
    select_rect(5, 5, 2, 1, 200);
    // The caller owns the object that copy_selection or cut_selection returns.
    std::unique_ptr<ClipObject> copy(pic.copy_selection());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->target, a);
    uint8_t rgba[4];
    copy->pixel_at(rgba, 5, 5);
    // Multiplying by 257, adding 255 and shifting by 16 stands in for a division by 255: 255 * 200
    // * 257 + 255 = 13107255, which shifts down to 200.
    EXPECT_EQ(rgba[3], (pixel(a, 5, 5)[3] * 200 * 257 + 255) >> 16);
    copy->pixel_at(rgba, 7, 5);
    EXPECT_EQ(rgba[3], 0);
    EXPECT_EQ(snapshot(a), before) << "copying leaves the layer";

    const int alpha = pixel(a, 5, 5)[3], outside = pixel(a, 7, 5)[3];
    std::unique_ptr<ClipObject> cut(pic.cut_selection());
    ASSERT_NE(cut, nullptr);
    // What stays is the unselected share: 55 * 255 / 255 = 55, which makes 255 again together with
    // the 200 that were cut.
    EXPECT_EQ(pixel(a, 5, 5)[3], (255 - 200) * alpha / 255);
    EXPECT_EQ(pixel(a, 7, 5)[3], outside);
    pic.undo();
    EXPECT_EQ(snapshot(a), before);
}

TEST_F(PicFloatTest, APastedObjectDropsIntoItsLayerInsideTheStroke)
{
    Layer* a = named("a");
    const Snapshot before = snapshot(a);
    select_rect(0, 0, 1, 1, 255);
    // The picture takes over the copy; commit_clip later leaves clip_object null.
    pic.clip_object = pic.copy_selection();
    pic.clip_object->x = 100;
    pic.clip_object->y = 50;
    const std::vector<int> source = pixel(a, 0, 0);
    // The refused commit keeps the object, and the call inside the stroke below drops it.
    EXPECT_THROW(pic.commit_clip(), const char*) << "outside a stroke";
    // The stroke supplies the record for the tiles the drop changes, so one undo after end_paint
    // takes the drop back.
    pic.begin_paint(nullptr, PAINT_BRUSH);
    pic.commit_clip();
    pic.end_paint();
    EXPECT_EQ(pic.clip_object, nullptr);
    EXPECT_EQ(pixel(a, 100, 50), source);
    pic.undo();
    EXPECT_EQ(snapshot(a), before);
}

TEST_F(PicFloatTest, TheTransformObjectTakesTheSelectionBoundsInWholeTiles)
{
    pic.begin_transform();
    EXPECT_EQ(pic.transform_object, nullptr) << "nothing selected";
    select_rect(70, 5, 60, 6, 255);
    pic.begin_transform();
    ASSERT_NE(pic.transform_object, nullptr);
    const c_trans_object& object = *pic.transform_object;
    EXPECT_EQ(object.layer, named("a"));
    EXPECT_EQ(object.mask, pic.selection_mask());
    // Each edge is the origin of the tile it falls in. x runs from 70 to 129, in tiles 1 and 2,
    // which gives 64 and 128; y runs from 5 to 10, in tile 0. Right and bottom thus name the last
    // tile touched, not the end of it.
    EXPECT_EQ(std::vector<int>({object.left, object.top, object.right, object.bottom}),
              std::vector<int>({64, 0, 128, 0}));
    EXPECT_DOUBLE_EQ(object.scale, 1.0);
}

}  // namespace
