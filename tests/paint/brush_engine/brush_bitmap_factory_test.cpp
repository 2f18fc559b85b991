#include "paint/brush_engine/brush_bitmap_factory.h"

#include <gtest/gtest.h>

#include "paint/brush/dab_test_support.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

using namespace paint;


class TipFactoryTest : public testing::Test {
protected:
    BrushBitmap_factory factory{400.0};
};

TEST_F(TipFactoryTest, FullSourceGivesFullTipsWithHalfCoveredEdgesAtHalfOffsets) {
    auto source = filled_tip(100, 255);
    factory.set_src_bitmap(source.get());
    BrushBitmap* tip = factory.tip_for(50, 0, 0);
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip, factory.scratch());
    ASSERT_EQ(tip->side, 50);
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 50; ++x) ASSERT_EQ(tip->row(y)[x], 255) << x << "," << y;
    tip = factory.tip_for(50, 0.5, 0);
    ASSERT_EQ(tip->side, 51);
    EXPECT_NEAR(tip->row(10)[0], 127, 1);
    EXPECT_EQ(tip->row(10)[25], 255);
    EXPECT_NEAR(tip->row(10)[50], 127, 1);
    // Negative offsets have 1 added.
    EXPECT_EQ(factory.tip_for(50, -0.5, 0)->side, 51);
}

TEST_F(TipFactoryTest, LargeDabsUseTheCachedTipOfTheirSize) {
    auto source = filled_tip(100, 255);
    factory.set_src_bitmap(source.get());
    BrushBitmap* tip = factory.tip_for(80, 0.3, 0.7);
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip, factory.cached_tip(80));
    EXPECT_EQ(tip->side, 80);
    EXPECT_EQ(factory.tip_for(80.9, 0, 0), tip);
    // The cache holds the source, its half and the three preset sizes.
    for (int n : {100, 50, 320, 240, 200}) EXPECT_NE(factory.cache[n], nullptr) << n;
    EXPECT_EQ(factory.cached_tip(0), nullptr);
    EXPECT_EQ(factory.cached_tip(factory.cache_size()), nullptr);
}

// Small dabs come from the summed areas of their source: every size and offset, asked for twice,
// gives the plain box filter's tip, also after the source changes, from a lent tip and for the
// cached sizes.
TEST_F(TipFactoryTest, ResampledTipsMatchThePlainFilter) {
    std::mt19937 rng(5);
    auto ramp = filled_tip(256, 0);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) ramp->row(y)[x] = static_cast<uint16_t>(rng() % 256);
    auto full = filled_tip(256, 255);
    BrushBitmap plain(factory.scratch()->capacity());
    for (BrushBitmap* source : {ramp.get(), full.get()}) {
        factory.set_src_bitmap(source);
        BrushBitmap* half = factory.cached_tip(128);
        for (int round = 0; round < 2; ++round)
            for (double a : {0.5, 2.0, 4.0, 16.0, 16.3, 33.0, 60.0})
                for (double f : {0.0, 0.25, 0.6, 1.0}) {
                    BrushBitmap* tip = factory.tip_for(a, f, 1.0 - f);
                    factory.box_resample_plain(*half, a, f, 1.0 - f, &plain);
                    ASSERT_EQ(tip->side, plain.side) << a;
                    for (int y = 0; y < tip->side; ++y)
                        ASSERT_TRUE(std::equal(tip->row(y), tip->row(y) + tip->side, plain.row(y))) << a << " " << f;
                }
        // Cached sizes are filtered once, from the smallest copy at least 1.2 times larger.
        for (int n : {61, 90}) {
            BrushBitmap* tip = factory.cached_tip(n);
            factory.box_resample_plain(*half, n, 0, 0, &plain);
            ASSERT_EQ(tip->side, plain.side) << n;
            for (int y = 0; y < tip->side; ++y)
                ASSERT_TRUE(std::equal(tip->row(y), tip->row(y) + tip->side, plain.row(y))) << n;
        }
    }
    factory.lend_tip(ramp.get(), 1);
    BrushBitmap* tip = factory.tip_for(20.5, 0.3, 0.7);
    factory.box_resample_plain(*ramp, 20.5, 0.3, 0.7, &plain);
    ASSERT_EQ(tip->side, plain.side);
    for (int y = 0; y < tip->side; ++y) ASSERT_TRUE(std::equal(tip->row(y), tip->row(y) + tip->side, plain.row(y)));
}

