/*
 * Fills every tile of one layer from a generator seeded by the caller, so two pictures made with
 * equal size and seed hold the same pixels and their views can be compared byte for byte.
 */
#pragma once
// A picture of random opaque pixels for the view tests, composited with its reduced copies.
#include <cstring>
#include <random>

#include "paint/layer/layer.h"
#include "paint/layer/layer_image.h"
#include "paint/picture/pic.h"
#include "paint/picture/pic_tiles.h"
#include "paint/tiles/tile_mgr.h"
#include "paint/tiles/tiles.h"

struct random_picture {
    random_picture(int w, int h, uint32_t seed) : pic(get_tile_mgr(), w, h) {
        pic.rebuild_tree();
        std::mt19937 rng(seed);
        for (int r = 0; r < pic.rows; ++r)
            for (int c = 0; c < pic.cols; ++c) {
                layer->image->base->alloc_tile(c, r);
                unsigned char* p = layer->image->base->tile(c, r)->data;
                for (int i = 0; i < 64 * 64; ++i) {
                    const uint32_t v = rng() | 0xFF000000u;
                    std::memcpy(p + 4 * i, &v, 4);
                }
                pic.mark_tile_changed(layer, c, r);
            }
        // Marking alone leaves the composite as it was; this call recomposites the marked tiles.
        pic.update_all_tiles(paint::TILE_DIRTY_VIEW | paint::TILE_DIRTY_SHEET);
    }

    paint::Pic pic;
    // Must stay declared after pic, because its initializer inserts into pic.
    paint::Layer* layer = pic.layers.insert_new_layer(0);
};
