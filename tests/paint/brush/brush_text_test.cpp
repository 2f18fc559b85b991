/*
 * Checks the text form of a brush, in which key=value records are separated by bars or line
 * breaks. current_brush_to_text() writes the current brush, and apply_brush_text() puts it back to
 * its constructor values and then sets what the text names. Most tests apply a preset or a short
 * text and compare the brush, or its text written again, with what is expected. Tips are stored by
 * name only, so the fixture lists the ones the presets need before any text is applied.
 */
#include "paint/brush/brush_text.h"

#include "paint/brush/brush_presets.h"
#include "paint/brush/brush_resources.h"
#include "paint/brush/brush_test_support.h"
#include "paint/settings/config_file.h"
#include "platform/test_hooks.h"

#include <boost/lexical_cast.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace {

using namespace paint;

// Tip names in Shift-JIS. They must equal the names inside the presets byte for byte, or the
// lookup finds no tip.
const char* const kCircle = "\x89~";             // 円
const char* const kCircle2 = "\x89~2";           // 円2
const char* const kRoughBrush = "\x83o\x83T\x83o\x83T\x95M";  // バサバサ筆
const char* const kPo = "\x83|";                 // ポ: its second byte is "|"

// Three of the built-in presets.
const char* const kPencilK = brush_presets[2].text;   // 鉛筆K
// Taken by position, so reordering brush_presets would change which preset the tests below run on.
const char* const kLattice = brush_presets[14].text;  // 格子 9_478
const char* const kGPen = brush_presets[23].text;     // Gペン 12_150

std::vector<std::string> records_of(const std::string& text) {
    std::vector<std::string> records;
    for_each_brush_text_record(text, [&records](const std::string& r) { records.push_back(r); });
    return records;
}

// Splits at CR LF pairs only, so a lone CR or LF stays within its line. Empty pieces are kept, and
// an empty text gives one empty line.
std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t at; (at = text.find("\r\n", start)) != std::string::npos; start = at + 2)
        lines.push_back(text.substr(start, at - start));
    lines.push_back(text.substr(start));
    return lines;
}

// Adds the named tips to the manager and keeps the text of an untouched brush as the reference for
// a full reset.
class BrushTextTest : public BrushMgrFixture {
protected:
    void SetUp() override {
        BrushMgrFixture::SetUp();
        // The tips are only looked up by name here, so their paths stay empty.
        for (const char* tip : {kCircle, kCircle2, kRoughBrush, kPo})
            mgr.bitmap_sources.push_back(new BrushBitmapSource(tip, "", "/"));
        // Written before a test changes anything; later comparisons with it rely on that.
        constructor_text = current_brush_to_text();
    }
    std::string constructor_text;
};

TEST(BrushTextRecordsTest, SeparatorsAndShiftJis) {
    // CR, LF, CR LF and the bar all separate records, and empty records are dropped.
    EXPECT_EQ(records_of("a\r\n\r\nb|c\rd\ne||"), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
    // The second byte of this character equals the bar, so the splitter has to step over whole
    // Shift-JIS characters.
    EXPECT_EQ(records_of(std::string("x=") + kPo + "|y"), (std::vector<std::string>{std::string("x=") + kPo, "y"}));
    // A lead byte at the very end has no second byte; it is kept as it is.
    EXPECT_EQ(records_of("t=\x83"), (std::vector<std::string>{"t=\x83"}));
    EXPECT_TRUE(records_of("").empty());
    EXPECT_TRUE(records_of("|\r\n|").empty());
}

TEST_F(BrushTextTest, TextIsInKeyOrderOneThenFivePerLine) {
    const std::vector<std::string> lines = split_lines(constructor_text);
    // One record on the first line, five on each of the next 13 and three on the last: 1 + 65 + 3
    // = 69.
    ASSERT_EQ(lines.size(), 15u);  // 69 records
    EXPECT_EQ(lines.front(), "b.bitmap_file=");
    std::vector<std::string> keys;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::vector<std::string> records = records_of(lines[i]);
        EXPECT_EQ(records.size(), i == 0 ? 1u : i + 1 < lines.size() ? 5u : 3u) << i;
        for (const std::string& r : records) keys.push_back(r.substr(0, r.find('=')));
    }
    // The order is that of strings, not numbers, so b.n10 comes before b.n2.
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    EXPECT_EQ(keys[1], "b.bitmap_folder");
    EXPECT_EQ(keys.back(), "b.tool");
    EXPECT_EQ(brush_records(constructor_text)["b.n204"], "0 0 4096 0");
}

