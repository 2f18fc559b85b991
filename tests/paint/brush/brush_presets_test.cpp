/*
 * Checks the built-in sample brushes first as data and then through a live brush manager. The data
 * tests parse each preset's Shift-JIS text into a map of keys and compare names, exact texts,
 * value counts and key sets with expectations written in UTF-8, converting one side or the other
 * first. The manager tests apply a preset to the current brush and look at what the brush then
 * holds. A tip has to be registered before the text is applied, or the brush ends up without one.
 */
#include "paint/brush/brush_presets.h"

#include "paint/brush/brush_params.h"
#include "paint/brush/brush_resources.h"
#include "paint/brush/brush_test_support.h"
#include "paint/brush/brush_text.h"

#include <boost/lexical_cast.hpp>
#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

using namespace paint;

// The expected names by index, so order matters as much as content: moving a preset can also break
// the check that the first nine carry the extra keys. The array has the size brush_preset_count,
// so a surplus name won't compile, while a missing one leaves a null pointer at the end.
const char* const list_names[brush_preset_count] = {
    "オイルG", "ガッシュD", "鉛筆K", "消しゴムM", "鉛筆寝かせ", "血痕っぽいもの", "髪の毛？", "水彩縁片側", "たらしこみ乗算",
    "筆圧背景色", "筆圧背景色ps", "筆圧消しゴムb", "ジッター 9_465", "ニセ・ティントブラシ 9_466", "格子 9_478",
    "厚塗り 9_512", "ペン入れ 10_916", "厚塗り 11_214", "境界 11_805", "水玉 11_990", "鉛筆 12_126", "鉛筆 12_132",
    "混色 12_146", "Gペン 12_150", "パステル調 12_156", "べたっとした筆 12_157", "塗りむらの出る水彩 12_164",
    "しぶきブラシ 12_173", "ざらざら 大きさはジッターで 12_174", "ほわほわ 12_176", "ふわふわ 12_187a",
    "ポップな背景用 12_187b", "スピード感 @BARK1 12_208", "ムラのある水彩風 12_212", "色を置いて、伸ばす 12_215a",
    "色を置いて、ぼかす 12_215b", "居酒屋 @LEAF1 12_216", "植え込み @LEAF1 12_222", "塗りむらのできるブラシ 12_225",
    "鉛筆1 12_239a", "鉛筆2 12_239b", "鉛筆3 12_240", "ラフ用 12_241", "鉛筆風 12_242", "塗り 12_243",
    "ドットグラデーション用 12_249a", "境界線で重ね塗りで濃く 12_249b", "色を混ぜながら塗る 12_255", "ぼかし強 12_266",
    "鉛筆 12_375", "書道用の筆 12_403", "雲 12_406", "フキダシ 12_419a", "湖面 @槍 12_419b", "境界がざりざりした感じ 12_420",
    "スクリーン ブラシ画像を雲系や葉の茂み系に 12_432a", "ポンデリングブラシ 12_432b", "良い子は真似をしないでね 12_433",
    "真珠 12_441", "野原 @槍 12_512a", "カケアミ @槍 12_512b", "大理石 12_513", "コピック 12_571", "砂嵐 12_572",
    "草 @槍 12_637", "ペケ削り 12_693 @ペケ削り_小", "迷彩 12_725 @@迷彩柄",
};

