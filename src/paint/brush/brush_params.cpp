/*
 * Holds the fixed data on brush parameters: which numbers exist, how each is stored, and the
 * label, limits and slider colour of each. The public functions look a number up in meta_table and
 * fall back to neutral values when it has no row. Maxima for size come from a setting instead of
 * the table. clamp_brush_param combines these limits, and both the manager's set_param and the
 * stroke record reader store numeric values through it, so changing a limit here changes what
 * edits and old strokes may hold.
 */
#include "paint/brush/brush_params.h"

#include "paint/base/geometry.h"
#include "paint/seams/app_services.h"
#include "paint/settings/config_params.h"

namespace paint {

// Each row is a kind and then a parameter number. The kind picks the view through which the slot
// is read, and a wrong one would reinterpret the stored bits. write_nv_delta indexes params_ with
// these numbers unchecked, so each must be below brush_param_slots. Numbers 1, 11, 15, 98 and 99
// are absent because the brush keeps them in fields of their own. The row order is the order in
// which stroke records are written, but the reader goes by tag and does not depend on it.
const std::array<c_brush_param_info, brush_param_info_count> brush_param_info_table = {{
    {0, 2},  {0, 48}, {0, 6},  {0, 4},  {0, 13}, {0, 52}, {0, 53}, {0, 54}, {0, 55}, {0, 5},
    {0, 14}, {1, 49}, {1, 50}, {1, 51}, {1, 18}, {1, 17}, {1, 16}, {1, 12}, {3, 3},  {1, 21},
    {1, 22}, {1, 23}, {3, 24}, {1, 25}, {3, 31}, {3, 28}, {3, 26}, {3, 27}, {3, 29}, {1, 30},
    {1, 33}, {3, 32}, {1, 34}, {3, 35}, {3, 36}, {3, 37}, {1, 38}, {3, 60}, {3, 61}, {1, 39},
    {1, 40}, {1, 41}, {1, 42}, {1, 43}, {1, 44}, {1, 45}, {1, 46}, {3, 56}, {3, 57}, {3, 58},
    {3, 59},
}};

// These are the parameters held as curve text. The numbers also serve as one-byte tags in stroke
// records, so they must stay below 255 and apart from the numeric ones.
const std::array<int, brush_string_param_count> brush_string_param_table = {{201, 202, 203, 204, 205}};

// The registry writes the setting when the configuration loads; before that its default holds.
double max_brush_size() { return params::max_brush_size > 0.0 ? params::max_brush_size : 400.0; }

}  // namespace paint