TEST_F(BrushTextTest, TextRoundTripsExactly) {
    apply_brush_text(kPencilK);
    const std::string text = current_brush_to_text();
    // Resets the brush in between; otherwise the second apply could do nothing and the test would
    // still pass.
    apply_brush_text("");
    apply_brush_text(text);
    EXPECT_EQ(current_brush_to_text(), text);
}

TEST_F(BrushTextTest, EmptyTextResetsToConstructorValues) {
    apply_brush_text(kGPen);
    // Makes sure the preset changed something, without which the reset below would prove nothing.
    EXPECT_NE(current_brush_to_text(), constructor_text);
    apply_brush_text("");
    EXPECT_EQ(current_brush_to_text(), constructor_text);
    EXPECT_EQ(brush()->tip(), nullptr);
    EXPECT_EQ(brush()->name_text(), "");
}

TEST_F(BrushTextTest, SingleRecordSetsOneParameterAndResetsTheRest) {
    // Moved away from its default of 140, so that the reset of an unnamed parameter can be seen.
    mgr.set_param(brush(), 38, 10);
    apply_brush_text("b.n2=100");
    EXPECT_EQ(brush()->param(2).as_unsigned, 100u);
    EXPECT_EQ(brush()->param(38).as_int, 140);
    EXPECT_EQ(brush()->size(), 5.0);
}

TEST_F(BrushTextTest, GPenPresetComesBackWithItsValues) {
    apply_brush_text(kGPen);
    EXPECT_EQ(brush()->tip()->name, kCircle);
    EXPECT_FALSE(brush()->aa());
    const auto written = brush_records(current_brush_to_text());
    for (const auto& [key, value] : brush_records(kGPen)) {
        ASSERT_EQ(written.count(key), 1u) << key;
        const std::string& back = written.at(key);
        double number;
        // Numbers are compared by value, because the same number can be written in more than one
        // way. Names and curves must match exactly.
        if (boost::conversion::try_lexical_convert(value, number) && !value.empty())
            EXPECT_EQ(boost::lexical_cast<double>(back), number) << key;
        else
            EXPECT_EQ(back, value) << key;
    }
}

TEST_F(BrushTextTest, LatticePresetInUnsortedOrder) {
    // The records of this preset are not in key order, so reading must not depend on the order in
    // which keys arrive.
    apply_brush_text(kLattice);
    const c_brush* b = brush();
    EXPECT_EQ(b->param(22).as_int, 204);
    EXPECT_EQ(b->param(2).as_unsigned, 55u);
    EXPECT_EQ(b->param(35).as_double, 54.5454545454545);
    EXPECT_EQ(b->size(), 28.8542547732779);
    EXPECT_EQ(b->prs_flags(), 2u);
    EXPECT_EQ(b->mix_kernel(), brush_px_border);
    EXPECT_EQ(b->tip()->name, kCircle2);
}

TEST_F(BrushTextTest, PencilPresetWithTheNewestKeys) {
    apply_brush_text(kPencilK);
    const c_brush* b = brush();
    EXPECT_EQ(b->param(25).as_int, 3);
    EXPECT_EQ(b->param(27).as_double, 28.695652173913);
    EXPECT_EQ(b->param(44).as_int, 10);
    EXPECT_EQ(b->param(45).as_int, 8);
    EXPECT_EQ(b->param(51).as_int, 256);
    EXPECT_EQ(b->size(), 9.8471493719018);
    // All 17 digits must survive, so the value has to be read as a double.
    EXPECT_EQ(b->param(3).as_double, 9.9144916542686801);
    EXPECT_EQ(b->curve(201), "0 0 416 972 1600 1433 4096 4096");
    EXPECT_EQ(b->curve(202).size(), 175u);
    EXPECT_EQ(b->curve(203), "");
    EXPECT_EQ(b->curve(205), "0 0 4096 0");
    EXPECT_EQ(b->prs_flags(), 3u);
    EXPECT_EQ(b->tip()->name, kRoughBrush);
    EXPECT_TRUE(b->is_param_active(27));
}

