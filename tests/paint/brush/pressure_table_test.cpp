/*
 * Checks how a pressure curve given as text becomes a table of pressure_table_size values, and how
 * the list of built tables reuses and evicts them. The plain tests load through table_of with a
 * list of their own; the fixture tests let c_pressure_tables load five tables from a brush and
 * look at the result and at cache(0). Most cache checks read the order of the keys: entry 0 is the
 * next to be evicted, the last entry is the most recently used, and an unbuilt entry has the key
 * ".".
 */
#include "paint/brush/pressure_table.h"

#include "paint/brush/brush_test_support.h"

#include <gtest/gtest.h>

#include <new>
#include <vector>

namespace {

using paint::c_prs_table_cache_list;
using paint::pressure_table_size;

std::vector<uint16_t> table_of(const std::string& text, c_prs_table_cache_list& list) {
    // Filled with 0xFFFF, above the largest table value 4096, so that an entry the load leaves
    // unwritten fails the comparisons.
    std::vector<uint16_t> table(pressure_table_size, 0xFFFF);
    load_pressure_table(table.data(), text, list);
    return table;
}

std::vector<uint16_t> identity() {
    std::vector<uint16_t> table(pressure_table_size);
    for (int p = 0; p < pressure_table_size; ++p) table[static_cast<size_t>(p)] = static_cast<uint16_t>(p);
    return table;
}

TEST(PressureTableTest, ConstantAndIdentityCurves) {
    c_prs_table_cache_list list;
    EXPECT_EQ(table_of("", list), identity());
    EXPECT_EQ(table_of("", list)[2048], 2048);
    EXPECT_EQ(table_of("0 0 4096 0", list), std::vector<uint16_t>(pressure_table_size, 0));
    EXPECT_EQ(table_of("0 4096 4096 4096", list), std::vector<uint16_t>(pressure_table_size, 4096));
}

TEST(PressureTableTest, OvershootIsClamped) {
    c_prs_table_cache_list list;
    // The points reach 4096 at pressure 2000 and 0 at 3000, so a smooth curve through them can
    // swing past both limits.
    const auto table = table_of("0 0 1000 4000 2000 4096 3000 0 4096 4096", list);
    bool touched_top = false;
    bool touched_bottom = false;
    for (uint16_t v : table) {
        // A negative value wrapped into uint16_t would also be above 4096, so this one check
        // covers both ends.
        EXPECT_LE(v, 4096);
        touched_top |= v == 4096;
        touched_bottom |= v == 0;
    }
    EXPECT_TRUE(touched_top);
    EXPECT_TRUE(touched_bottom);
}

// The texts fail in different ways: no number at all, x 2048 twice, x falling from 3000 to 2000,
// and an odd count of numbers. Each must load as the identity without an exception.
TEST(PressureTableTest, UnreadableCurvesDrawAsIdentity) {
    c_prs_table_cache_list list;
    // "." is also the key of the entries that were never built.
    for (const char* text : {".", "0 0 2048 1000 2048 3000 4096 4096", "0 0 3000 1 2000 2 4096 4096", "1 2 3"})
        EXPECT_EQ(table_of(text, list), identity()) << text;
}

TEST(PressureTableTest, UnbuiltEntriesNeverAnswer) {
    c_prs_table_cache_list list;
    // The lookup must miss although the unbuilt entries carry this very key; otherwise a table
    // that was never built would be handed out as a curve.
    EXPECT_EQ(list.find("."), nullptr);
    for (int i = 0; i < c_prs_table_cache_list::entries; ++i) EXPECT_EQ(list.entry(i)->key, ".");
}

TEST(PressureTableTest, LeastRecentlyUsedEntryIsEvicted) {
    c_prs_table_cache_list list;
    std::vector<std::string> texts;
    // One curve more than the list holds, so the last load evicts texts[0] and entry i ends up
    // with texts[i + 1].
    for (int i = 0; i < 21; ++i) texts.push_back("0 0 2048 " + std::to_string(100 * i) + " 4096 4096");
    for (const std::string& text : texts) table_of(text, list);
    for (int i = 0; i < c_prs_table_cache_list::entries; ++i) EXPECT_EQ(list.entry(i)->key, texts[static_cast<size_t>(i + 1)]);

    const auto first = table_of(texts[0], list);  // a miss: rebuilds and evicts the second
    EXPECT_EQ(list.entry(0)->key, texts[2]);
    EXPECT_EQ(list.entry(c_prs_table_cache_list::entries - 1)->key, texts[0]);
    EXPECT_EQ(first[2048], 0);
    EXPECT_NE(list.find(texts[2]), nullptr);
    EXPECT_EQ(list.find(texts[1]), nullptr);
}

TEST(PressureTableTest, HitCopiesTheCachedTable) {
    c_prs_table_cache_list list;
    const std::string text = "0 0 1984 1945 4096 4096";
    const auto built = table_of(text, list);
    // Puts another curve behind text, so that the hit below has to move text back to the end.
    table_of("0 0 4096 0", list);
    EXPECT_EQ(table_of(text, list), built);
    EXPECT_EQ(list.entry(c_prs_table_cache_list::entries - 1)->key, text);
    // Two curves fill the last two entries; the one before them is still unbuilt, so the hit added
    // no second copy.
    EXPECT_EQ(list.entry(c_prs_table_cache_list::entries - 3)->key, ".");
}

// The keys in list order, least recently used first, to compare the cache before and after a step.
std::vector<std::string> keys_of(const c_prs_table_cache_list& list) {
    std::vector<std::string> keys;
    for (int i = 0; i < c_prs_table_cache_list::entries; ++i) keys.push_back(list.entry(i)->key);
    return keys;
}

TEST(PressureTableTest, AFailedBuildLeavesTheCacheAsItWas) {
    c_prs_table_cache_list list;
    std::vector<std::string> texts;
    for (int i = 0; i < c_prs_table_cache_list::entries; ++i)
        texts.push_back("0 0 2048 " + std::to_string(100 * i) + " 4096 4096");
    for (const std::string& text : texts) table_of(text, list);
    const auto oldest = table_of(texts[0], list);  // texts[1] is now the least recently used
    const auto keys = keys_of(list);
    const std::string failing = "0 0 1000 4000 4096 4096";
    std::vector<uint16_t> dest(pressure_table_size, 7);
    // Writes half a table before throwing, so a build made directly in dest would leave 1s among
    // the 7s.
    const auto half_then_fail = [](uint16_t* out, const std::string&) {
        for (int p = 0; p < pressure_table_size / 2; ++p) out[p] = 1;
        throw std::bad_alloc();
    };
    EXPECT_THROW(load_pressure_table(dest.data(), failing, list, half_then_fail), std::bad_alloc);
    EXPECT_EQ(dest, std::vector<uint16_t>(pressure_table_size, 7));
    EXPECT_EQ(keys_of(list), keys);
    // Both curves answer rightly afterwards: the one whose build failed is built anew, the least
    // recently used one is still cached.
    EXPECT_EQ(list.find(failing), nullptr);
    // texts[1] was next to be evicted, so it would be gone if its entry were given up before the
    // build succeeded.
    EXPECT_NE(list.find(texts[1]), nullptr);
    EXPECT_EQ(table_of(failing, list)[1000], 4000);
    EXPECT_EQ(table_of(texts[0], list), oldest);
}

class PressureTablesTest : public BrushMgrFixture {
protected:
    // Copies table k out, so that a later update does not change a result already taken.
    std::vector<uint16_t> table(int k) const {
        return std::vector<uint16_t>(tables.table(k), tables.table(k) + pressure_table_size);
    }
    paint::c_pressure_tables tables;
};

TEST_F(PressureTablesTest, StartAsTheIdentityAndFollowTheFirstBrush) {
    const std::vector<uint16_t> zeros(pressure_table_size, 0);
    for (int k = 0; k < 5; ++k) EXPECT_EQ(table(k), identity()) << k;
    tables.update_pressure_tables(brush());
    EXPECT_EQ(table(1)[2048], 2048);
    EXPECT_EQ(table(4), zeros) << "the constructor's supplement and erase curves are 0 0 4096 0";
}

// Table 4 is all zeros with the default texts, as the test above shows; with these two texts empty
// it has to be the identity like the others.
TEST_F(PressureTablesTest, AFirstBrushWithEmptyCurveTextsGetsIdentityTables) {
    set_current_brush_string_param(204, "");
    set_current_brush_string_param(205, "");
    tables.update_pressure_tables(brush());
    for (int k = 0; k < 5; ++k) EXPECT_EQ(table(k), identity()) << k;
}

TEST_F(PressureTablesTest, OnlyChangedCurvesAreLoaded) {
    paint::c_brush* pen = brush();
    paint::c_brush* eraser = mgr.tool_brush(paint::tool_eraser);
    set_current_brush_string_param(201, "0 0 2048 1024 4096 4096");
    tables.update_pressure_tables(pen);
    EXPECT_EQ(table(0)[2048], 1024);
    tables.update_pressure_tables(eraser);
    // The eraser's own curve replaces the pen's 1024 at the middle.
    EXPECT_EQ(table(0)[2048], 2048);
    const auto keys = keys_of(tables.cache(0));
    tables.update_pressure_tables(eraser);
    EXPECT_EQ(keys_of(tables.cache(0)), keys);
    tables.update_pressure_tables(pen);  // a hit: the pen's curve becomes the most recent
    EXPECT_EQ(keys_of(tables.cache(0)).back(), "0 0 2048 1024 4096 4096");
    EXPECT_EQ(table(0)[2048], 1024);
    // A null brush leaves the tables as the last brush set them.
    tables.update_pressure_tables(nullptr);
    EXPECT_EQ(table(0)[2048], 1024);
}

}  // namespace
