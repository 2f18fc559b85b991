#pragma once
// Two pictures painted alike: the sheet of one gives its memory back as its policy says, the
// other's never does. Whatever a stroke finds in the sheet must be the same on both, so their
// layers and their sheets' cells agree after every step, and no block a stroke opened goes away
// before the stroke ends. The pictures hold a smooth pattern, or grain (every pixel its own),
// where a block's kept difference from its layer must stay small and must survive the layer tile
// changing while the block is away.
#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "paint/bitmap/be_bitmap.h"
#include "paint/brush/brush.h"
#include "paint/brush/brush_mgr.h"
#include "paint/brush/published_brush_mgr.h"
#include "paint/brush/stroke_stamps.h"
#include "paint/brush_engine/brush_engine.h"
#include "paint/layer/layer.h"
#include "paint/layer/layer_image.h"
#include "paint/layer/layer_mask.h"
#include "paint/picture/paper.h"
#include "paint/picture/pic.h"
#include "paint/picture/sheet_residency.h"
#include "paint/seams/paint_kinds.h"
#include "paint/seams/paint_modes.h"
#include "paint/settings/settings_folder.h"
#include "paint/tiles/tile_mgr.h"
#include "paint/tiles/tile_views.h"
#include "platform/win32_time.h"

namespace sheet_twins {

using namespace paint;

// A byte of hash noise for pixel (x, y), channel k.
inline uint8_t grain(int x, int y, int k) {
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

    // A part of what both pictures must agree on: a layer's tile or mask tile, a sheet block's
    // state, tag and cells as its next use finds them, or the sheet's border cells.
    struct part {
        const char* what;
        int col, row;
        size_t hash;
    };
    static size_t hash_of(const void* bytes, size_t size) {
        return std::hash<std::string_view>()(std::string_view(static_cast<const char*>(bytes), size));
    }

    std::vector<part> parts() const {
        std::vector<part> out;
        static const char* const kLayerNames[] = {"bottom layer, tile", "top layer, tile", "channel layer, tile"};
        const Layer* const layers[] = {bottom, top, channel};
        for (int k = 0; k < 3; ++k) {
            const Tiles& base = *layers[k]->image->base;
            for (int row = 0; row < base.rows(); ++row)
                for (int col = 0; col < base.cols(); ++col) {
                    const c_tile_rgba_read view(base.tile(col, row));
                    out.push_back({kLayerNames[k], col, row, view.empty() ? 0 : hash_of(view.pixels(), view.length())});
                    if (!layers[k]->mask) continue;
                    const c_tile8_read mask(layers[k]->mask->tiles->tile(col, row));
                    out.push_back({"mask tile", col, row, mask.empty() ? 0 : hash_of(mask.pixels(), 64 * 64)});
                }
        }
        const c_paper& paper = *pic.paper;
        std::vector<be_cell> cells(64 * 64);
        for (int row = 0; row < paper.rows; ++row)
            for (int col = 0; col < paper.cols; ++col) {
                const c_paper_tile_info& info = paper.tile_info(col, row);
                out.push_back({"sheet block's state and tag", col, row, hash_of(&info, sizeof info)});
                paper.read_block(col, row, cells.data());
                out.push_back({"sheet block", col, row, hash_of(cells.data(), cells.size() * sizeof(be_cell))});
            }
        const be_bitmap& bitmap = *paper.bitmap;
        std::string border;
        for (int32_t y = -1; y <= bitmap.height; ++y) {
            const be_cell* line = bitmap.row(y);
            if (y < 0 || y == bitmap.height) {
                border.append(reinterpret_cast<const char*>(line - 1), (bitmap.width + 2) * sizeof(be_cell));
                continue;
            }
            border.append(reinterpret_cast<const char*>(line - 1), sizeof(be_cell));
            border.append(reinterpret_cast<const char*>(line + bitmap.width), sizeof(be_cell));
        }
        out.push_back({"sheet's border cells", 0, 0, hash_of(border.data(), border.size())});
        return out;
    }

    Pic pic;
    Layer* bottom = nullptr;
    Layer* top = nullptr;
    Layer* channel = nullptr;
    BrushEngine engine;
};

const uint64_t kAll = std::numeric_limits<uint64_t>::max();
const c_paper::give_back_policy kKeepsAll{kAll, UINT32_MAX, UINT32_MAX};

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