namespace {

// One row per parameter, found by its number, so the order of rows is free. If a number appeared
// twice, the first row would win.
struct brush_param_meta {
    int number;
    // Used for the English interface, although a few rows carry the Japanese bytes here as well.
    const char* english;
    // Some literals are split, as in "\x90" "F", because a hex escape takes in every hex digit
    // that follows; unsplit, the F would become part of the escape. Keep the split when a byte is
    // followed by 0 to 9 or A to F in either case.
    const char* japanese;  // Shift-JIS
    // min and max bound the stored value, while display_max is a separate upper end for showing
    // it. Opacity, for instance, is stored from 0 to 256 but has a display_max of 100, and
    // parameter 36 is stored from 0 to 1 with the same 100.
    double min, max, display_max;
    paint::c_brush_slider_color color;
};

// The size row's maxima are the maximum brush size setting, read at every call.
const brush_param_meta meta_table[] = {
    {1, "size", "\xbb\xb2\xbd\xde", 0.5, 0, 0, {180, 180, 255}},  // ｻｲｽﾞ
    {2, "opacity", "\x94Z\x93x", 0.0, 256.0, 100.0, {220, 180, 180}},  // 濃度
    {3, "spacing", "\x8a\xd4\x8au", 0.7, 512.0, 200.0, {180, 220, 180}},  // 間隔
    {4, "mix", "\x8d\xac\x90" "F", 0.0, 256.0, 100.0, {120, 230, 230}},  // 混色
    {5, "supplement", "\x95\xe2\x8f[", 0.0, 256.0, 100.0, {120, 230, 120}},  // 補充
    {6, "texture", "\xc3\xb8\xbd\xc1\xac", 0.0, 256.0, 100.0, {180, 180, 255}},  // ﾃｸｽﾁｬ
    {11, "aa", "aa", 0.0, 256.0, 256.0, {180, 180, 255}},
    {12, "\x8b\xc8\x90\xfc\x95\xe2\x8a\xd4", "\x8b\xc8\x90\xfc\x95\xe2\x8a\xd4", 0.0, 256.0, 256.0, {180, 180, 255}},  // 曲線補間
    {13, "mix s", "\x8d\xac\x90" "F S", 0.0, 256.0, 100.0, {150, 240, 240}},  // 混色 S
    {14, "supplement s", "\x95\xe2\x8f[ S", 0.0, 256.0, 100.0, {120, 240, 120}},  // 補充 S
    {15, "mix_mode", "\x8d\xac\x90" "F\x83\x82\x81[\x83h", 0.0, 256.0, 256.0, {180, 180, 255}},  // 混色モード
    {16, "correct", "\x95\xe2\x90\xb3", 1.0, 15.0, 15.0, {180, 180, 255}},  // 補正
    {17, "blur", "\x82\xda\x82\xa9\x82\xb5", 0.0, 256.0, 256.0, {180, 180, 255}},  // ぼかし
    {18, "blur", "\x82\xda\x82\xa9\x82\xb5", 0.0, 256.0, 100.0, {180, 180, 255}},  // ぼかし
    {21, "", "", 0.0, 256.0, 256.0, {180, 180, 255}},
    {22, "", "", 0.0, 256.0, 256.0, {180, 180, 255}},
    {23, "\xbd\xcc\xdf\xda\xb0", "\xbd\xcc\xdf\xda\xb0", 0.0, 256.0, 256.0, {180, 180, 255}},  // ｽﾌﾟﾚｰ
    {24, "jitter", "\xbc\xde\xaf\xc0\xb0", 0.0, 50.0, 50.0, {180, 180, 255}},  // ｼﾞｯﾀｰ
    {25, "rot mode", "\x89\xf1\x93]\x83\x82\x81[\x83h", 0.0, 256.0, 256.0, {180, 180, 255}},  // 回転モード
    {26, "rand min size", "\xd7\xdd\xc0\xde\xd1 \x8d\xc5\x8f\xac\xbb\xb2\xbd\xde", 0.0, 100.0, 100.0, {180, 180, 255}},  // ﾗﾝﾀﾞﾑ 最小ｻｲｽﾞ
    {27, "rot R", "\x89\xf1\x93] \xd7\xdd\xc0\xde\xd1", 0.0, 360.0, 360.0, {240, 180, 120}},  // 回転 ﾗﾝﾀﾞﾑ
    {28, "min size", "\x8d\xc5\x8f\xac\xbb\xb2\xbd\xde", 0.0, 100.0, 100.0, {180, 180, 255}},  // 最小ｻｲｽﾞ
    {29, "min opacity", "\x8d\xc5\x8f\xac\x94Z\x93x", 0.0, 100.0, 100.0, {180, 180, 255}},  // 最小濃度
    {30, "invert texture", "T \x94\xbd\x93]", 0.0, 256.0, 256.0, {180, 180, 255}},  // T 反転
    {31, "rot", "\x89\xf1\x93]", 0.0, 360.0, 360.0, {240, 180, 120}},  // 回転
    {32, "rot P", "\x89\xf1\x93] \xce\xdf\xb2\xdd\xc4", 0.0, 360.0, 360.0, {240, 180, 120}},  // 回転 ﾎﾟｲﾝﾄ
    {33, "brush circle", "\xcc\xde\xd7\xbc\x89~", 0.0, 256.0, 256.0, {180, 180, 255}},  // ﾌﾞﾗｼ円
    {34, "vesk-correct", "Vesk\x8e\xae\x95\xe2\x90\xb3", 0.0, 256.0, 256.0, {180, 180, 255}},  // Vesk式補正
    {35, "lattice", "\x8ai\x8eq \x8a\xd4\x8au", 0.0, 100.0, 100.0, {180, 180, 255}},  // 格子 間隔
    {36, "lattic snap", "\x8ai\x8eq \x8bz\x92\x85", 0.0, 1.0, 100.0, {180, 180, 255}},  // 格子 吸着
    {37, "border width", "\x8b\xab\x8a" "E \x95\x9d", 1.0, 100.0, 100.0, {180, 180, 255}},  // 境界 幅
    {38, "border opacity", "\x8b\xab\x8a" "E \x94Z\x93x", 0.0, 256.0, 100.0, {180, 180, 255}},  // 境界 濃度
    {39, "prs jitter", "\x95M\x88\xb3 \x83W\x83" "b\x83^\x81[", 0.0, 256.0, 256.0, {180, 180, 255}},  // 筆圧 ジッター
    {40, "prs lattice", "\x95M\x88\xb3 \x8ai\x8eq", 0.0, 256.0, 256.0, {180, 180, 255}},  // 筆圧 格子
    {41, "prs supplement", "\x95M\x88\xb3 \x95\xe2\x8f[", 0.0, 256.0, 256.0, {180, 180, 255}},  // 筆圧 補充
    {42, "prs spacing", "\x95M\x88\xb3 \x8a\xd4\x8au", 0.0, 256.0, 256.0, {180, 180, 255}},  // 筆圧 間隔
    {43, "prs border width", "\x95M\x88\xb3 \x8b\xab\x8a" "E\x83T\x83" "C\x83Y", 0.0, 256.0, 256.0, {180, 180, 255}},  // 筆圧 境界サイズ
    {44, "", "", 0.0, 256.0, 256.0, {180, 180, 255}},
    {45, "correct strength", "Vesk\x95\xe2\x90\xb3\x8b\xad\x93x", 0.0, 8.0, 8.0, {180, 180, 255}},  // Vesk補正強度
    {46, "", "", 0.0, 256.0, 256.0, {180, 180, 255}},
    {48, "ps opacity", "ps \x95s\x93\xa7\x96\xbe\x93x", 0.0, 256.0, 100.0, {180, 180, 255}},  // ps 不透明度
    {49, "mix a1", "\x8d\xac\x83\xbf" "1", 0.0, 256.0, 256.0, {180, 180, 255}},  // 混α1
    {50, "mix a2", "\x8d\xac\x83\xbf" "2", 0.0, 1024.0, 1024.0, {180, 180, 255}},  // 混α2
    {51, "erase", "\x8f\xc1\x8b\x8e", 0.0, 256.0, 256.0, {180, 180, 255}},  // 消去
    {52, "mix layer", "\x8d\xac\x90" "F \xda\xb2\xd4\xb0", 0.0, 256.0, 100.0, {160, 250, 250}},  // 混色 ﾚｲﾔｰ
    {53, "jitter h", "\xbc\xde\xaf\xc0\xb0 H", 0.0, 256.0, 256.0, {180, 180, 255}},  // ｼﾞｯﾀｰ H
    {54, "jitter s", "\xbc\xde\xaf\xc0\xb0 S", 0.0, 256.0, 256.0, {180, 180, 255}},  // ｼﾞｯﾀｰ S
    {55, "jitter v", "\xbc\xde\xaf\xc0\xb0 V", 0.0, 256.0, 256.0, {180, 180, 255}},  // ｼﾞｯﾀｰ V
    {56, "rot sin", "\x89\xf1\x93] sin", 0.0, kPi, kPi, {180, 180, 255}},  // 回転 sin
    {57, "rot sin amp", "\x89\xf1\x93] sin \x90U\x95\x9d", 0.0, 10.0, 10.0, {180, 180, 255}},  // 回転 sin 振幅
    {58, "rot cos", "\x89\xf1\x93] cos", 0.0, kPi, kPi, {180, 180, 255}},  // 回転 cos
    {59, "rot cos amp", "\x89\xf1\x93] cos \x90U\x95\x9d", 0.0, 10.0, 10.0, {180, 180, 255}},  // 回転 cos 振幅
    {60, "bt1", "bt1", 0.0, 256.0, 256.0, {180, 180, 255}},
    {61, "bt2", "bt2", 0.0, 256.0, 256.0, {180, 180, 255}},
    {98, "prs opacity", "\x95M\x88\xb3 \x94Z\x93x", 0.0, 256.0, 256.0, {180, 180, 255}},  // 筆圧 濃度
    {99, "prs size", "\x95M\x88\xb3 \x83T\x83" "C\x83Y", 0.0, 256.0, 256.0, {180, 180, 255}},  // 筆圧 サイズ
    {201, "prs curve size", "\x95M\x88\xb3\x8b\xc8\x90\xfc \x83T\x83" "C\x83Y", 0.0, 256.0, 256.0, {180, 180, 255}},  // 筆圧曲線 サイズ
    {202, "prs curve opacity", "\x95M\x88\xb3\x8b\xc8\x90\xfc \x94Z\x93x", 0.0, 256.0, 256.0, {180, 180, 255}},  // 筆圧曲線 濃度
    {203, "prs curve supplement", "\x95M\x88\xb3\x8b\xc8\x90\xfc \x95\xe2\x8f[", 0.0, 256.0, 256.0, {180, 180, 255}},  // 筆圧曲線 補充
    {204, "prs curve supplement back", "\x95M\x88\xb3\x8b\xc8\x90\xfc \x95\xe2\x8f[ \x94w\x8ci\x90" "F", 0.0, 256.0, 256.0, {180, 180, 255}},  // 筆圧曲線 補充 背景色
    {205, "prs curve erase", "\x95M\x88\xb3\x8b\xc8\x90\xfc \x8f\xc1\x8b\x8e", 0.0, 256.0, 256.0, {180, 180, 255}},  // 筆圧曲線 消去
};

// Null is an ordinary result, for example for 0 or 7, and each caller has to supply its own
// fallback.
const brush_param_meta* find_meta(int n) {
    for (const brush_param_meta& meta : meta_table)
        if (meta.number == n) return &meta;
    return nullptr;
}

}  // namespace