// A source of one value everywhere is not filtered but covered: its tips still come out as the
// plain filter's at every size and offset, for sources whose side is no multiple of the dab's
// (their last pixels only partly covered), for the largest cell value, and for the program's
// default tip (no source set): each from the copy it is resampled from.
TEST_F(TipFactoryTest, TipsOfOneValueSourcesMatchThePlainFilter) {
    std::mt19937 rng(11);
    BrushBitmap plain(factory.scratch()->capacity());
    std::vector<std::unique_ptr<BrushBitmap>> sources;
    for (auto [side, value] : {std::pair{7, 200}, {13, 65535}, {97, 1}, {256, 255}})
        sources.push_back(filled_tip(side, static_cast<uint16_t>(value)));
    sources.push_back(nullptr);  // the default tip
    const auto same = [](const BrushBitmap& tip, const BrushBitmap& want) {
        if (tip.side != want.side) return false;
        for (int y = 0; y < tip.side; ++y)
            if (!std::equal(tip.row(y), tip.row(y) + tip.side, want.row(y))) return false;
        return true;
    };
    for (const auto& source : sources) {
        BrushBitmap_factory tips(400.0);
        if (source) tips.set_src_bitmap(source.get());
        for (int i = 0; i < 300; ++i) {
            double a = 0.3 + (rng() % 6000) / 100.0, fx = (rng() % 1000) / 999.0, fy = (rng() % 1000) / 999.0;
            if (i % 10 == 0) a = std::ceil(a), fx = fy = 0;  // whole sizes, as the cache's copies are made
            BrushBitmap* tip = tips.resample(a, fx, fy, tips.scratch());
            ASSERT_NE(tip, nullptr) << a;
            // Resampled from the smallest copy at least 1.2 times the dab (and 2), else the source.
            const BrushBitmap* from = tips.source;
            for (int n = static_cast<int>(std::max(2.0, 1.2 * a)); n < tips.cache_size(); ++n)
                if (tips.cache[n]) {
                    from = tips.cache[n].get();
                    break;
                }
            tips.box_resample_plain(*from, a, fx, fy, &plain);
            ASSERT_TRUE(same(*tip, plain)) << a << " " << fx << " " << fy << " from " << from->side;
        }
    }
}

// A stroke whose dab size follows the pressure: the copy the sizes are resampled from gets its
// summed areas once, whatever the sizes and offsets and the order they come in, and every tip
// is the plain box filter's.
TEST_F(TipFactoryTest, SizesSeenBeforeReuseTheirSums) {
    std::mt19937 rng(9);
    auto ramp = filled_tip(256, 0);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) ramp->row(y)[x] = static_cast<uint16_t>(rng() % 256);
    factory.set_src_bitmap(ramp.get());
    const BrushBitmap* half = factory.cached_tip(128);  // the source of these sizes
    BrushBitmap plain(factory.scratch()->capacity());
    const int64_t built_for_cache = factory.area_sums_built();
    int64_t built_by_first_round = 0;
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 40; ++i) {
            const double a = std::vector<double>{4.0, 7.5, 12.25, 20.0}[(i * 7 + round) % 4];
            const double f = (i % 5) / 4.0;
            BrushBitmap* tip = factory.tip_for(a, f, 1.0 - f);
            factory.box_resample_plain(*half, a, f, 1.0 - f, &plain);
            ASSERT_EQ(tip->side, plain.side) << a;
            for (int y = 0; y < tip->side; ++y)
                ASSERT_TRUE(std::equal(tip->row(y), tip->row(y) + tip->side, plain.row(y))) << a << " " << f;
        }
        if (round == 0) built_by_first_round = factory.area_sums_built();
    }
    EXPECT_EQ(built_by_first_round - built_for_cache, 1);
    EXPECT_EQ(factory.area_sums_built(), built_by_first_round);
}

// Small tips come back from the factory's memo when a size and both sub-pixel phases recur (a
// straight stroke's dabs): every x phase at two y phases, swept twice, then again after the
// source changed its cells and was set anew (its copies may reuse the old ones' memory): each tip
// is the plain filter's of the copy it is resampled from at that time.
TEST_F(TipFactoryTest, RecurringSmallTipsStayThePlainFiltersAfterTheSourceChanges) {
    std::mt19937 rng(3);
    auto source = filled_tip(200, 0);
    auto other = filled_tip(200, 255);
    BrushBitmap plain(factory.scratch()->capacity());
    for (int change = 0; change < 2; ++change) {
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x) source->row(y)[x] = static_cast<uint16_t>(rng() % 256);
        factory.set_src_bitmap(other.get());
        factory.tip_for(5.0, 0.5, 0.5);
        factory.set_src_bitmap(source.get());
        const BrushBitmap* from = factory.cached_tip(100);  // the smallest copy at least 1.2 a
        for (int sweep = 0; sweep < 2; ++sweep)
            for (double fy : {1 / 3.0, 2 / 3.0})
                for (double a : {3.4, 5.0, 7.0})
                    for (int px = 0; px < 256; ++px) {
                        const double fx = px / 256.0;
                        BrushBitmap* tip = factory.tip_for(a, fx, fy);
                        factory.box_resample_plain(*from, a, fx, fy, &plain);
                        ASSERT_EQ(tip->side, plain.side) << a;
                        for (int y = 0; y < tip->side; ++y)
                            ASSERT_TRUE(std::equal(tip->row(y), tip->row(y) + tip->side, plain.row(y)))
                                << change << " " << sweep << " " << a << " " << px;
                    }
    }
}