// The five texts given in full, in UTF-8.
const std::pair<const char*, const char*> telling_texts[] = {
    {"Gペン 12_150",
     "b.bitmap_file=円|b.bitmap_folder=|b.n1=40|b.n10=1|b.n100=|b.n11=0|b.n12=1|b.n13=0|b.n14=256|b.n15=1|b.n16=3|"
     "b.n17=0|b.n18=0|b.n2=256|b.n201=0 0 1856 563 3392 2662 4096 4096|b.n202=0 0 1984 1945 4096 4096|"
     "b.n203=0 0 3104 2304 4096 4096|b.n21=1|b.n22=1|b.n23=0|b.n24=0|b.n25=0|b.n26=100|b.n27=0|b.n28=0|"
     "b.n29=100|b.n3=6.06758295035693|b.n30=0|b.n31=0|b.n32=0|b.n33=0|b.n34=0|b.n35=0|b.n36=1|b.n37=4|"
     "b.n38=140|b.n39=0|b.n4=0|b.n40=0|b.n41=0|b.n42=0|b.n43=0|b.n44=1|b.n45=4|b.n46=0|b.n48=256|b.n5=256|"
     "b.n6=0|b.n8=通常|b.texture_file=|b.texture_folder=|"},
    {"格子 9_478",
     "b.n2=55|b.n6=0|b.n4=118|b.n13=0|b.n5=18|b.n14=256|b.n18=0|b.n17=0|b.n16=1|b.n12=1|b.n3=101.897568500214|"
     "b.n21=1|b.n22=204|b.n23=0|b.n24=1.26639540046529|b.n25=0|b.n31=0|b.n28=0|b.n26=100|b.n27=0|b.n29=0|"
     "b.n30=1|b.n33=0|b.n32=0|b.n34=0|b.n35=54.5454545454545|b.n36=0.628099173553719|b.n37=4|b.n38=137|"
     "b.n39=0|b.n40=0|b.n41=1|b.n42=0|b.n43=0|b.n100=|b.n1=28.8542547732779|b.n8=境界|b.n10=2|b.n11=1|"
     "b.n15=1|b.bitmap_file=円2|b.bitmap_folder=|b.texture_file=|b.texture_folder=|"},
    {"鉛筆K",
     "b.bitmap_file=バサバサ筆|b.bitmap_folder=|b.color=|b.layer=|b.n1=9.8471493719018|b.n10=3|b.n100=|b.n11=1|"
     "b.n12=1|b.n13=0|b.n14=256|b.n15=1|b.n16=3|b.n17=0|b.n18=0|b.n2=231|b.n201=0 0 416 972 1600 1433 4096 4096|"
     "b.n202=0 0 192 768 544 512 736 819 928 1843 1184 921 1408 2457 1664 1433 1824 1075 1952 1792 2225 2150 "
     "2400 2355 2624 1433 2801 2304 2883 1740 3264 2508 3520 1792 3808 2560 4096 4096|b.n203=|b.n204=0 0 4096 0|"
     "b.n205=0 0 4096 0|b.n21=1|b.n22=1|b.n23=0|b.n24=0|b.n25=3|b.n26=17.3913043478261|b.n27=28.695652173913|"
     "b.n28=13.0434782608696|b.n29=12.3188405797101|b.n3=9.9144916542686801|b.n30=0|b.n31=0|b.n32=0|b.n33=0|"
     "b.n34=0|b.n35=0|b.n36=1|b.n37=4|b.n38=140|b.n39=0|b.n4=31|b.n40=0|b.n41=0|b.n42=0|b.n43=0|b.n44=10|"
     "b.n45=8|b.n46=0|b.n48=256|b.n49=0|b.n5=256|b.n50=0|b.n51=256|b.n52=0|b.n53=0|b.n54=0|b.n55=0|b.n6=0|"
     "b.n8=通常|b.texture_file=|b.texture_folder=|b.tool="},
    {"ペン入れ 10_916",
     "b.n2=256|b.n48=256|b.n6=0|b.n4=0|b.n13=0|b.n5=0|b.n14=0|b.n18=0|b.n17=0|b.n16=5|b.n12=1|b.n3=58.4106783912087|"
     "b.n21=1|b.n22=1|b.n23=0|b.n24=0|b.n25=0|b.n31=0|b.n28=0|b.n26=100|b.n27=0|b.n29=0|b.n30=0|b.n33=0|b.n32=0|"
     "b.n34=0|b.n35=0|b.n36=1|b.n37=4|b.n38=140|b.n39=0|b.n40=0|b.n41=0|b.n42=0|b.n43=0|b.n44=1|b.n45=4|b.n46=0|"
     "b.n201=|b.n202=|b.n203=|b.n100=|b.n1=3.07330044456825|b.n8=通常|b.n10=1|b.n11=1|b.n15=1|b.bitmap_file=円2|"
     "b.bitmap_folder=|b.texture_file=|b.texture_folder="},
    {"オイルG",
     "b.bitmap_file=cig_real_5|b.bitmap_folder=|b.color=|b.layer=|b.n1=7.6|b.n10=3|b.n100=|b.n11=1|b.n12=1|b.n13=18|"
     "b.n14=256|b.n15=2|b.n16=1|b.n17=0|b.n18=5|b.n2=185|"
     "b.n201=0 0 992 460 2208 921 2656 1228 3072 1638 3424 2201 3584 2662 4096 4096|"
     "b.n202=0 0 864 2457 1344 3686 4096 4096|b.n203=0 0 4096 4096|b.n204=0 0 4096 0|b.n205=0 0 4096 0|b.n21=0|"
     "b.n22=10|b.n23=0|b.n24=0.154|b.n25=0|b.n26=65.44|b.n27=0|b.n28=0|b.n29=36.2|b.n3=28.9|b.n30=1|b.n31=0|"
     "b.n32=0|b.n33=1|b.n34=1|b.n35=0|b.n36=0|b.n37=1|b.n38=0|b.n39=0|b.n4=15|b.n40=0|b.n41=1|b.n42=1|b.n43=0|"
     "b.n44=1|b.n45=4|b.n46=0|b.n48=256|b.n49=0|b.n5=9|b.n50=0|b.n51=256|b.n52=0|b.n53=0|b.n54=0|b.n55=0|"
     "b.n6=148|b.n8=通常|b.texture_file=|b.texture_folder=|b.tool="},
};

