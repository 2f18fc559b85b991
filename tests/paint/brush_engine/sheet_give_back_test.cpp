// Two pictures painted alike: the sheet of one gives its memory back wherever it can, after every
// stroke and undo or whenever a tile row takes new memory, the other's never does. Whatever a stroke finds in the sheet must be the
// same on both, so their layers and their sheets' cells agree after every step. The pictures hold
// a smooth pattern, or grain (every pixel its own), where a block's kept difference from its layer
// must stay small and must survive the layer tile changing while the block is away.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "paint/bitmap/be_bitmap.h"
#include "paint/brush/brush.h"
#include "paint/brush/brush_mgr.h"
#include "paint/brush/published_brush_mgr.h"
#include "paint/brush/stroke_stamps.h"
#include "paint/brush_engine/brush_engine.h"
#include "paint/filter/filter.h"
#include "paint/layer/layer.h"
#include "paint/layer/layer_image.h"
#include "paint/layer/layer_mask.h"
#include "paint/picture/paper.h"
#include "paint/picture/pic.h"
#include "paint/picture/pic_layer_ops.h"
#include "paint/seams/paint_kinds.h"
#include "paint/seams/paint_modes.h"
#include "paint/settings/settings_folder.h"
#include "paint/tiles/tile_mgr.h"
#include "paint/tiles/tile_views.h"
#include "paint/picture/sheet_residency.h"
#include "platform/win32_time.h"

namespace {

using namespace paint;

// A byte of hash noise for pixel (x, y), channel k.
uint8_t grain(int x, int y, int k) {
    uint32_t h = uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u ^ uint32_t(k) * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    return uint8_t(h ^ h >> 15);
}

// A picture with a patterned layer (opaque, half-transparent and empty places; or grain, opaque
// with a band of grainy alpha), an empty layer with a mask above it and a layer that serves as
// alpha channel; its own engine.
struct Painted {
    Painted(int width, int height, const c_paper::give_back_policy& policy, bool grainy = false)
        : pic(get_tile_mgr(), width, height) {
        bottom = pic.layers.insert_new_layer(0);
        top = pic.layers.insert_new_layer(1);
        channel = pic.layers.insert_new_layer(2);
        pic.rebuild_tree();
        if (grainy) {
            pattern(bottom, [](int x, int y, uint8_t* p) {
                for (int k = 0; k < 3; ++k) p[k] = grain(x, y, k);
                p[3] = (y / 64) % 3 == 2 ? grain(x, y, 3) : 255;
            });
        } else {
            pattern(bottom, [](int x, int y, uint8_t* p) {
                p[0] = uint8_t(x * 3);
                p[1] = uint8_t(y * 5);
                p[2] = uint8_t(x + y);
                p[3] = (x / 64 + y / 64) % 3 == 0 ? 0 : (x / 64 + y / 64) % 3 == 1 ? 255 : uint8_t(40 + x % 150);
            });
        }
        pattern(channel, [](int x, int y, uint8_t* p) { p[3] = uint8_t((x * 7) ^ y); });
        top->mask = new LayerMask(top);
        pic.set_current_layer(bottom);
        pic.paper->set_give_back_policy(policy);
    }

    template <class Pixel>
    void pattern(Layer* layer, Pixel pixel) {
        Tiles& base = *layer->image->base;
        for (int row = 0; row < base.rows(); ++row)
            for (int col = 0; col < base.cols(); ++col) {
                base.alloc_tile(col, row);
                c_tile_rgba_view view(base.tile(col, row));
                for (int i = 0; i < 64 * 64; ++i)
                    pixel(col * 64 + i % 64, row * 64 + i / 64, view.pixels() + 4 * i);
            }
    }

    // Every layer's base and mask bytes.
    std::string layers() const {
        std::string out;
        for (const Layer* layer : {bottom, top, channel}) {
            const Tiles& base = *layer->image->base;
            for (int row = 0; row < base.rows(); ++row)
                for (int col = 0; col < base.cols(); ++col) {
                    const c_tile_rgba_read view(base.tile(col, row));
                    out += view.empty() ? std::string("-") : std::string(reinterpret_cast<const char*>(view.pixels()), view.length());
                    if (!layer->mask) continue;
                    const c_tile8_read mask(layer->mask->tiles->tile(col, row));
                    out += mask.empty() ? std::string("-") : std::string(reinterpret_cast<const char*>(mask.pixels()), 64 * 64);
                }
        }
        return out;
    }

