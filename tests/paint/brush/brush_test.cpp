/*
 * Checks a brush's settings, the copies made of them and the change codes sent to listeners. The
 * BrushTest cases use a bare c_brush, while the fixture cases edit the current brush of a
 * published manager and compare the codes gathered in ui.codes. Setters take a flag that says
 * whether to notify, so many tests pass false to prepare a brush quietly. The last test runs with
 * no manager and reads the trace buffer instead.
 */
#include "paint/brush/brush.h"

#include "paint/brush/brush_resources.h"
#include "paint/brush/brush_test_support.h"
#include "platform/test_hooks.h"

#include <gtest/gtest.h>

namespace {

using namespace paint;

// These texts are Shift-JIS bytes written as escapes, so they don't depend on the encoding of the
// source file.
const char* const kNormal = "\x92\xca\x8f\xed";   // 通常
// The literal is split before E because E is a hex digit and would otherwise be taken into the
// escape \x8a.
const char* const kBorder = "\x8b\xab\x8a" "E";   // 境界
const char* const kNone = "\x82\xc8\x82\xb5";     // なし
const char* const kSize = "\xbb\xb2\xbd\xde";     // ｻｲｽﾞ
const char* const kOpacity = "\x94Z\x93x";        // 濃度

TEST(BrushTest, ConstructorValues) {
    const c_brush b;
    // n is the parameter number and kind the view that is read: 0 goes with numbers read elsewhere
    // as unsigned, 1 with int and 3 with double.
    struct Case {
        int n, kind;
        double value;
    };
    const Case cases[] = {
        {2, 0, 32},  {3, 3, 20},  {4, 0, 0},   {5, 0, 0},   {6, 0, 0},    {12, 1, 1},  {13, 0, 0},
        {14, 0, 256}, {16, 1, 4}, {17, 1, 0},  {18, 1, 0},  {21, 1, 1},   {22, 1, 1},  {23, 1, 0},
        {24, 3, 0},  {26, 3, 100}, {27, 3, 0}, {28, 3, 0},  {29, 3, 0},   {30, 1, 1},  {31, 3, 0},
        {32, 3, 0},  {33, 1, 0},  {34, 1, 1},  {35, 3, 0},  {36, 3, 1},   {37, 3, 4},  {38, 1, 140},
        {39, 1, 0},  {43, 1, 0},  {44, 1, 1},  {45, 1, 4},  {46, 1, 0},   {48, 0, 256}, {49, 1, 0},
        {50, 1, 0},  {51, 1, 256}, {52, 0, 0}, {55, 0, 0},  {56, 3, 0},   {59, 3, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(b.param(c.n).get(c.kind), c.value) << c.n;
    EXPECT_EQ(b.size(), 5.0);
    EXPECT_EQ(b.prs_flags(), 1u);
    EXPECT_TRUE(b.aa());
    EXPECT_EQ(b.mix_mode(), 1);
    EXPECT_EQ(b.blend(), kNormal);
    EXPECT_EQ(b.mix_kernel(), brush_px_normal);
    EXPECT_EQ(b.blend_kernel(), brush_px_normal);
    EXPECT_EQ(b.tip(), nullptr);
    EXPECT_EQ(b.texture(), nullptr);
    EXPECT_EQ(b.curve(201), "");
    EXPECT_EQ(b.curve(203), "");
    // Curves 204 and 205 start as a flat line at zero, whereas 201 and 203 start with no points.
    EXPECT_EQ(b.curve(204), "0 0 4096 0");
    EXPECT_EQ(b.curve(205), "0 0 4096 0");
    // A missing tip or texture has a display name of its own, although the pointer is null and the
    // folder is empty.
    EXPECT_EQ(b.tip_name(), kNone);
    EXPECT_EQ(b.texture_name(), kNone);
    EXPECT_EQ(b.tip_folder(), "");
}

TEST(BrushTest, GenericSetterWritesAllViews) {
    c_brush_param slot;
    slot.set(-3.75);
    EXPECT_EQ(slot.as_double, -3.75);
    // The fraction is cut towards zero, so -3.75 becomes -3. The unsigned view is that integer
    // modulo 2^32, 0xFFFFFFFD.
    EXPECT_EQ(slot.as_int, -3);
    EXPECT_EQ(slot.as_unsigned, 0xFFFFFFFDu);
}

TEST(BrushTest, PressureFlagTexts) {
    c_brush b;
    const std::string both = std::string(kSize) + "+" + kOpacity;
    // Bit 0 is size and bit 1 opacity. With both set, the texts are joined by a plus sign, size
    // first.
    const std::pair<std::string, uint32_t> cases[] = {{kNone, 0}, {kSize, 1}, {kOpacity, 2}, {both, 3}};
    for (const auto& c : cases) {
        b.set_pressure_flags_text(c.first, false);
        EXPECT_EQ(b.prs_flags(), c.second);
        EXPECT_EQ(b.pressure_flags_text(), c.first);
    }
    // An unknown text leaves the flags alone, here at the 3 set by the last case of the loop.
    b.set_pressure_flags_text("size", false);
    EXPECT_EQ(b.prs_flags(), 3u);
}

TEST(BrushTest, StringParams) {
    c_brush b;
    b.set_string_param(202, "0 0 4096 4096");
    // Number 8 is a blend text, and setting it also selects the matching pixel kernel.
    b.set_string_param(8, kBorder);
    // A number that has no text is ignored when set and reads back as empty, as 206, just past the
    // last curve, does too.
    b.set_string_param(100, "ignored");
    EXPECT_EQ(b.get_string_param(202), "0 0 4096 4096");
    EXPECT_EQ(b.get_string_param(8), kBorder);
    EXPECT_EQ(b.mix_kernel(), brush_px_border);
    EXPECT_EQ(b.get_string_param(100), "");
    EXPECT_EQ(b.get_string_param(206), "");
}

using BrushWithMgrTest = BrushMgrFixture;

TEST_F(BrushWithMgrTest, SetSizeClampsAndTellsOnlyOnChange) {
    c_brush* b = brush();
    // Sizes are held between 0.1 and 400.
    b->set_size(0.0, true);
    EXPECT_EQ(b->size(), 0.1);
    b->set_size(1e6, true);
    EXPECT_EQ(b->size(), 400.0);
    // The size is already 400, so nothing is sent, and the next call asks for silence. That leaves
    // two codes, one for each clamped change.
    b->set_size(400.0, true);
    b->set_size(12.0, false);
    EXPECT_EQ(b->size(), 12.0);
    EXPECT_EQ(ui.codes, (std::vector<int>{1, 1}));
}

TEST_F(BrushWithMgrTest, UnknownFlagTextStillNotifies) {
    // Unlike set_size, this setter sends its code even though the flags stay at 1.
    brush()->set_pressure_flags_text("x", true);
    EXPECT_EQ(brush()->prs_flags(), 1u);
    EXPECT_EQ(ui.codes, (std::vector<int>{brush_change_pressure_flags}));
}

TEST_F(BrushWithMgrTest, SingleSettingsSendTheirCodes) {
    c_brush* b = brush();
    b->set_blend(kBorder, true);
    // No tip has this name and the texture below is null, yet both calls send their codes.
    b->set_tip_bitmap("none", "", true);
    b->set_texture(nullptr, true);
    b->set_blend(kNormal, false);
    EXPECT_EQ(ui.codes, (std::vector<int>{brush_change_blend, brush_change_tip, brush_change_texture}));
}

TEST_F(BrushWithMgrTest, CloneKeepsSettingsButNotCurvesOrTexts) {
    c_brush* b = brush();
    mgr.set_param(b, 2, 200);
    mgr.set_param(b, 1, 33);
    // Goes through the manager's current brush, which is the same object as b.
    set_current_brush_string_param(201, "0 0 2048 1000 4096 4096");
    set_current_brush_string_param(204, "0 4096 4096 4096");
    b->set_name_text("pen");
    b->set_blend(kBorder, false);
    const std::unique_ptr<c_brush> copy = b->clone();
    EXPECT_EQ(copy->param(2).as_unsigned, 200u);
    EXPECT_EQ(copy->size(), 33.0);
    EXPECT_EQ(copy->name_text(), "pen");
    EXPECT_EQ(copy->mix_kernel(), brush_px_border);
    // The clone has the constructor's curves: none for 201 and the flat line for 204.
    EXPECT_EQ(copy->curve(201), "");
    EXPECT_EQ(copy->curve(204), "0 0 4096 0");
}

TEST_F(BrushWithMgrTest, CopyParamsTellsNobody) {
    c_brush source;
    source.set_string_param(202, "0 0 1984 1945 4096 4096");
    source.set_pressure_flags_text(kOpacity, false);
    // Parameter 15 is the number that mix_mode() returns.
    mgr.set_param(&source, 15, 5);
    mgr.set_param(&source, 38, 99);
    source.set_blend("\x8f\xe6\x8eZ", false);  // 乗算
    // Drops whatever the preparation sent, so that only the copy itself is measured.
    ui.codes.clear();
    brush()->copy_params_from(source);
    EXPECT_TRUE(ui.codes.empty());
    EXPECT_EQ(brush()->param(38).as_int, 99);
    // Curves come along here, whereas clone() leaves them out.
    EXPECT_EQ(brush()->curve(202), "0 0 1984 1945 4096 4096");
    EXPECT_EQ(brush()->prs_flags(), 2u);
    EXPECT_EQ(brush()->mix_mode(), 5);
    EXPECT_EQ(brush()->mix_kernel(), brush_px_mix_multiply);
    EXPECT_EQ(brush()->blend_kernel(), brush_px_multiply);
}

TEST_F(BrushWithMgrTest, StoreKeepsFolderNamesAndNamesTheResources) {
    mgr.bitmap_sources.push_back(new BrushBitmapSource("pen", "p", "/"));
    brush()->set_tip_bitmap("pen", "", false);
    c_custom_brush custom;
    EXPECT_EQ(custom.bitmap_folder, "");
    EXPECT_EQ(custom.texture_folder, "");
    // Set by hand to show that storing fills in the file names but doesn't touch the folder names.
    custom.bitmap_folder = "kept";
    custom.store_from(brush());
    // A null brush changes nothing; the values stored by the call before remain.
    custom.store_from(nullptr);
    EXPECT_EQ(custom.bitmap_file, "pen");
    EXPECT_EQ(custom.bitmap_folder, "kept");
    EXPECT_EQ(custom.texture_file, "");
    EXPECT_EQ(custom.tip(), brush()->tip());
}

TEST_F(BrushWithMgrTest, AssignFindsResourcesByNameAndTellsEverything) {
    mgr.bitmap_sources.push_back(new BrushBitmapSource("a", "pa", "/"));
    // Two tips share the name b, so folder y has to pick the second. The texture's folder matches
    // nothing, and the first texture of that name is taken.
    mgr.bitmap_sources.push_back(new BrushBitmapSource("b", "pb1", "x"));
    mgr.bitmap_sources.push_back(new BrushBitmapSource("b", "pb2", "y"));
    mgr.textures.push_back(new c_texture_bitmap("paper", "pt", "/"));
    c_custom_brush custom;
    custom.bitmap_file = "b";
    custom.bitmap_folder = "y";
    custom.texture_file = "paper";
    custom.texture_folder = "elsewhere";
    custom.set_name_text("not copied");
    brush()->assign_from_custom(custom);
    EXPECT_EQ(brush()->tip(), mgr.bitmap_sources[2]);
    EXPECT_EQ(brush()->texture(), mgr.textures[0]);
    EXPECT_EQ(brush()->name_text(), "");
    // One code stands for the whole assignment, rather than one for each setting.
    EXPECT_EQ(ui.codes, (std::vector<int>{brush_change_all}));
}

TEST_F(BrushWithMgrTest, ActiveParametersFollowOtherSettings) {
    c_brush* b = brush();
    // First the defaults, then a batch of other settings is changed and the same questions are
    // asked again. Parameter 28 turns inactive and 29 active, so the answers depend on the rest of
    // the brush and not on the number alone.
    EXPECT_TRUE(b->is_param_active(28));
    EXPECT_FALSE(b->is_param_active(29));
    EXPECT_FALSE(b->is_param_active(202));
    EXPECT_FALSE(b->is_param_active(203));
    EXPECT_FALSE(b->is_param_active(27));
    EXPECT_FALSE(b->is_param_active(37));
    EXPECT_FALSE(b->is_param_active(6));
    EXPECT_TRUE(b->is_param_active(45));
    EXPECT_FALSE(b->is_param_active(49));
    EXPECT_TRUE(b->is_param_active(2));
    mgr.set_param(b, 98, 1);
    mgr.set_param(b, 99, 0);
    mgr.set_param(b, 41, 1);
    mgr.set_param(b, 25, 2);
    mgr.set_param(b, 34, 0);
    mgr.set_param(b, 50, 10);
    b->set_blend("border", false);
    mgr.textures.push_back(new c_texture_bitmap("t", "p", "/"));
    b->set_texture(mgr.textures[0], false);
    for (int n : {29, 202, 203, 27, 31, 32, 37, 38, 6, 21, 30, 49}) EXPECT_TRUE(b->is_param_active(n)) << n;
    for (int n : {28, 201, 45}) EXPECT_FALSE(b->is_param_active(n)) << n;
}

TEST(BrushNoMgrTest, DescriptorWorkIsSkippedWithoutAManager) {
    // The buffer is shared by the process and compared whole below, so older messages must go
    // first.
    kvplatform::clear_trace_buffer();
    c_brush source;
    source.set_string_param(201, "0 0 4096 4096");
    c_custom_brush custom;
    // Without a manager nothing is copied, so curve 201 stays empty. Assigning fails in the same
    // way and leaves the target's own curve in place.
    custom.store_from(&source);
    EXPECT_EQ(custom.curve(201), "");
    c_brush target;
    target.set_string_param(202, "0 0 1 1");
    target.assign_from_custom(custom);
    EXPECT_EQ(target.curve(202), "0 0 1 1");
    target.set_tip_bitmap("x", "", true);
    EXPECT_EQ(target.tip(), nullptr);
    // One message for the store and one for the assignment, in that order. The failed tip lookup
    // adds none.
    EXPECT_EQ(kvplatform::trace_buffer(), "save brush error\nset param error\n");
}

}  // namespace