TEST_F(BrushTextTest, SampleFormAndFileFormLoadTheSameBrush) {
    apply_brush_text(kLattice);
    const std::string file_form = current_brush_to_text();
    std::string mixed = kLattice;
    // Turns the bars into LF and CR LF by turns, the first into LF. It works byte by byte, so it
    // needs a preset without a bar inside a two-byte character.
    for (size_t i = 0, n = 0; i < mixed.size(); ++i)
        if (mixed[i] == '|') mixed.replace(i, 1, ++n % 2 ? "\n" : "\r\n");
    apply_brush_text("");
    apply_brush_text(mixed);
    EXPECT_EQ(current_brush_to_text(), file_form);
    apply_brush_text("");
    apply_brush_text(file_form);
    EXPECT_EQ(current_brush_to_text(), file_form);
}

TEST_F(BrushTextTest, TrailByteOfTheSeparatorValueSurvives) {
    brush()->set_tip_bitmap(kPo, "", false);
    const std::string text = current_brush_to_text();
    // rfind from position 0 can match only at the start, so this is a prefix test. The line ends
    // right after the name because the first line holds a single record.
    EXPECT_EQ(text.rfind(std::string("b.bitmap_file=") + kPo + "\r\n", 0), 0u);
    apply_brush_text("");
    apply_brush_text(text);
    ASSERT_NE(brush()->tip(), nullptr);
    EXPECT_EQ(brush()->tip()->name, kPo);
}

TEST_F(BrushTextTest, ApplyTellsTheListenersOnce) {
    ui.codes.clear();
    apply_brush_text(kGPen);
    EXPECT_EQ(ui.codes, (std::vector<int>{brush_change_all}));
}

TEST_F(BrushTextTest, JunkNeitherThrowsNorCorrupts) {
    // None of these holds a usable record: they lack an equals sign, a known key or the b. prefix.
    // Even b.n999=abc passes quietly, as its value is not parsed for an unknown number.
    const char* const junk[] = {"garbage", "||\r\n\r\n|", "=|==|b.=5|b.n=3", "\x81", "#b.n2=100",
                                "b.unknown=5|b.n999=abc|c.n2=1", "b.n2 100|b.n3"};
    for (const char* text : junk) {
        // Applied afresh each time, so the junk text has something to reset. The outcome is the
        // same as for an empty text.
        apply_brush_text(kGPen);
        EXPECT_NO_THROW(apply_brush_text(text)) << text;
        EXPECT_EQ(current_brush_to_text(), constructor_text) << text;
    }
}

TEST_F(BrushTextTest, MalformedNumberThrowsAndLeavesTheBrush) {
    apply_brush_text(kGPen);
    const std::string before = current_brush_to_text();
    ui.codes.clear();
    // For a known number the value has to parse in full: no letters, no empty value, no decimal
    // comma and no fraction for an integer parameter.
    for (const char* text : {"b.n2=abc|b.n3=5", "b.n3=", "b.n1=1,5", "b.n10=2.5"})
        EXPECT_THROW(apply_brush_text(text), boost::bad_lexical_cast) << text;
    // The failure comes before the reset, so the brush still holds the preset and no listener has
    // been told.
    EXPECT_EQ(current_brush_to_text(), before);
    EXPECT_TRUE(ui.codes.empty());
}

