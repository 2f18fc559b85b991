// Tool numbers: names, cursors and the predicates.
#include <gtest/gtest.h>

#include "paint/seams/app_services.h"
#include "paint/seams/paint_modes.h"
#include "paint/tools/tool_types.h"
#include "platform/cp932.h"

using namespace paint;

TEST(ToolTypes, DisplayNamesInBothLanguagesAndUnknownNumbers)
{
    EXPECT_EQ(tool_display_name(TOOL_BRUSH), kvplatform::utf8_to_cp932("ブラシ"));
    EXPECT_EQ(tool_display_name(TOOL_RULER_MOVE), kvplatform::utf8_to_cp932("定規 移動"));
    EXPECT_EQ(tool_display_name(TOOL_VEC_SHAPE), kvplatform::utf8_to_cp932("不明"));
    english_ui = 1;
    EXPECT_EQ(tool_display_name(TOOL_LASSO_FILL), "lasso fill");
    EXPECT_EQ(tool_display_name(TOOL_PICK_POINT), "unknown");
    english_ui = 0;
}