const c_brush_preset& preset_named(const std::string& utf8) {
    for (const c_brush_preset& p : brush_presets)
        if (p.name == sjis(utf8)) return p;
    // Getting here means a misspelt or removed name; the exception fails the calling test, as
    // there is no preset to return a reference to.
    throw "no such preset";
}

TEST(BrushPresetsTest, NamesInListOrder) {
    for (int i = 0; i < brush_preset_count; ++i) EXPECT_EQ(brush_presets[i].name, sjis(list_names[i])) << i;
}

// The comparison is byte for byte after conversion to Shift-JIS, so a changed digit, key order or
// closing bar shows up; three of the five texts end without a bar.
TEST(BrushPresetsTest, TellingTextsAreExact) {
    for (const auto& [name, text] : telling_texts) EXPECT_EQ(preset_named(name).text, sjis(text)) << name;
}

// Counts of a record's values over all presets ("-" counts presets without the key); with a
// second key, of the two values joined by " @ ".
std::map<std::string, int> value_counts(const std::string& key, const std::string& with = "") {
    std::map<std::string, int> counts;
    for (const c_brush_preset& p : brush_presets) {
        const BrushRecords map = brush_records(p.text);
        // A key that is present without a value gives an empty string, while an absent key gives
        // "-", so the two are counted apart.
        const auto value = [&](const std::string& k) {
            const auto it = map.find(k);
            return it == map.end() ? std::string("-") : kvplatform::cp932_to_utf8(it->second);
        };
        ++counts[with.empty() ? value(key) : value(key) + " @ " + value(with)];
    }
    return counts;
}

