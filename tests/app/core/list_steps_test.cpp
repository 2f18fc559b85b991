// The zoom and brush-size steps over the built-in lists and over list files.
#include "app/core/list_steps.h"

#include <gtest/gtest.h>

#include "app/app_fixture.h"
#include "paint/seams/zoom_steps.h"

namespace {

using namespace paint;

// Checks how the zoom and brush-size steps move through text lists of numbers, and how recent
// lists are ordered and trimmed. Most checks parse a list with list_of and pass it in; the
// list-file test calls the forms without a list, which use the running application's lists.
std::unique_ptr<TStringList> list_of(const char* text)
{
    auto list = std::make_unique<TStringList>();
    list->append_text(text);
    return list;
}

TEST(ListStepsTest, BuiltInZoomSteps)
{
    const auto zoom_list = list_of(kDefaultZoomSteps);
    const TStringList& zoom = *zoom_list;
    EXPECT_EQ(next_zoom_step(zoom, 1.0), 2.0);
    EXPECT_EQ(prev_zoom_step(zoom, 1.0), 0.75);
    // At the top of the list the input comes back unchanged.
    EXPECT_EQ(next_zoom_step(zoom, 16.0), 16.0);
    // int(0.33333 x 10000) equals int(0.3333 x 10000): 0.3333 is not above it.
    EXPECT_EQ(next_zoom_step(zoom, 0.33333), 0.5);
    EXPECT_EQ(max_zoom_step(zoom), 16.0);
    EXPECT_EQ(min_zoom_step(zoom), 0.0625);
}

TEST(ListStepsTest, BuiltInBrushSizes)
{
    const auto sizes_list = list_of(kDefaultBrushSizes);
    const TStringList& sizes = *sizes_list;
    EXPECT_EQ(sizes.items.size(), 28);
    EXPECT_EQ(*sizes.items[0], "1.0");
    EXPECT_EQ(next_brush_size(sizes, 3.0005), 4.0);
    EXPECT_EQ(prev_brush_size(sizes, 350.0), 300.0);
    EXPECT_EQ(next_brush_size(sizes, 350.0), 350.0);
}

TEST(ListStepsTest, EmptyAndBrokenEntriesAreSkipped)
{
    const TStringList empty;
    // Without a usable entry the limits fall back to 8 and 0.0625, and a step returns its input.
    EXPECT_EQ(max_zoom_step(empty), 8.0);
    EXPECT_EQ(min_zoom_step(empty), 0.0625);
    EXPECT_EQ(next_zoom_step(empty, 3.0), 3.0);
    const auto broken_list = list_of("0.5\r\n\r\nabc\r\n2\r\n1x\r\nnan\r\ninf\r\n");
    const TStringList& broken = *broken_list;
    EXPECT_EQ(next_zoom_step(broken, 1.0), 2.0);
    EXPECT_EQ(prev_zoom_step(broken, 1.0), 0.5);
    EXPECT_EQ(max_zoom_step(broken), 2.0);
    // Only 0.5 and 2 count as entries; had 1x been read as 1, this would answer 1.
    EXPECT_EQ(next_brush_size(broken, 0.5), 2.0);
}

TEST(ListStepsTest, ListFilesReplaceTheBuiltInLists)
{
    AppFixture fixture;
    // Both files must exist before the start. The empty one still replaces the built-in list,
    // hence 8 and not 16 as the maximum.
    fixture.write("config/scale.txt", "");
    fixture.write("config/brush_size.txt", "7\r\nnot a size\r\n9");
    fixture.start();
    EXPECT_EQ(::max_zoom_step(), 8.0);
    EXPECT_EQ(::next_zoom_step(1.5), 1.5);
    EXPECT_EQ(next_brush_size(7.0), 9.0);
    EXPECT_EQ(prev_brush_size(9.0), 7.0);
    fixture.stop();
    EXPECT_EQ(::next_zoom_step(1.0), 2.0);   // the fixed list again
}

TEST(ListStepsTest, RecentListsKeepTheNewest)
{
    TStringList files;
    for (const char* name : {"a", "b", "c", "b"})
        move_to_end(files, name);
    // The second b moves the existing entry: a, b, c becomes a, c, b, and trimming to two drops a.
    ASSERT_EQ(files.items.size(), 3);
    EXPECT_EQ(*files.items[2], "b");
    trim_to_newest(files, 2);
    EXPECT_EQ(*files.items[0], "c");
}

}  // namespace