std::string brush_param_label_lang(int n, bool english) {
    const brush_param_meta* meta = find_meta(n);
    // An empty label does not prove that the row is missing: 21, 22, 44 and 46 have rows with
    // empty names.
    if (!meta) return std::string();
    return english ? meta->english : meta->japanese;
}

// The language flag is read at each call, so a label fetched earlier does not follow a later
// change of language.
std::string brush_param_label(int n) { return brush_param_label_lang(n, english_ui != 0); }

double brush_param_min(int n) {
    const brush_param_meta* meta = find_meta(n);
    // For size this gives the row's 0.5, whereas the clamp takes min_brush_size.
    return meta ? meta->min : 0.0;
}

double brush_param_max(int n) {
    // Must come before the lookup, since the size row holds 0 as its maximum and would clamp sizes
    // down to it. The setting is read on each call, so a changed maximum applies to the next value
    // set; sizes already stored are not touched here.
    if (n == 1) return paint::max_brush_size();
    const brush_param_meta* meta = find_meta(n);
    // A number without a row gets the range 0 to 256, so set_param on such a slot still stores a
    // bounded value: 300 becomes 256.
    return meta ? meta->max : 256.0;
}

double brush_param_display_max(int n) {
    // Size is shown on the scale it is stored in, so both maxima agree.
    if (n == 1) return paint::max_brush_size();
    const brush_param_meta* meta = find_meta(n);
    return meta ? meta->display_max : 256.0;
}

paint::c_brush_slider_color brush_param_slider_color(int n) {
    const brush_param_meta* meta = find_meta(n);
    // The fallback is the same colour that most rows use, so an unknown parameter looks like an
    // ordinary one.
    return meta ? meta->color : paint::c_brush_slider_color{180, 180, 255};
}

double clamp_brush_param(int n, double value) {
    // The limits come from the table except in two cases: the lower one for size, and the upper
    // one for 22, which is max_brush_type_id in place of the row's 256.
    const double lo = n == 1 ? paint::min_brush_size : brush_param_min(n);
    const double hi = n == 22 ? paint::max_brush_type_id : brush_param_max(n);
    // Written as a negated comparison because a NaN fails every comparison; it lands here and
    // becomes the lower limit, where value < lo would let it through. For parameter 16, with
    // limits 1 and 15, an input of 0 gives 1, 7 stays 7 and 40 gives 15.
    if (!(value >= lo)) return lo;
    return value > hi ? hi : value;
}