TEST(BrushPresetsTest, TypesBlendsTipsAndTexturesAsListed) {
    // The counts of each table below add up to 67, one per preset, so a preset that changes its
    // value upsets two entries.
    EXPECT_EQ(value_counts("b.n22"), (std::map<std::string, int>{{"1", 56}, {"10", 6}, {"204", 4}, {"4", 1}}));
    EXPECT_EQ(value_counts("b.n8"), (std::map<std::string, int>{
                                        {"通常", 43}, {"境界", 11}, {"乗算", 7}, {"スクリーン", 3}, {"なし", 2}, {"beta", 1}}));
    // Tip name @ tip folder: the nature tips share a folder, the watercolour edge has one of its own.
    EXPECT_EQ(value_counts("b.bitmap_file", "b.bitmap_folder"),
              (std::map<std::string, int>{{"円 @ ", 25}, {"円2 @ ", 10}, {"円3 @ ", 9}, {"槍 @ ", 4}, {"楕円2 @ ", 3},
                                          {"バサバサ筆 @ ", 2}, {"音清水１ @ ", 2}, {"LEAF1 @ 自然", 2}, {"BARK1 @ 自然", 1},
                                          {"ＣＨＥＲＲＹ１ @ 自然", 1}, {"cig_real_4 @ ", 1}, {"cig_real_5 @ ", 1},
                                          {"cig_real_7 @ ", 1}, {"筆２ジッター @ ", 1}, {"b3_改 @ ", 1}, {"kaiten @ ", 1},
                                          {"ペケ削り_小 @ ", 1}, {"水彩境界筆  @ 水彩", 1}}));
    EXPECT_EQ(value_counts("b.texture_file", "b.texture_folder"),
              (std::map<std::string, int>{{" @ ", 50}, {"test @ ", 5}, {"basicpaper @ ", 3}, {"basic_paper512 @ ", 2},
                                          {"フェルト @ ", 2}, {"ワトソン_l @ ", 2}, {"basic_paper @ ", 1},
                                          {"画用紙（マーブリング） @ ", 1}, {"迷彩柄 @ ", 1}}));
    // The single preset with b.n22 at 4, as counted above. Its values are compared as text, so
    // 249.66 must be written in just that way.
    const BrushRecords letter = brush_records(preset_named("良い子は真似をしないでね 12_433").text);
    EXPECT_EQ(letter.at("b.n22"), "4");
    EXPECT_EQ(letter.at("b.n1"), "120");
    EXPECT_EQ(letter.at("b.n3"), "249.66");
    EXPECT_EQ(letter.at("b.n8"), sjis("境界"));
}

TEST(BrushPresetsTest, KeySetsLengthsAndEndings) {
    const std::vector<std::string> common = {"b.n1", "b.n2", "b.n3", "b.n4", "b.n5", "b.n6", "b.n8", "b.n100",
                                             "b.bitmap_file", "b.bitmap_folder", "b.texture_file", "b.texture_folder"};
    // An empty value still counts as having the key: 鉛筆K has b.n203 without a value and belongs to
    // the curve group.
    const auto has_all = [](const BrushRecords& map, std::initializer_list<const char*> keys) {
        for (const char* k : keys)
            if (!map.count(k)) return false;
        return true;
    };
    int with_curves = 0, with_mix = 0, newest = 0, trailing = 0;
    for (int i = 0; i < brush_preset_count; ++i) {
        const std::string text = brush_presets[i].text;
        const BrushRecords map = brush_records(text);
        EXPECT_GE(text.size(), 410u) << i;
        EXPECT_LE(text.size(), 890u) << i;
        for (const std::string& key : common) EXPECT_EQ(map.count(key), 1u) << i << key;
        for (int n : {10, 11, 12, 13, 14, 15, 16, 17, 18}) EXPECT_EQ(map.count("b.n" + std::to_string(n)), 1u) << i;
        for (int n = 21; n <= 43; ++n) EXPECT_EQ(map.count("b.n" + std::to_string(n)), 1u) << i << " " << n;
        with_curves += has_all(map, {"b.n44", "b.n45", "b.n46", "b.n48", "b.n201", "b.n202", "b.n203"});
        with_mix += has_all(map, {"b.n49", "b.n50", "b.n51", "b.n204", "b.n205"});
        const bool group1 = has_all(map, {"b.n52", "b.n53", "b.n54", "b.n55", "b.tool", "b.layer", "b.color"});
        // Presets 0 to 8 have the whole group and no later one does. The check goes by position,
        // so it fails if a preset without these keys is inserted among the first nine.
        EXPECT_EQ(group1, i < 9) << i;
        newest += group1;
        trailing += text.back() == '|';
    }
    // Four of the 67 presets lack part of this group; 格子 9_478 is one of them, as its text has no
    // b.n201.
    EXPECT_EQ(with_curves, 63);
    EXPECT_EQ(with_mix, 12);
    EXPECT_EQ(newest, 9);
    // The other 15 texts end without a closing bar, so a parser can't rely on one after the last
    // record.
    EXPECT_EQ(trailing, 52);
}