// Tips of one column phase share the rows of the filter's first pass that their row phases
// pick: sizes that keep their passes and one too large to, each column phase at many row phases
// in a shuffled order (so a later tip reads rows an earlier one made and rows nobody made yet),
// sizes of one scale with more and fewer columns, and the same again after the source changed
// its cells and was set anew: each tip is the plain filter's of the copy it comes from.
TEST_F(TipFactoryTest, TipsOfOneColumnPhaseStayThePlainFiltersWhateverTheRowPhases) {
    std::mt19937 rng(21);
    auto source = filled_tip(256, 0);
    BrushBitmap plain(factory.scratch()->capacity());
    struct request {
        double a, fx, fy;
    };
    std::vector<request> requests;
    for (double a : {9.0, 16.0, 16.1, 16.3, 24.0, 50.0})
        for (double fx : {0.0, 0.25, 0.5, 1.0})
            for (int i = 0; i < 12; ++i) requests.push_back({a, fx, (rng() % 257) / 256.0});
    for (int change = 0; change < 2; ++change) {
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) source->row(y)[x] = static_cast<uint16_t>(rng() % 256);
        factory.set_src_bitmap(nullptr);
        factory.set_src_bitmap(source.get());
        const BrushBitmap* from = factory.cached_tip(128);
        std::shuffle(requests.begin(), requests.end(), rng);
        for (const request& r : requests) {
            BrushBitmap* tip = factory.tip_for(r.a, r.fx, r.fy);
            factory.box_resample_plain(*from, r.a, r.fx, r.fy, &plain);
            ASSERT_EQ(tip->side, plain.side) << r.a;
            for (int y = 0; y < tip->side; ++y)
                ASSERT_TRUE(std::equal(tip->row(y), tip->row(y) + tip->side, plain.row(y)))
                    << change << " " << r.a << " " << r.fx << " " << r.fy;
        }
    }
}

TEST_F(TipFactoryTest, HalvingAveragesTwoByTwoBlocks) {
    auto source = filled_tip(4, 0);
    source->row(0)[0] = 255;
    source->row(1)[1] = 100;
    factory.set_src_bitmap(source.get());
    BrushBitmap* half = factory.cached_tip(2);
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(half->row(0)[0], (255 + 100) >> 2);
    EXPECT_EQ(half->row(1)[1], 0);
}

TEST_F(TipFactoryTest, WithoutSourceTheDefaultTipCoversEverything) {
    BrushBitmap* tip = factory.tip_for(20, 0, 0);
    ASSERT_NE(tip, nullptr);
    ASSERT_NE(factory.default_tip, nullptr);
    EXPECT_EQ(factory.source, factory.default_tip.get());
    EXPECT_EQ(factory.default_tip->side, 400);
    // e = trunc(20 x 256 / 200) = 25 of the 200-pixel copy: the square spans 19.5 pixels.
    for (int x = 0; x < 19; ++x) EXPECT_EQ(tip->row(7)[x], 255);
}

TEST_F(TipFactoryTest, LentTipServesItsDabsThenTheSourceAgain) {
    auto source = filled_tip(100, 255);
    auto lent = filled_tip(10, 100);
    factory.set_src_bitmap(source.get());
    factory.lend_tip(lent.get(), 1);
    EXPECT_EQ(factory.tip_for(10, 0, 0)->row(5)[5], 100);
    EXPECT_EQ(factory.lent_tip, nullptr);
    EXPECT_EQ(factory.tip_for(10, 0, 0)->row(5)[5], 255);
    // A loan never enters the cache of the brush's own source.
    factory.lend_tip(lent.get(), 5);
    EXPECT_EQ(factory.cached_tip(33)->row(5)[5], 255);
    // No tip smaller than one pixel is lent: the source serves instead.
    auto empty = std::make_unique<BrushBitmap>(0);
    factory.lend_tip(empty.get(), 3);
    EXPECT_EQ(factory.lent_tip, nullptr);
    EXPECT_EQ(factory.tip_for(0.75, 0, 0)->side, 1);
}

