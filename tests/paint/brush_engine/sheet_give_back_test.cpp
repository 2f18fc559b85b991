// The sheet that gives back beside its twin that never does (sheet_twins.h), over strokes, undos,
// fills, filters and changes of layer, with the giving back at each end, before each growth, or
// in slices stopped by work units or time.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "paint/brush_engine/sheet_twins.h"
#include "paint/filter/filter.h"
#include "paint/picture/pic_layer_ops.h"
#include "paint/picture/sheet_residency.h"
#include "platform/test_hooks.h"

namespace {

using namespace paint;
using namespace sheet_twins;

::testing::AssertionResult alike(const std::string& difference) {
    if (difference.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << difference;
}

// The sheet that gives back: everything not being painted at each stroke's end and undo; or, during
// the strokes, every row not used since the last stroke's end whenever a row takes new memory (the
// rows idle since the end before go back at the ends, so that rows keep taking memory again); or
// everything, three blocks or pages at each end and idle work, so that the rows being given back
// are painted, undone, changed under and read while the work is under way; or so, with a refresh
// of the picture after each move of a stroke, which goes on with the work.
enum class GivesBack { AtEachEnd, BeforeEachGrowth, InSlices, InSlicesWhilePainting };

c_paper::give_back_policy giving(GivesBack when) {
    switch (when) {
    case GivesBack::AtEachEnd: return {0, 0, UINT32_MAX, UINT32_MAX, UINT32_MAX};
    case GivesBack::BeforeEachGrowth: return {kAll, 2, 1, UINT32_MAX, UINT32_MAX};
    default: return {0, 0, UINT32_MAX, 3, UINT32_MAX};
    }
}

class SheetGiveBackTwins : public testing::TestWithParam<std::tuple<int, int, GivesBack>> {
protected:
    SheetGiveBackTwins() { twins.refresh_each_move = std::get<2>(GetParam()) == GivesBack::InSlicesWhilePainting; }

    // One random step, the same on both pictures.
    void step(std::mt19937& rng) {
        const int action = int(rng() % 12);
        if (action < 7) {
            twins.stroke(rng);
            return;
        }
        for (Painted* p : {&twins.keeps, &twins.gives}) {
            switch (action) {
            case 7: p->pic.undo(); break;
            case 8: p->pic.redo(); break;
            case 9: p->pic.set_current_layer(p->pic.current_layer() == p->bottom ? p->top : p->bottom); break;
            case 10: p->pic.layer_ops->set_protect_alpha(p->bottom, !p->bottom->protect_alpha); break;
            default: p->pic.set_current_channel(p->pic.current_channel_layer() ? nullptr : p->channel); break;
            }
        }
        if (action == 11 && rng() % 2) layer_mask_edit_mode = !layer_mask_edit_mode;
    }

    const int width = std::get<0>(GetParam()), height = std::get<1>(GetParam());
    Twins twins{width, height, giving(std::get<2>(GetParam())), false};
    Painted& keeps = twins.keeps;
    Painted& gives = twins.gives;
};

TEST_P(SheetGiveBackTwins, PaintAlikeAfterEveryStep) {
    std::mt19937 rng(20261214);
    for (int i = 0; i < 120; ++i) {
        step(rng);
        ASSERT_TRUE(alike(twins.idle_and_difference())) << "step " << i;
    }
    if (width >= 640) {
        twins.settle();
        EXPECT_LT(resident_sheet_bytes(*gives.pic.paper->bitmap), resident_sheet_bytes(*keeps.pic.paper->bitmap));
    }
}

// Below 2 MB of cells the sheet is not mapped on large pages and keeps everything; above, it
// gives pages back.
INSTANTIATE_TEST_SUITE_P(Sizes, SheetGiveBackTwins,
                         testing::Values(std::make_tuple(256, 192, GivesBack::AtEachEnd),
                                         std::make_tuple(640, 384, GivesBack::AtEachEnd),
                                         std::make_tuple(1000, 700, GivesBack::AtEachEnd),
                                         std::make_tuple(640, 384, GivesBack::BeforeEachGrowth),
                                         std::make_tuple(1000, 700, GivesBack::BeforeEachGrowth),
                                         std::make_tuple(1000, 700, GivesBack::InSlices),
                                         std::make_tuple(1000, 700, GivesBack::InSlicesWhilePainting)));

// On grain, strokes, undos and redos, a fill and a filter of the whole layer follow each other
// while the blocks of the sheet that gives back are away: their layer tiles change under them.
// Below about 2700 pixels across a large page holds more than a tile row, above it less.
class GrainSheetTwins : public testing::TestWithParam<std::tuple<int, int, GivesBack>> {
protected:
    GrainSheetTwins() { twins.refresh_each_move = std::get<2>(GetParam()) == GivesBack::InSlicesWhilePainting; }

    void run(char action, std::mt19937& rng) {
        if (action == 'S') {
            twins.stroke(rng);
            return;
        }
        if (action == 'M') {
            layer_mask_edit_mode = !layer_mask_edit_mode;
            return;
        }
        for (Painted* p : {&twins.keeps, &twins.gives}) {
            switch (action) {
            case 'u': p->pic.undo(); break;
            case 'r': p->pic.redo(); break;
            case 'L': p->pic.set_current_layer(p->pic.current_layer() == p->bottom ? p->top : p->bottom); break;
            case 'F':
                twins.set(2, 60);
                p->engine.begin_stroke(&p->pic, nullptr, PAINT_LAYER_PIXELS);
                p->engine.fill_layer();
                p->engine.end_stroke();
                break;
            default: {
                Filter filter(p->pic.current_layer());
                for (int i = 0; i < 256; ++i) filter.master[i] = uint8_t(255 - i);
                filter.invalidate();
                filter.commit();
            }
            }
        }
    }

    Twins twins{std::get<0>(GetParam()), std::get<1>(GetParam()), giving(std::get<2>(GetParam())), true};
};

TEST_P(GrainSheetTwins, PaintAlikeWhileTheLayerChangesUnderKeptBlocks) {
    std::mt19937 rng(20261215);
    // S stroke, u undo, r redo, F fill, X filter, L the other layer, M the mask's editing mode.
    const std::string script = "SSSuurSXSuuurrSFuSXurLSMSuMLS";
    for (size_t i = 0; i < script.size(); ++i) {
        run(script[i], rng);
        ASSERT_TRUE(alike(twins.difference())) << "step " << i << " " << script[i] << ", before the idle work";
        ASSERT_TRUE(alike(twins.idle_and_difference())) << "step " << i << " " << script[i];
    }
    twins.settle();
    EXPECT_LT(resident_sheet_bytes(*twins.gives.pic.paper->bitmap), resident_sheet_bytes(*twins.keeps.pic.paper->bitmap));
}

INSTANTIATE_TEST_SUITE_P(Widths, GrainSheetTwins,
                         testing::Values(std::make_tuple(2000, 256, GivesBack::AtEachEnd),
                                         std::make_tuple(2800, 256, GivesBack::AtEachEnd),
                                         std::make_tuple(2000, 256, GivesBack::InSlices),
                                         std::make_tuple(2000, 256, GivesBack::InSlicesWhilePainting)));

// Strokes across the picture that take again the rows being kept or queued, undos and redos, a
// fill, and refreshes and idle steps inside strokes, while every slice of giving back stops after
// the same count of work units, from one up: a row is taken again at every point of its keeping.
// The sheet keeps one tile row, so that every end and idle step has rows to give back.
class SheetGiveBackEverySlice : public testing::TestWithParam<uint32_t> {
protected:
    // The twins compared after each step and once the giving back is done.
    void run(const std::string& script) {
        std::mt19937 rng(20261216);
        for (size_t i = 0; i < script.size(); ++i) {
            twins.step(script[i], rng);
            ASSERT_TRUE(alike(twins.difference())) << "step " << i << " " << script[i];
        }
        twins.settle();
        EXPECT_TRUE(alike(twins.difference()));
    }

    static constexpr int kSheetWidth = 2900;
    static constexpr uint64_t kOneRow = uint64_t(kSheetWidth + 2) * 64 * sizeof(be_cell);
    Twins twins{kSheetWidth, 257, {kOneRow + 1, 0, 1, GetParam(), UINT32_MAX, UINT32_MAX, 2}, false};
};

TEST_P(SheetGiveBackEverySlice, PaintAlikeWhereverASliceStops) {
    // A a line across, S a short stroke, u undo, r redo, F fill, i an idle step, R and I refreshes
    // and idle steps inside the strokes from now on, or no more.
    run("AAAuAArAiAAuurrAiRAASAuiAIAAuArAFAAiSARAAuuAIArAi");
}

// Strokes that follow the end before with no idle work between, whose first moves come at once
// and which then wait for each move, refreshed, while the idle work runs: the rows each took stay
// whole until it ends, though the end before left rows to give back and the refreshes wrote the
// stroke's blocks into the layer.
TEST_P(SheetGiveBackEverySlice, TheRowsAStrokeTookStayWholeUntilItEnds) {
    twins.refresh_each_move = twins.idle_each_move = true;
    twins.idle_from_move = 3;
    run("AAAuAArAAiAuAAS");
}

INSTANTIATE_TEST_SUITE_P(Units, SheetGiveBackEverySlice, testing::Range(1u, 13u));

// After strokes over grain the sheet that gives back keeps a few KiB per block it painted (its
// difference from the layer), not the block's 48 KiB.
TEST(SheetGiveBackOnGrain, KeepsLittlePerPaintedBlock) {
    SettingsFolder folder;
    PublishedBrushMgr mgr;
    Painted gives{1000, 700, giving(GivesBack::AtEachEnd), true};
    c_brush& brush = *mgr->current_brush();
    brush.set_blend("normal", false);
    mgr->set_param(&brush, 38, 180);
    mgr->set_param(&brush, 48, 256);
    const double kOpacity[] = {256, 40, 8};
    for (int i = 0; i < 3; ++i) {
        mgr->set_param(&brush, 2, kOpacity[i]);
        brush.set_size(40, false);
        BrushEngine& e = gives.engine;
        e.begin_stroke(&gives.pic, nullptr, PAINT_BRUSH);
        const double y = 100 + 200 * i;
        e.pen_down(40, y, 4096, 1);
        for (int x = 60; x < 960; x += 20) e.pen_move(x, y + x / 20 % 7, 4096, 1.0 + x / 20);
        e.pen_up(960, y, 4096, 50);
        e.end_stroke();
    }
    mgr->set_param(&brush, 2, 256);
    gives.pic.idle_compress(timeGetTime() + 50);
    const c_paper& paper = *gives.pic.paper;
    const Painted plain{1000, 700, kKeepsAll, true};
    uint64_t painted = 0;
    for (int row = 0; row < paper.rows; ++row)
        for (int col = 0; col < paper.cols; ++col) {
            const c_tile_rgba_read now(gives.bottom->base_tile(col, row)), was(plain.bottom->base_tile(col, row));
            painted += std::memcmp(now.pixels(), was.pixels(), was.length()) != 0;
            EXPECT_FALSE(paper.holds_cells(col, row)) << col << "," << row;
        }
    ASSERT_GT(painted, 20u);
    EXPECT_LE(paper.kept_bytes(), painted * 6 * 1024) << painted;
}

// A thread's processor time that moves on by the step the test sets at each read, and counts
// its reads.
uint64_t g_cpu_step_us = 0;
int g_cpu_reads = 0;
uint64_t stepping_cpu_us() {
    static uint64_t now = 0;
    ++g_cpu_reads;
    return now += g_cpu_step_us;
}

// A sheet 2900 wide that gives back everything not in use, in slices of the given count of units
// of work at most (at the ends and idle steps; a refresh's as its share leaves), and strokes
// across it.
class SlicedGiveBack : public testing::Test {
protected:
    explicit SlicedGiveBack(uint32_t slice_work = 1) : gives{2900, 257, {0, 0, UINT32_MAX, slice_work, UINT32_MAX, 3000, UINT32_MAX}} {
        mgr->set_param(mgr->current_brush(), 2, 256);
        mgr->current_brush()->set_size(14, false);
    }
    ~SlicedGiveBack() override { kvplatform::set_thread_cpu_source(nullptr); }

    // A line across the picture at y, ended or left under way.
    void line(double y, bool ends) {
        BrushEngine& e = gives.engine;
        e.begin_stroke(&gives.pic, nullptr, PAINT_BRUSH);
        e.pen_down(20, y, 4096, 1);
        for (int x = 60; x < 2880; x += 40) e.pen_move(x, y, 4096, 1.0 + x / 40);
        if (!ends) return;
        e.pen_up(2880, y, 4096, 100);
        e.end_stroke();
    }
    // What the giving back has done: the packs' bytes and the blocks whose cells are still there.
    std::pair<uint64_t, int> given() const {
        const c_paper& paper = *gives.pic.paper;
        int holding = 0;
        for (int row = 0; row < paper.rows; ++row)
            for (int col = 0; col < paper.cols; ++col) holding += paper.holds_cells(col, row);
        return {paper.kept_bytes(), holding};
    }

    SettingsFolder folder;
    PublishedBrushMgr mgr;
    Painted gives;
};

// A refresh during a stroke goes on with the sheet's giving back only within what is left of its
// share: once the flush and the re-composite have spent it, none; with some left, a slice no longer
// than that. A refresh's whole step stays within its share however much giving back waits.
TEST_F(SlicedGiveBack, GoesOnWhilePaintingOnlyWithinWhatTheRefreshsShareLeaves) {
    line(30, true);
    line(100, true);
    gives.pic.idle_compress(timeGetTime() + 50);
    ASSERT_TRUE(gives.pic.paper->giving_back());
    line(220, false);
    kvplatform::set_thread_cpu_source(stepping_cpu_us);
    // Every read finds a share gone: the flush and the re-composite spend it.
    g_cpu_step_us = 8000;
    auto before = given();
    EXPECT_TRUE(gives.pic.recomposite_changed(8000)) << "the stroke's tiles all refreshed at once";
    EXPECT_EQ(given(), before) << "the giving back went on past the share";
    // Every read finds 100 us gone: most of the share is left, and the giving back goes on.
    g_cpu_step_us = 100;
    before = given();
    gives.pic.recomposite_changed(8000);
    EXPECT_NE(given(), before) << "no giving back while painting";
    kvplatform::set_thread_cpu_source(nullptr);
    gives.engine.pen_up(2880, 220, 4096, 100);
    gives.engine.end_stroke();
}

// A slice of giving back reads the thread's processor time once in several units of its work, not
// after each: a read costs as much as a small unit, and the slices are many while strokes go on.
class SlicesOfTwelve : public SlicedGiveBack {
protected:
    SlicesOfTwelve() : SlicedGiveBack(12) {}
};

TEST_F(SlicesOfTwelve, ReadTheThreadsTimeOnceInSeveralUnitsOfWork) {
    line(30, true);
    line(100, true);
    const auto before = given();
    kvplatform::set_thread_cpu_source(stepping_cpu_us);
    g_cpu_step_us = 0;
    g_cpu_reads = 0;
    gives.pic.paper->give_back_if_due();
    kvplatform::set_thread_cpu_source(nullptr);
    EXPECT_NE(given(), before) << "no work given back";
    EXPECT_LE(g_cpu_reads, 3) << "a slice of twelve units of work";
}

// Strokes that follow each other with no idle work between them, as while the program is behind
// its input: once the sheet holds more than its budget, a stroke's end gives back what lies
// beyond it and keeps the rows used last, so that the next stroke beside it finds them in place.
// Grainy twins 4096 across, where a tile row's cells (3 MiB) span whole large pages, whose sheet
// keeps four tile rows, painted with a full 20-pixel brush.
constexpr int kWidth = 4096;
constexpr uint64_t kBudget = 4 * uint64_t(kWidth + 2) * 64 * sizeof(be_cell);
// Each end gives back all it chose, whatever the machine's speed, so that the budget holds
// between strokes with no idle work also in slow (sanitizer) builds.
struct FourRowTwins : Twins {
    explicit FourRowTwins(int rows)
        : Twins{kWidth, rows * 64, c_paper::give_back_policy{kBudget, 16, 1, UINT32_MAX, UINT32_MAX, UINT32_MAX}, true} {
        set(2, 256);
        brush().set_size(20, false);
        brush().set_blend("normal", false);
    }
};

TEST(SheetGiveBackWithoutIdleWork, StaysWithinItsBudgetAndKeepsTheLastStrokesRows) {
    constexpr int kRows = 10;
    const uint64_t budget = kBudget;
    FourRowTwins twins{kRows};
    const c_paper& sheet = *twins.gives.pic.paper;
    size_t most = 0;
    for (int row = 1; row + 1 < kRows; ++row) {
        // Two strokes across the picture in the middle of a tile row, the second beside the first.
        for (const double y : {row * 64 + 24.0, row * 64 + 40.0}) {
            twins.draw(PAINT_BRUSH, {{40, y}, {kWidth / 2.0, y + 3}, {kWidth - 40.0, y}});
            most = std::max(most, resident_sheet_bytes(*sheet.bitmap));
            for (int col = 1; col + 1 < sheet.cols; ++col)
                ASSERT_TRUE(sheet.holds_cells(col, row)) << "stroke in row " << row << ", block " << col;
        }
    }
    EXPECT_TRUE(alike(twins.difference()));
    EXPECT_LE(most, budget + kLargePageBytes);
    EXPECT_LT(most, resident_sheet_bytes(*twins.keeps.pic.paper->bitmap) / 2);
}

// Strokes down the whole picture one after the other, each at a new place, with no idle work, as
// while the program is behind its input: every stroke takes every tile row again, so no row is
// left for the slices to give back whole. What the earlier strokes brought back goes all the same:
// the next slices (here those of the ends alone) give back the blocks the stroke under way leaves,
// the rows in turn round the sheet. Were each end's slice to start from the top, the rows below
// its reach would keep a column of blocks for every stroke.
TEST(SheetGiveBackWithoutIdleWork, StrokesAcrossEveryRowGiveBackWhatTheEarlierOnesLeft) {
    constexpr int kRows = 24, kStrokes = 20;
    const uint64_t budget = kBudget;
    Twins twins{kWidth, kRows * 64, c_paper::give_back_policy{budget, 16, 1, 64, UINT32_MAX, UINT32_MAX, UINT32_MAX}, true};
    twins.set(2, 256);
    twins.brush().set_size(20, false);
    twins.brush().set_blend("normal", false);
    const auto held = [&] { return resident_sheet_bytes(*twins.gives.pic.paper->bitmap); };
    // Small pages of one column of blocks down the picture: 64 cell rows of a page in each row.
    const uint64_t column = uint64_t(kRows) * 64 * 4096;
    uint64_t most = 0;
    for (int k = 0; k < kStrokes; ++k) {
        std::vector<std::array<double, 2>> down;
        for (int y = 20; y < kRows * 64; y += 100)
            down.push_back({200.0 + 185 * k + y % 7, double(y)});
        twins.draw(PAINT_BRUSH, down);
        most = std::max<uint64_t>(most, held());
    }
    EXPECT_LE(most, budget + 2 * kLargePageBytes + 2 * column) << (double(most) - double(budget)) / double(column) << " columns past the budget";
    EXPECT_TRUE(alike(twins.difference()));
}

// Whether the system gives large pages where a mapping asks for them.
bool large_pages_on_advice() {
    std::ifstream mode("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string line;
    std::getline(mode, line);
    return line.find("[always]") != std::string::npos || line.find("[madvise]") != std::string::npos;
}

// A stroke down a tall picture with no idle work: past the budget, each new tile row takes small
// pages, so that the stroke holds the pages of the blocks it paints there, not a large page in
// every row it crosses. Rows given back take large pages again, for the speed of first moves.
TEST(SheetGiveBackWithoutIdleWork, ALongStrokeHoldsOnlyItsBlocksPastTheBudget) {
    if (!large_pages_on_advice())
        GTEST_SKIP() << "this system gives no large pages on advice";
    constexpr int kRows = 32;
    const uint64_t budget = kBudget;
    FourRowTwins twins{kRows};
    const auto held = [&] { return resident_sheet_bytes(*twins.gives.pic.paper->bitmap); };
    std::vector<std::array<double, 2>> down;
    for (int y = 20; y < kRows * 64; y += 100)
        down.push_back({2080.0 + y % 7, double(y)});
    twins.draw(PAINT_BRUSH, down);
    // A 20-pixel brush off a block's edge paints one column of blocks: 64 cell rows of one
    // small page each, in every tile row past the budget.
    EXPECT_LE(held(), budget + 2 * kLargePageBytes + kRows * 64 * 2 * 4096);
    // A row given back, painted again across: its blocks come on large pages.
    twins.settle();
    const size_t before = held();
    const double y = 8 * 64 + 30;
    std::vector<std::array<double, 2>> across;
    for (int x = 40; x < kWidth - 40; x += 200)
        across.push_back({double(x), y + x % 3});
    twins.draw(PAINT_BRUSH, across);
    EXPECT_GE(held(), before + kLargePageBytes) << before;
    EXPECT_TRUE(alike(twins.difference()));
}

// A stroke down the picture, then strokes across four rows far below it: past the budget those
// rows take small pages, and the last of them stay as the rows used last. Back within its budget
// the sheet leaves no page advised small, so that the next strokes there take large pages again.
TEST(SheetGiveBackWithoutIdleWork, BackWithinTheBudgetNoPageStaysAdvisedSmall) {
    if (!large_pages_on_advice())
        GTEST_SKIP() << "this system gives no large pages on advice";
    constexpr int kRows = 32;
    // The rows used last stay for the next strokes beside them, however long they wait.
    Twins twins{kWidth, kRows * 64, c_paper::give_back_policy{kBudget, 16, 16, UINT32_MAX, UINT32_MAX, UINT32_MAX}, true};
    twins.set(2, 256);
    twins.brush().set_size(20, false);
    twins.brush().set_blend("normal", false);
    std::vector<std::array<double, 2>> down;
    for (int y = 20; y < kRows * 64; y += 100)
        down.push_back({2080.0 + y % 7, double(y)});
    twins.draw(PAINT_BRUSH, down);
    twins.settle();
    for (int row = 20; row < 24; ++row)
        twins.draw(PAINT_BRUSH, {{40, row * 64 + 30.0}, {kWidth / 2.0, row * 64 + 33.0}, {kWidth - 40.0, row * 64 + 30.0}});
    twins.settle();
    const c_paper& sheet = *twins.gives.pic.paper;
    for (int row = 22; row < 24; ++row)
        ASSERT_TRUE(sheet.holds_cells(kWidth / 128, row)) << row;
    EXPECT_EQ(small_page_sheet_bytes(*sheet.bitmap), 0u);
    EXPECT_TRUE(alike(twins.difference()));
}

}  // namespace
