#pragma once
// Pictures and curves for the path and trace tests: a fixture with the controller, the work
// sub-path and clicks at hand, grey pixels written straight into a layer's tiles (the composite
// brought up to date), and points of and distances to a sub-path's cubics.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "canvas/canvas_fixture.h"
#include "paint/layer/layer.h"
#include "paint/layer/path.h"
#include "paint/picture/pic.h"
#include "paint/picture/pic_tiles.h"
#include "paint/tiles/tile_mgr.h"
#include "paint/tiles/tile_views.h"
#include "paint/tiles/tiles.h"

// Opaque grey pixels of the layer where the function gives a level (-1 leaves the pixel).
inline void paint_grey(paint::Pic& pic, paint::Layer* layer, const std::function<int(int, int)>& level)
{
    for (int y = 0; y < pic.height; ++y)
        for (int x = 0; x < pic.width; ++x) {
            const int g = level(x, y);
            if (g < 0)
                continue;
            paint::Tile* tile = layer->base_tile(x / 64, y / 64);
            if (!tile->has_data()) {
                pic.tile_mgr->alloc_tile_buffer(tile);
                std::memset(tile->data, 0, tile->size);
            }
            paint::c_tile_rgba_view pixels(tile);
            const uint8_t bgra[4] = {uint8_t(g), uint8_t(g), uint8_t(g), 255};
            std::memcpy(pixels.pixels() + ((y % 64) * 64 + x % 64) * 4, bgra, 4);
        }
    pic.invalidate_layer(layer);
    pic.update_all_tiles(paint::TILE_DIRTY_VIEW | paint::TILE_DIRTY_SHEET);
}

// The point at t of the cubic from node a to node b.
inline pos2d cubic_point(const paint::c_path_item& a, const paint::c_path_item& b, double t)
{
    const double u = 1 - t;
    return {u * u * u * a.anchor.x + 3 * u * u * t * a.out.x + 3 * u * t * t * b.in.x + t * t * t * b.anchor.x,
            u * u * u * a.anchor.y + 3 * u * u * t * a.out.y + 3 * u * t * t * b.in.y + t * t * t * b.anchor.y};
}

// The distance from the point to the sub-path's curve, sampled at 400 points a segment.
inline double sub_path_distance(const paint::SubPath& path, double x, double y)
{
    double best = 1e9;
    for (int i = 0; i + 1 < path.size(); ++i)
        for (int s = 0; s <= 400; ++s) {
            const pos2d p = cubic_point(*path.item(i), *path.item(i + 1), s / 400.0);
            best = std::min(best, std::hypot(p.x - x, p.y - y));
        }
    return best;
}

// The y of the curve's sample whose x is nearest to x.
inline double sub_path_y_at(const paint::SubPath& path, double x)
{
    double best = 1e9, y = 0;
    for (int i = 0; i + 1 < path.size(); ++i)
        for (int s = 0; s <= 400; ++s) {
            const pos2d p = cubic_point(*path.item(i), *path.item(i + 1), s / 400.0);
            if (std::fabs(p.x - x) < best) {
                best = std::fabs(p.x - x);
                y = p.y;
            }
        }
    return y;
}

// The canvas fixture with what the path tests use of the controller and the view.
class PathToolTest : public CanvasTest {
protected:
    paint::c_ctools& tools() { return *view->tools; }
    paint::SubPath* work() const { return pic->paths->work_subpath; }
    pos2d at(int x, int y)
    {
        double p[2];
        view->screen_to_picture(x, y, p);
        return {p[0], p[1]};
    }
    void click(int x, int y)
    {
        press(x, y);
        release(x, y);
    }
};
