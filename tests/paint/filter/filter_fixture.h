#pragma once
// A picture of 200 x 130 pixels (4 x 3 tiles, the last column and row partly outside) whose
// layer holds random pixels of every alpha in most tiles, an 8-bit alpha-plane tile, a
// compressed tile and an empty tile, for the filter and transform tests.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "paint/blend/tile_ops.h"
#include "paint/layer/layer.h"
#include "paint/layer/layer_image.h"
#include "paint/picture/pic.h"
#include "paint/picture/pic_layer_ops.h"
#include "paint/tiles/tile_mgr.h"
#include "paint/tiles/tile_views.h"
#include "paint/tiles/tiles.h"

class FilterPictureTest : public testing::Test {
protected:
    static constexpr int kAlphaCol = 1, kAlphaRow = 1;   // the 8-bit alpha-plane tile
    static constexpr int kEmptyCol = 3, kEmptyRow = 0;   // the tile without data
    static constexpr int kPackedCol = 2, kPackedRow = 2;  // a run-length compressed tile

    explicit FilterPictureTest(paint::TileMgr* mgr = get_tile_mgr(), int w = 200, int h = 130) : pic(mgr, w, h)
    {
        layer = pic.new_layer(0);
        pic.set_current_layer(layer);
    }

    // The picture is composited after unless `composite` is false (which keeps the pool's free
    // lists empty of the compositor's scratch tiles).
    void paint_random(uint32_t seed, bool composite = true)
    {
        std::mt19937 rng(seed);
        paint::Tiles& base = *layer->image->base;
        for (int row = 0; row < pic.rows; ++row)
            for (int col = 0; col < pic.cols; ++col) {
                if (col == kEmptyCol && row == kEmptyRow)
                    continue;
                paint::Tile* t = base.tile(col, row);
                if (col == kAlphaCol && row == kAlphaRow) {
                    t->kind = paint::TILE_ALPHA;
                    t->r = 200, t->g = 40, t->b = 90;
                }
                base.alloc_tile(col, row);
                paint::c_tile_rgba_view view(t);
                for (int i = 0; i < paint::Tile::kPixels; ++i) {
                    const uint32_t v = (col == kPackedCol && row == kPackedRow) ? (i / 512) * 0x10203 | 0xff000000u
                                                                                 : uint32_t(rng());
                    std::memcpy(view.pixels() + 4 * i, &v, 4);
                }
                view.commit();
                if (col == kPackedCol && row == kPackedRow)
                    t->compress();
                pic.mark_tile_changed(layer, col, row);
            }
        if (composite)
            pic.update_all_tiles(~0u);
    }

    // Every pixel of every tile of the layer as read (BGRA words; 0 for tiles without data).
    std::vector<uint32_t> pixels() const
    {
        std::vector<uint32_t> out;
        const paint::Tiles& base = *layer->image->base;
        for (int64_t i = 0; i < base.tile_count(); ++i) {
            const paint::c_tile_rgba_read view(base.tile_at(i));
            for (int p = 0; p < paint::Tile::kPixels; ++p) {
                uint32_t v = 0;
                if (!view.empty())
                    std::memcpy(&v, view.pixels() + 4 * p, 4);
                out.push_back(v);
            }
        }
        return out;
    }
    // The pixel (x, y) of what pixels() returned.
    uint32_t at(const std::vector<uint32_t>& all, int x, int y) const
    {
        return all[size_t((y / 64) * pic.cols + x / 64) * 4096 + (y % 64) * 64 + x % 64];
    }
    // Tile kinds, colours and data flags with the pixels: the layer byte for byte.
    std::vector<uint32_t> bytes() const
    {
        std::vector<uint32_t> out = pixels();
        const paint::Tiles& base = *layer->image->base;
        for (int64_t i = 0; i < base.tile_count(); ++i) {
            const paint::Tile* t = base.tile_at(i);
            out.push_back(uint32_t(t->has_data()) | t->kind << 8 | uint32_t(t->r) << 16 | uint32_t(t->g) << 24);
            out.push_back(t->b);
        }
        return out;
    }
    int revision(int col, int row) const { return layer->base_tile(col, row)->revision; }

    paint::Pic pic;
    paint::Layer* layer = nullptr;
};
