// Tool numbers: names, cursors and the predicates.
#include <gtest/gtest.h>

#include "paint/seams/app_services.h"
#include "paint/seams/paint_modes.h"
#include "paint/tools/tool_data.h"
#include "paint/tools/tool_types.h"
#include "platform/cp932.h"

using namespace paint;

// english_ui picks which of the two name functions answers, and a number without a name gets that
// language's word for unknown. TOOL_VEC_SHAPE is such a number although it is a tool. Japanese
// results are compared as CP932 bytes, hence the conversion of the UTF-8 literals.
TEST(ToolTypes, DisplayNamesInBothLanguagesAndUnknownNumbers)
{
    EXPECT_EQ(tool_display_name(TOOL_BRUSH), kvplatform::utf8_to_cp932("ブラシ"));
    EXPECT_EQ(tool_display_name(TOOL_RULER_MOVE), kvplatform::utf8_to_cp932("定規 移動"));
    EXPECT_EQ(tool_display_name(TOOL_VEC_SHAPE), kvplatform::utf8_to_cp932("不明"));
    english_ui = 1;
    EXPECT_EQ(tool_display_name(TOOL_LASSO_FILL), "lasso fill");
    EXPECT_EQ(tool_display_name(TOOL_PICK_POINT), "unknown");
    // The flag is global, so it goes back to 0 for the tests that follow; a failed EXPECT does not
    // return early, so this line is still reached.
    english_ui = 0;
    // The two halves answer whatever the language.
    EXPECT_EQ(tool_display_name_ja(14), kvplatform::utf8_to_cp932("不明"));
    EXPECT_EQ(tool_display_name_en(14), "unknown");
    EXPECT_EQ(tool_display_name_en(TOOL_SPUIT), "spuit");
}

TEST(ToolTypes, CursorIdsFollowTheLassoModeTheSubtractFlagAndTheLayerMask)
{
    // These ids hold only with lasso mode 2, subtract 0 and no mask editing, the state the test
    // expects on entry and sets again as it goes.
    const struct {
        int32_t tool, cursor;
    } plain[] = {{TOOL_HAND, 3}, {TOOL_TEMP_HAND, 3}, {TOOL_BRUSH, 4}, {TOOL_ERASE, 5}, {TOOL_MOVE, 10},
                 {TOOL_RULER_MOVE, 10}, {TOOL_SELECT_BRUSH, 8}, {TOOL_SELECT_ERASE, 9}, {TOOL_MAGIC_WAND, 13},
                 {TOOL_BUCKET, 12}, {TOOL_ZOOM, 1}, {TOOL_ZOOM_IN, 1}, {TOOL_ROTATE, 2}, {TOOL_TEMP_ROTATE, 2},
                 {TOOL_SPUIT, 11}, {TOOL_PATH, 1}, {TOOL_VEC_SHAPE, 1}, {TOOL_GRADATION, 1}, {TOOL_NONE, 1},
                 {TOOL_LASSO, 14}, {TOOL_SHAPE, 18}, {TOOL_LASSO_FILL, 16}};
    for (const auto& c : plain) EXPECT_EQ(tool_cursor_id(c.tool), c.cursor) << c.tool;
    layer_mask_edit_mode = 1;
    EXPECT_EQ(tool_cursor_id(TOOL_BRUSH), 6);
    EXPECT_EQ(tool_cursor_id(TOOL_ERASE), 7);
    layer_mask_edit_mode = 0;
    tool_modes::subtract = 1;
    EXPECT_EQ(tool_cursor_id(TOOL_LASSO), 15);
    EXPECT_EQ(tool_cursor_id(TOOL_SHAPE), 19);
    EXPECT_EQ(tool_cursor_id(TOOL_LASSO_FILL), 17);
    // Lasso mode 1 gives TOOL_LASSO the cursors of TOOL_LASSO_FILL: 17 while subtract is still 1,
    // then 16 once it is cleared.
    tool_modes::lasso = 1;
    EXPECT_EQ(tool_cursor_id(TOOL_LASSO), 17);
    tool_modes::subtract = 0;
    EXPECT_EQ(tool_cursor_id(TOOL_LASSO), 16);
    tool_modes::lasso = 2;
    EXPECT_STREQ(cursor_file_name(CURSOR_LASSO_FILL_MINUS), "lasso_fill_minus.cur");
    // An id without a cursor gives an empty string, not null, which EXPECT_STREQ would tell apart.
    EXPECT_STREQ(cursor_file_name(0), "");
}

TEST(ToolTypes, PredicatesOfToolNumbersAndModes)
{
    // The sweep also covers the gaps between tool numbers, so a predicate that accepts one number
    // too many fails. The literals pin the numeric values themselves.
    for (int32_t t = 0; t <= 1100; ++t) {
        EXPECT_EQ(is_brush_tool(t), t == 2 || t == 3 || t == 5 || t == 6 || t == 40) << t;
        EXPECT_EQ(is_layer_edit_tool(t), t == 2 || t == 3 || t == 4 || t == 8 || t == 34) << t;
        EXPECT_EQ(is_layer_paint_kind(t), t == 2 || t == 3 || t == 8 || t == 34) << t;
        EXPECT_EQ(is_select_paint_kind(t), t == 5 || t == 6 || t == 7 || t == 35) << t;
    }
    c_tool_data data;
    // The predicates read stroke_mode through this pointer to a local, so it must be cleared
    // before data goes out of scope.
    set_tool_data(&data);
    data.stroke_mode = 4;
    EXPECT_TRUE(tool_edits_curve(TOOL_ERASE_KIND));
    EXPECT_FALSE(tool_draws_polyline(TOOL_BRUSH));
    data.stroke_mode = 3;
    EXPECT_TRUE(tool_draws_polyline(TOOL_SELECT_ERASE));
    EXPECT_FALSE(tool_edits_curve(TOOL_BRUSH));
    EXPECT_FALSE(tool_draws_polyline(TOOL_LASSO));
    // stroke_mode is still 3, which gave false for the brush, so the true here comes from the
    // shape mode.
    for (int32_t mode : {5, 6}) {
        tool_modes::shape = mode;
        EXPECT_TRUE(tool_edits_curve(TOOL_SHAPE));
    }
    tool_modes::shape = 7;
    EXPECT_FALSE(tool_edits_curve(TOOL_SHAPE));
    tool_modes::shape = 3;
    EXPECT_TRUE(tool_edits_curve(TOOL_VEC_SHAPE));
    tool_modes::vec_shape = 7;
    EXPECT_FALSE(tool_edits_curve(TOOL_VEC_SHAPE));
    tool_modes::vec_shape = 6;
    set_tool_data(nullptr);
    EXPECT_FALSE(tool_edits_curve(TOOL_BRUSH)) << "no tool state: freehand";
}
