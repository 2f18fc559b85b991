/*
 * Pins the numbered brush parameters as data: the descriptor table, labels, ranges, slider colours
 * and clamping, each looked up by number. Labels depend on the shared english_ui flag and the size
 * limit on a shared setting, so the tests that change them put them back.
 */
#include "paint/brush/brush_params.h"

#include "paint/seams/app_services.h"
#include "paint/settings/config_params.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

using paint::brush_param_info_table;

TEST(BrushParamsTest, DescriptorTableOrderAndKinds) {
    ASSERT_EQ(brush_param_info_table.size(), 51u);
    EXPECT_EQ(brush_param_info_table.front().number, 2);
    EXPECT_EQ(brush_param_info_table[1].number, 48);
    EXPECT_EQ(brush_param_info_table[18].number, 3);
    EXPECT_EQ(brush_param_info_table[18].kind, paint::param_double);
    EXPECT_EQ(brush_param_info_table[37].number, 60);
    EXPECT_EQ(brush_param_info_table.back().number, 59);
    std::set<int> seen;
    // insert reports false for a number already present, so a duplicate entry fails here.
    for (const auto& info : brush_param_info_table) {
        EXPECT_TRUE(seen.insert(info.number).second) << info.number;
        EXPECT_GE(info.number, 2);
        EXPECT_LE(info.number, 61);
        EXPECT_TRUE(info.kind == 0 || info.kind == 1 || info.kind == 3);
    }
    // These numbers must stay out of the table, even though some of them, such as 1, 11 and 15,
    // can be set on a brush.
    for (int n : {1, 8, 10, 11, 15, 100}) EXPECT_EQ(seen.count(n), 0u) << n;
    EXPECT_EQ(paint::brush_string_param_table, (std::array<int, 5>{201, 202, 203, 204, 205}));
}

// Some labels are the same in both languages, and a number without a label gives an empty string
// rather than an error.
TEST(BrushParamsTest, LabelsInBothLanguages) {
    struct Case {
        int n;
        const char* english;
        const char* japanese;
    };
    const Case cases[] = {
        {2, "opacity", "\x94Z\x93x"},                                         // 濃度
        {17, "blur", "\x82\xda\x82\xa9\x82\xb5"},                             // ぼかし
        {18, "blur", "\x82\xda\x82\xa9\x82\xb5"},
        {35, "lattice", "\x8ai\x8eq \x8a\xd4\x8au"},                          // 格子 間隔
        {12, "\x8b\xc8\x90\xfc\x95\xe2\x8a\xd4", "\x8b\xc8\x90\xfc\x95\xe2\x8a\xd4"},  // 曲線補間
        {23, "\xbd\xcc\xdf\xda\xb0", "\xbd\xcc\xdf\xda\xb0"},                 // ｽﾌﾟﾚｰ
        {11, "aa", "aa"},
        {21, "", ""}, {22, "", ""}, {44, "", ""}, {46, "", ""},
        {60, "bt1", "bt1"}, {61, "bt2", "bt2"},
        {7, "", ""}, {300, "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(brush_param_label_lang(c.n, true), c.english) << c.n;
        EXPECT_EQ(brush_param_label_lang(c.n, false), c.japanese) << c.n;
    }
}

TEST(BrushParamsTest, LabelFollowsTheLanguageFlag) {
    EXPECT_EQ(brush_param_label(2), "\x94Z\x93x");
    english_ui = 1;
    EXPECT_EQ(brush_param_label(2), "opacity");
    english_ui = 0;
}

// The display maximum can differ from the stored one: number 3 goes up to 512 but shows 200, and
// 36 goes up to 1 but shows 100. Numbers without a range of their own, such as 7, get 0 to 256.
TEST(BrushParamsTest, RangesAndSliderScale) {
    struct Case {
        int n;
        double min, max, display_max;
    };
    const Case cases[] = {
        {1, 0.5, 400, 400}, {3, 0.7, 512, 200}, {17, 0, 256, 256}, {18, 0, 256, 100},
        {36, 0, 1, 100},    {49, 0, 256, 256},  {51, 0, 256, 256}, {50, 0, 1024, 1024},
        {16, 1, 15, 15},    {56, 0, M_PI, M_PI}, {7, 0, 256, 256}, {99, 0, 256, 256},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(brush_param_min(c.n), c.min) << c.n;
        EXPECT_EQ(brush_param_max(c.n), c.max) << c.n;
        EXPECT_EQ(brush_param_display_max(c.n), c.display_max) << c.n;
    }
}

TEST(BrushParamsTest, SizeLimitIsTheMaximumBrushSizeSetting) {
    const double saved = paint::params::max_brush_size;
    // The limit is read on each call, so the new setting holds at once for the range, the display
    // and the clamp.
    paint::params::max_brush_size = 600.0;
    EXPECT_EQ(brush_param_max(1), 600.0);
    EXPECT_EQ(brush_param_display_max(1), 600.0);
    EXPECT_EQ(clamp_brush_param(1, 1e9), 600.0);
    paint::params::max_brush_size = saved;
}

TEST(BrushParamsTest, SliderColours) {
    const auto opacity = brush_param_slider_color(2);
    EXPECT_EQ((std::array<int, 3>{opacity.r, opacity.g, opacity.b}), (std::array<int, 3>{220, 180, 180}));
    const auto rot = brush_param_slider_color(27);
    EXPECT_EQ((std::array<int, 3>{rot.r, rot.g, rot.b}), (std::array<int, 3>{240, 180, 120}));
    const auto unknown = brush_param_slider_color(500);
    EXPECT_EQ((std::array<int, 3>{unknown.r, unknown.g, unknown.b}), (std::array<int, 3>{180, 180, 255}));
}

// Size has a lower floor here than in its range: 0.01 clamps to 0.1, though brush_param_min(1) is
// 0.5.
TEST(BrushParamsTest, ClampKeepsValuesInTheirRange) {
    struct Case {
        int n;
        double value, expected;
    };
    const Case cases[] = {
        {2, 300, 256}, {2, -5, 0},    {2, 100, 100}, {16, 0, 1},     {36, 5, 1},      {3, 0.1, 0.7},
        {1, 0.01, 0.1}, {1, 1e9, 400}, {7, 1000, 256}, {56, 4, M_PI}, {24, 12.5, 12.5},
    };
    for (const Case& c : cases) EXPECT_EQ(clamp_brush_param(c.n, c.value), c.expected) << c.n;
    // NaN fails both comparisons of an ordinary clamp and would pass through, so it has to be sent
    // to the minimum explicitly.
    EXPECT_EQ(clamp_brush_param(3, std::nan("")), 0.7);
}

}  // namespace