    // The states, tags and cells of every block as its next use finds them, and the border cells.
    std::string sheet() const {
        const c_paper& paper = *pic.paper;
        std::string out;
        std::vector<be_cell> cells(64 * 64);
        for (int row = 0; row < paper.rows; ++row)
            for (int col = 0; col < paper.cols; ++col) {
                const c_paper_tile_info& info = paper.tile_info(col, row);
                out.append(reinterpret_cast<const char*>(&info), sizeof info);
                paper.read_block(col, row, cells.data());
                out.append(reinterpret_cast<const char*>(cells.data()), cells.size() * sizeof(be_cell));
            }
        const be_bitmap& bitmap = *paper.bitmap;
        for (int32_t y = -1; y <= bitmap.height; ++y) {
            const be_cell* line = bitmap.row(y);
            if (y < 0 || y == bitmap.height) {
                out.append(reinterpret_cast<const char*>(line - 1), (bitmap.width + 2) * sizeof(be_cell));
                continue;
            }
            out.append(reinterpret_cast<const char*>(line - 1), sizeof(be_cell));
            out.append(reinterpret_cast<const char*>(line + bitmap.width), sizeof(be_cell));
        }
        return out;
    }

    Pic pic;
    Layer* bottom = nullptr;
    Layer* top = nullptr;
    Layer* channel = nullptr;
    BrushEngine engine;
};

// Where two byte strings first differ, or "" when they are equal.
std::string first_difference(const std::string& a, const std::string& b) {
    if (a == b) return "";
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    return "byte " + std::to_string(i) + " of " + std::to_string(a.size()) + "/" + std::to_string(b.size());
}

const uint64_t kAll = std::numeric_limits<uint64_t>::max();
const c_paper::give_back_policy kKeepsAll{kAll, UINT32_MAX, UINT32_MAX};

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

// A picture whose sheet never gives back and its twin, with the brushes both paint with.
class Twins {
public:
    Twins(int width, int height, const c_paper::give_back_policy& policy, bool grainy)
        : keeps{width, height, kKeepsAll, grainy}, gives{width, height, policy, grainy} {}
    ~Twins() {
        layer_mask_edit_mode = 0;
        set(2, 256);
        set(48, 256);
    }
    c_brush& brush() const { return *mgr->current_brush(); }
    void set(int n, double v) const { mgr->set_param(mgr->current_brush(), n, v); }

    // A stroke of two to four points near one of a few places, faint or full, in the normal or
    // the border blend, sometimes kept apart for its opacity or erasing.
    void stroke(std::mt19937& rng) {
        static const double kOpacity[] = {8, 8, 40, 256};
        static const double kSize[] = {5, 14, 40};
        set(2, kOpacity[rng() % 4]);
        brush().set_size(kSize[rng() % 3], false);
        brush().set_blend(rng() % 3 == 0 ? "border" : "normal", false);
        set(38, 180);
        set(48, rng() % 5 == 0 ? 128 : 256);
        const int tool = rng() % 6 == 0 ? PAINT_ERASE : PAINT_BRUSH;
        const int w = keeps.pic.width, h = keeps.pic.height;
        const double cx = (rng() % 3 + 0.5) * w / 3, cy = (rng() % 2 + 0.5) * h / 2;
        std::vector<std::array<double, 2>> points(2 + rng() % 3);
        for (auto& p : points) p = {cx + int(rng() % 160) - 80, cy + int(rng() % 120) - 60};
        draw(tool, points);
    }

    // The same stroke through the points on both pictures.
    void draw(int tool, const std::vector<std::array<double, 2>>& points) {
        const int32_t stamp = stroke_stamp;
        for (Painted* p : {&keeps, &gives}) {
            stroke_stamp = stamp;
            BrushEngine& e = p->engine;
            e.begin_stroke(&p->pic, nullptr, tool);
            e.pen_down(points[0][0], points[0][1], 4096, 1);
            for (size_t i = 1; i < points.size(); ++i) {
                e.pen_move(points[i][0], points[i][1], 4096, 1.0 + i);
                if (refresh_each_move) e.refresh_picture();
            }
            e.pen_up(points.back()[0], points.back()[1], 4096, 1.0 + points.size());
            e.end_stroke();
        }
    }