TEST_F(TipFactoryTest, RequestsOutOfRangeGiveNoTip) {
    auto source = filled_tip(100, 255);
    factory.set_src_bitmap(source.get());
    EXPECT_EQ(factory.resample(50, 1.5, 0, nullptr), nullptr);
    EXPECT_EQ(factory.resample(-1, 0, 0, nullptr), nullptr);
    EXPECT_EQ(factory.resample(factory.max_side + 1, 0, 0, nullptr), nullptr);
}

TEST_F(TipFactoryTest, CacheGrowsForLargeSources) {
    auto source = filled_tip(700, 255);
    factory.set_src_bitmap(source.get());
    EXPECT_GE(factory.cache_size(), 701);
    EXPECT_NE(factory.cache[700], nullptr);
    EXPECT_NE(factory.cache[350], nullptr);
}

// A dab larger than its source is enlarged smoothly: a full source stays full inside, a ramp
// stays a ramp, and nothing exceeds 255.
TEST_F(TipFactoryTest, EnlargingKeepsValuesInRangeWithoutStreaks) {
    auto flat = filled_tip(20, 255);
    factory.set_src_bitmap(flat.get());
    std::unique_ptr<BrushBitmap> tip(factory.resample(57, 0.25, 0.5, nullptr));
    ASSERT_NE(tip, nullptr);
    ASSERT_EQ(tip->side, 58);
    for (int y = 6; y < 52; ++y)
        for (int x = 6; x < 52; ++x) ASSERT_EQ(tip->row(y)[x], 255) << x << "," << y;
    auto ramp = filled_tip(20, 0);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) ramp->row(y)[x] = static_cast<uint16_t>(x * 13);
    BrushBitmap_factory other(400.0);
    other.set_src_bitmap(ramp.get());
    tip.reset(other.resample(100, 0, 0, nullptr));
    ASSERT_NE(tip, nullptr);
    for (int x = 3; x < 97; ++x) {
        EXPECT_LE(tip->row(50)[x - 1], tip->row(50)[x]) << x;
        EXPECT_LE(tip->row(50)[x], 255);
    }
}

TEST_F(TipFactoryTest, RotatedTipsGrowByTheirMargin) {
    auto source = filled_tip(100, 255);
    factory.set_src_bitmap(source.get());
    int margin = -1;
    BrushBitmap* tip = factory.rotated_tip_for(40, 0, 0, 0.0, factory.scratch(), &margin);
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(margin, 0);
    EXPECT_EQ(tip->side, 43);
    EXPECT_EQ(factory.source->border_clean, 0);
    EXPECT_EQ(factory.cache[40]->border_clean, 1);
    EXPECT_GE(tip->row(20)[20], 250);  // bilinear samples of a full source
    tip = factory.rotated_tip_for(40, 0, 0, std::atan(1.0), factory.scratch(), &margin);
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(margin, static_cast<int>(std::ceil((std::sqrt(2.0) - 1) * 40 / 2)));
    EXPECT_EQ(tip->side, 43 + 2 * margin);
    EXPECT_EQ(tip->row(0)[0], 0);  // the corner lies outside the turned square
    EXPECT_GE(tip->row(tip->side / 2)[tip->side / 2], 250);
}

// A 600-pixel dab turned by 45 degrees needs an 853-pixel tip: larger than the scratch tip
// built for a maximum size of 400 (602), so there is no tip rather than a write past it.
TEST_F(TipFactoryTest, RotatedTipsLargerThanTheirStorageAreRefused) {
    auto source = filled_tip(100, 255);
    factory.set_src_bitmap(source.get());
    int margin = 0;
    EXPECT_EQ(factory.rotated_tip_for(600, 0, 0, std::atan(1.0), factory.scratch(), &margin), nullptr);
    EXPECT_EQ(factory.rotated_tip_for(600, 0, 0, 0.0, factory.scratch(), &margin), nullptr);
    EXPECT_NE(factory.rotated_tip_for(599, 0, 0, 0.0, factory.scratch(), &margin), nullptr);
    BrushBitmap small(30);
    EXPECT_EQ(factory.rotated_tip_for(40, 0, 0, 0.0, &small, &margin), nullptr);
}

TEST(TipFactoryHolderTest, MakesItsFactoryAndLendsThroughIt) {
    BrushBitmapFactory holder(400.0);
    BrushBitmap* tip = holder.next_scaled_tip(10, 0, 0);
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(holder.factories.size(), 1u);
    EXPECT_EQ(holder.next_scratch(), holder.current->scratch());
    auto source = filled_tip(30, 200);
    holder.set_tip_source(source.get());
    EXPECT_EQ(holder.current->source, source.get());
    holder.set_tip_source(nullptr);
    EXPECT_EQ(holder.current->source, source.get());
}

}  // namespace