TEST_F(BrushTextTest, LoadedValuesAreClampedToTheirRanges) {
    // Values out of range are moved to the nearest limit, not refused: 300 becomes 256, 99 becomes
    // 15, 0 becomes 0.7 and -3 becomes 0.
    apply_brush_text("b.n2=300|b.n16=99|b.n3=0|b.n1=100000|b.n15=-3|b.n56=10|b.n50=-2000000000|b.n36=nan");
    const c_brush* b = brush();
    EXPECT_EQ(b->param(2).as_unsigned, 256u);
    EXPECT_EQ(b->param(16).as_int, 15);
    EXPECT_EQ(b->param(3).as_double, 0.7);
    EXPECT_EQ(b->size(), 400.0);
    EXPECT_EQ(b->mix_mode(), 0);
    EXPECT_EQ(b->param(56).as_double, M_PI);
    EXPECT_EQ(b->param(50).as_int, 0);
    // NaN compares false with everything, so a plain range check could let it through; it must end
    // as 0.
    EXPECT_EQ(b->param(36).as_double, 0.0);
}

// The brush type is an id: the connecting-line types 300 and 301 are reached by brush text and
// by the setter alike, while the type's slider keeps its 0 to 256 scale.
TEST_F(BrushTextTest, BrushTypeIdsAboveTheSliderScaleAreKept) {
    apply_brush_text("b.n22=300");
    EXPECT_EQ(brush()->param(22).as_int, 300);
    mgr.set_param(mgr.current_brush(), 22, 301);
    EXPECT_EQ(brush()->param(22).as_int, 301);
    // The setter stops at the highest id, 301, and at 0 from below. The limit of 256 reported
    // further down belongs to the slider alone.
    mgr.set_param(mgr.current_brush(), 22, 5000);
    EXPECT_EQ(brush()->param(22).as_int, 301);
    mgr.set_param(mgr.current_brush(), 22, -4);
    EXPECT_EQ(brush()->param(22).as_int, 0);
    EXPECT_EQ(brush_param_max(22), 256.0);
    EXPECT_EQ(brush_param_display_max(22), 256.0);
}

TEST_F(BrushTextTest, CurvesWithRepeatedXAreRefusedWhenRead) {
    // Curve 201 has x = 2048 twice, 204 steps back from 3000 to 1000, and 205 has three numbers,
    // which don't form pairs. Each keeps its constructor value, while the well-formed 202 is read.
    apply_brush_text("b.n201=0 0 2048 1 2048 2 4096 4096|b.n202=0 0 1024 2048 4096 4096|b.n204=0 0 3000 1 1000 2 4096 4096|"
                     "b.n205=1 2 3");
    EXPECT_EQ(brush()->curve(201), "");
    EXPECT_EQ(brush()->curve(202), "0 0 1024 2048 4096 4096");
    EXPECT_EQ(brush()->curve(204), "0 0 4096 0");
    EXPECT_EQ(brush()->curve(205), "0 0 4096 0");
}

TEST(BrushTextNoMgrTest, NothingButTheNamesWithoutAManager) {
    kvplatform::clear_trace_buffer();
    c_config_file store;
    c_custom_brush custom;
    custom.bitmap_file = "tip";
    save_brush_to_config(store, "b", custom);
    // Only the four resource names are written, since they need no manager. They follow the usual
    // layout, one record on the first line and the rest joined by bars.
    EXPECT_EQ(store.to_preset_text(), "b.bitmap_file=tip\r\nb.bitmap_folder=|b.texture_file=|b.texture_folder=");
    EXPECT_NE(kvplatform::trace_buffer().find("save brush error\n"), std::string::npos);
    // Adds a valid number to the store, to show that it is not applied: parameter 2 keeps its
    // default of 32, while the tip name is still read.
    store.parse_line("b.n2=7");
    c_custom_brush loaded;
    load_custom_brush_from_config(store, "b", loaded);
    EXPECT_EQ(loaded.bitmap_file, "tip");
    EXPECT_EQ(loaded.param(2).as_unsigned, 32u);
    EXPECT_NE(kvplatform::trace_buffer().find("load brush error\n"), std::string::npos);
    EXPECT_NO_THROW(apply_brush_text("b.n2=7"));
}

}  // namespace