    // Idle work until the sheet that gives back has nothing left to give back.
    void settle() {
        for (Painted* p : {&keeps, &gives})
            do p->pic.idle_compress(timeGetTime() + 50);
            while (p->pic.paper->giving_back());
    }
    // The idle work between steps, where the sheet gives its memory back; then both agree.
    ::testing::AssertionResult idle_and_compare() {
        for (Painted* p : {&keeps, &gives}) p->pic.idle_compress(timeGetTime() + 50);
        return compare();
    }
    // The same layer bytes and sheet cells, whatever the idle work has still to do.
    ::testing::AssertionResult compare() {
        const std::string layers = first_difference(keeps.layers(), gives.layers());
        if (!layers.empty()) return ::testing::AssertionFailure() << "layers, " << layers;
        const std::string sheet = first_difference(keeps.sheet(), gives.sheet());
        if (!sheet.empty()) return ::testing::AssertionFailure() << "sheet, " << sheet;
        return ::testing::AssertionSuccess();
    }

    SettingsFolder folder;
    PublishedBrushMgr mgr;
    Painted keeps;
    Painted gives;
    bool refresh_each_move = false;   // as the view does while the pointer moves
};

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
        ASSERT_TRUE(twins.idle_and_compare()) << "step " << i;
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
        ASSERT_TRUE(twins.compare()) << "step " << i << " " << script[i] << ", before the idle work";
        ASSERT_TRUE(twins.idle_and_compare()) << "step " << i << " " << script[i];
    }
    twins.settle();
    EXPECT_LT(resident_sheet_bytes(*twins.gives.pic.paper->bitmap), resident_sheet_bytes(*twins.keeps.pic.paper->bitmap));
}

INSTANTIATE_TEST_SUITE_P(Widths, GrainSheetTwins,
                         testing::Values(std::make_tuple(2000, 256, GivesBack::AtEachEnd),
                                         std::make_tuple(2800, 256, GivesBack::AtEachEnd),
                                         std::make_tuple(2000, 256, GivesBack::InSlices),
                                         std::make_tuple(2000, 256, GivesBack::InSlicesWhilePainting)));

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
    EXPECT_TRUE(twins.compare());
    EXPECT_LE(most, budget + kLargePageBytes);
    EXPECT_LT(most, resident_sheet_bytes(*twins.keeps.pic.paper->bitmap) / 2);
}

// Strokes down the whole picture one after the other, each at a new place, with no idle work, as
// while the program is behind its input: every stroke takes every tile row again, so no row is
// left for the slices to give back whole. What the earlier strokes brought back goes all the same:
// the next slices (here those of the ends alone) give back the blocks the stroke under way leaves.
TEST(SheetGiveBackWithoutIdleWork, StrokesAcrossEveryRowGiveBackWhatTheEarlierOnesLeft) {
    constexpr int kRows = 24;
    const uint64_t budget = kBudget;
    Twins twins{kWidth, kRows * 64, c_paper::give_back_policy{budget, 16, 1, 64, UINT32_MAX, UINT32_MAX, UINT32_MAX}, true};
    twins.set(2, 256);
    twins.brush().set_size(20, false);
    twins.brush().set_blend("normal", false);
    const auto held = [&] { return resident_sheet_bytes(*twins.gives.pic.paper->bitmap); };
    // Small pages of one column of blocks down the picture: 64 cell rows of a page in each row.
    const uint64_t column = uint64_t(kRows) * 64 * 4096;
    uint64_t most = 0;
    for (int k = 0; k < 10; ++k) {
        std::vector<std::array<double, 2>> down;
        for (int y = 20; y < kRows * 64; y += 100)
            down.push_back({200.0 + 390 * k + y % 7, double(y)});
        twins.draw(PAINT_BRUSH, down);
        most = std::max<uint64_t>(most, held());
    }
    EXPECT_LE(most, budget + 4 * kLargePageBytes + 3 * column) << most / column << " columns";
    EXPECT_TRUE(twins.compare());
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
    // A row given back, painted again across: its blocks come on large pages. (Comparing the
    // sheets reads every cell, which maps zero pages that count as resident: it comes last.)
    twins.settle();
    const size_t before = held();
    const double y = 8 * 64 + 30;
    std::vector<std::array<double, 2>> across;
    for (int x = 40; x < kWidth - 40; x += 200)
        across.push_back({double(x), y + x % 3});
    twins.draw(PAINT_BRUSH, across);
    EXPECT_GE(held(), before + kLargePageBytes) << before;
    EXPECT_TRUE(twins.compare());
}

}  // namespace