    // A line from one edge of the picture to the other, across the rows or down them.
    void across(std::mt19937& rng) {
        const int w = keeps.pic.width, h = keeps.pic.height;
        set(2, 256);
        brush().set_size(rng() % 2 ? 5 : 14, false);
        brush().set_blend("normal", false);
        std::vector<std::array<double, 2>> points;
        const bool down = rng() % 2;
        const double from = rng() % (down ? w : h), to = rng() % (down ? w : h);
        for (int k = 0; k <= 6; ++k) {
            const double along = (down ? h : w) * k / 6.0, at = from + (to - from) * k / 6.0;
            points.push_back(down ? std::array<double, 2>{at, along} : std::array<double, 2>{along, at});
        }
        draw(rng() % 5 == 0 ? PAINT_ERASE : PAINT_BRUSH, points);
    }

    // One step on both pictures: A a line across, S a short stroke, u undo, r redo, F a fill of the
    // layer, i an idle step, R and I refreshes and idle steps inside the strokes from now on, or no
    // more.
    void step(char action, std::mt19937& rng) {
        switch (action) {
        case 'A': across(rng); return;
        case 'S': stroke(rng); return;
        case 'R': refresh_each_move = !refresh_each_move; return;
        case 'I': idle_each_move = !idle_each_move; return;
        default: break;
        }
        for (Painted* p : {&keeps, &gives}) {
            switch (action) {
            case 'u': p->pic.undo(); break;
            case 'r': p->pic.redo(); break;
            case 'i': p->pic.idle_compress(timeGetTime() + 50); break;
            default:
                set(2, 60);
                p->engine.begin_stroke(&p->pic, nullptr, PAINT_LAYER_PIXELS);
                p->engine.fill_layer();
                p->engine.end_stroke();
            }
        }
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
                if (!idle_each_move || i < idle_from_move) continue;
                p->pic.idle_compress(timeGetTime() + 50);
                if (given_back_in_use.empty()) given_back_in_use = opened_block_away(*p);
            }
            e.pen_up(points.back()[0], points.back()[1], 4096, 1.0 + points.size());
            e.end_stroke();
        }
    }

    // A block the stroke under way opened whose cells went away before the stroke's end (the
    // stroke may hold them); "" when there is none.
    static std::string opened_block_away(const Painted& p) {
        const c_paper& paper = *p.pic.paper;
        for (int row = 0; row < paper.rows; ++row)
            for (int col = 0; col < paper.cols; ++col) {
                const c_paper_tile_info& info = paper.tile_info(col, row);
                if (info.state != SHEET_TILE_STALE && info.tag == p.pic.stroke_count && !paper.holds_cells(col, row))
                    return "sheet block given back while the stroke that opened it went on (" + std::to_string(col) + ", " +
                           std::to_string(row) + ")";
            }
        return "";
    }

    // Idle work until the sheet that gives back has nothing left to give back.
    void settle() {
        for (Painted* p : {&keeps, &gives})
            do p->pic.idle_compress(timeGetTime() + 50);
            while (p->pic.paper->giving_back());
    }
    // The idle work between steps, where the sheet gives its memory back; then where they differ.
    std::string idle_and_difference() {
        for (Painted* p : {&keeps, &gives}) p->pic.idle_compress(timeGetTime() + 50);
        return difference();
    }
    // Where the layer bytes or the sheet cells differ, whatever the idle work has still to do, or
    // the block a stroke lost while it went on; "" when they are alike. The sheet that gives back
    // is read without keeping what the reading brought in (sheet_look), so that what it holds
    // after a comparison is what its picture left there; its twin's every page comes in.
    std::string difference() const {
        if (!given_back_in_use.empty()) return given_back_in_use;
        const sheet_look look(*gives.pic.paper->bitmap);
        const std::vector<Painted::part> a = keeps.parts(), b = gives.parts();
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i].hash != b[i].hash)
                return std::string(a[i].what) + " (" + std::to_string(a[i].col) + ", " + std::to_string(a[i].row) + ")";
        return "";
    }

    SettingsFolder folder;
    PublishedBrushMgr mgr;
    Painted keeps;
    Painted gives;
    bool refresh_each_move = false;   // as the view does while the pointer moves
    bool idle_each_move = false;      // as the program does when it waits for the next move
    size_t idle_from_move = 1;        // the first move it waits after (the ones before came at once)
    std::string given_back_in_use;    // the first block a stroke opened that went away while it went on
};

}  // namespace sheet_twins