class BrushPresetApplyTest : public BrushMgrFixture {
protected:
    // Gives every tip and texture that a preset names a record (without image file).
    void add_named_resources() {
        for (const c_brush_preset& p : brush_presets) {
            const BrushRecords map = brush_records(p.text);
            const std::string tip = map.at("b.bitmap_file"), texture = map.at("b.texture_file");
            // Looked up before adding, since many presets share a tip: 円 alone is named by 25. An
            // empty folder in the preset is registered as "/".
            if (!mgr.find_bitmap_source(tip, map.at("b.bitmap_folder")))
                mgr.add_bitmap_source(tip, "", map.at("b.bitmap_folder").empty() ? "/" : map.at("b.bitmap_folder"));
            // Textures are looked up without a folder, which fits the presets, as each of them
            // leaves the texture folder empty.
            if (!texture.empty() && !mgr.find_texture(texture, "")) mgr.add_texture(texture, "", "/");
        }
    }
};

// True only if the whole value is numeric, so an empty value or a curve such as 0 0 4096 0 gives
// false; number is meaningful only after true.
bool is_number(const std::string& value, double& number) {
    return !value.empty() && boost::conversion::try_lexical_convert(value, number);
}

// Applying a preset and writing the brush out again must keep each of its values. Numbers must
// also lie within the range that clamp_brush_param enforces. The same brush takes one preset after
// another, and only the keys of the preset just applied are compared.
TEST_F(BrushPresetApplyTest, EveryPresetAppliesInRangeAndWritesBackItsValues) {
    add_named_resources();
    for (int i = 0; i < brush_preset_count; ++i) {
        const BrushRecords preset = brush_records(brush_presets[i].text);
        apply_brush_text(brush_presets[i].text);
        const BrushRecords back = brush_records(current_brush_to_text());
        for (const auto& [key, value] : preset) {
            if (key == "b.bitmap_folder" || key == "b.texture_folder") continue;  // never written back
            ASSERT_EQ(back.count(key), 1u) << i << " " << key;
            double number;
            // At most five characters means one or two digits, so b.n38 is treated as number 38,
            // while b.n100 and the curves b.n201 to b.n205 are compared as text. So is b.n8, the
            // blend name, which isn't numeric.
            if (key.rfind("b.n", 0) == 0 && key.size() <= 5 && is_number(value, number)) {
                const int n = std::stoi(key.substr(3));
                // Size may go below the minimum of its slider range, so number 1 is checked
                // against min_brush_size instead.
                EXPECT_GE(number, n == 1 ? min_brush_size : brush_param_min(n)) << i << " " << key;
                EXPECT_LE(number, brush_param_max(n)) << i << " " << key;
                // Compared as numbers, because the digits may be written differently while the
                // value must be exactly the same.
                EXPECT_EQ(boost::lexical_cast<double>(back.at(key)), number) << i << " " << key;
            } else {
                EXPECT_EQ(back.at(key), value) << i << " " << key;
            }
        }
        // Stops the test on null, because the next line dereferences the tip.
        ASSERT_NE(brush()->tip(), nullptr) << i;
        EXPECT_EQ(brush()->tip()->name, preset.at("b.bitmap_file")) << i;
    }
}

// No resources are registered here, so the names find nothing: applying leaves the tip or texture
// null and still takes the other records, such as number 2 at 231.
TEST_F(BrushPresetApplyTest, MissingTipLeavesNoTipAndTakesTheRest) {
    const c_brush_preset& pencil = preset_named("鉛筆K");
    apply_brush_text(pencil.text);
    EXPECT_EQ(brush()->tip(), nullptr);
    EXPECT_EQ(brush()->size(), 9.8471493719018);
    EXPECT_EQ(brush()->param(2).as_unsigned, 231u);
    EXPECT_EQ(brush()->param(25).as_int, 3);
    const c_brush_preset& camouflage = preset_named("迷彩 12_725 @@迷彩柄");
    apply_brush_text(camouflage.text);
    EXPECT_EQ(brush()->texture(), nullptr);
    EXPECT_EQ(brush()->texture_coverage(), nullptr);
    EXPECT_EQ(brush()->param(6).as_unsigned, static_cast<uint32_t>(std::stoi(brush_records(camouflage.text).at("b.n6"))));
}

}  // namespace
