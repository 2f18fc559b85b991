/*
 * Draws a view's overlays in window coordinates into a 24-bit buffer. Path overlays are collected
 * as subpaths; each pair of neighbouring items is converted to window coordinates as a cubic curve
 * and halved until a piece fits a pixel. The selection outline samples the mask into a work map
 * through fixed-point picture steps, then marks selected pixels that have an unselected neighbour.
 * step_selection_outline spreads that work over successive calls, one band each, with outline_row
 * and outline_phase on the view carrying the progress between them.
 */
#include "paint/view/view_overlays.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "paint/base/kv_bad_alloc.h"
#include "paint/base/task_mgr.h"
#include "paint/bitmap/bitmap.h"
#include "paint/bitmap/dib.h"
#include "paint/layer/path.h"
#include "paint/picture/pic.h"
#include "paint/picture/pic_paths.h"
#include "paint/settings/config_params.h"
#include "paint/view/pic_view.h"
#include "paint/view/view_host.h"
#include "paint/view/view_kernels.h"

namespace paint {

namespace {

// Bounds the recursion of plot: a curve ends up as at most 2^24 pieces, however far apart its
// points lie.
constexpr int kMaxPlotDepth = 24;

outline_allocator g_outline_allocator = nullptr;

// The range test is made on the doubles, before the casts, because -0.5 would truncate to 0 and
// land on the edge. Written as a negation, it also rejects NaN. Bytes are stored blue first.
void put(c_dib24_base& dib, double x, double y, overlay_colour colour) {
    if (!(x >= 0 && x < dib.width && y >= 0 && y < dib.height)) return;
    unsigned char* p = dib.pixel_ptr(static_cast<int>(x), static_cast<int>(y));
    p[0] = colour.b;
    p[1] = colour.g;
    p[2] = colour.r;
}

overlay_point mid(overlay_point a, overlay_point b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

bool near_start(overlay_point p0, overlay_point q) { return std::fabs(q.x - p0.x) < 1 && std::fabs(q.y - p0.y) < 1; }

// Splits the curve at its midpoint (de Casteljau) and recurses on both halves. Evenly spaced
// points from x = 0 to 4 halve to spans of 2, 1 and 0.5; a span of 1 still fails the strict test,
// so eight pieces plot x = 0, 0.5 ... 3.5, which are pixels 0 to 3.
void plot(c_dib24_base& dib, const overlay_point p[4], overlay_colour colour, int depth) {
    const double w = dib.width, h = dib.height;
    // A Bezier curve stays inside the hull of its four points, so when all four lie beyond the
    // same side no part of the curve can be visible. Curves that pass these tests may still miss
    // the buffer; put drops their pixels.
    if (std::all_of(p, p + 4, [](overlay_point q) { return q.x < 0; })) return;
    if (std::all_of(p, p + 4, [](overlay_point q) { return q.y < 0; })) return;
    if (std::all_of(p, p + 4, [w](overlay_point q) { return q.x > w; })) return;
    if (std::all_of(p, p + 4, [h](overlay_point q) { return q.y > h; })) return;
    const bool flat = near_start(p[0], p[1]) && near_start(p[0], p[2]) && near_start(p[0], p[3]);
    if (flat || depth >= kMaxPlotDepth) return put(dib, p[0].x, p[0].y, colour);
    const overlay_point a = mid(p[0], p[1]), b = mid(p[1], p[2]), c = mid(p[2], p[3]);
    const overlay_point ab = mid(a, b), bc = mid(b, c), m = mid(ab, bc);
    const overlay_point first[4] = {p[0], a, ab, m}, second[4] = {m, bc, c, p[3]};
    plot(dib, first, colour, depth + 1);
    plot(dib, second, colour, depth + 1);
}

void* default_allocate(size_t size) { return locked_malloc(size); }

// Work maps go back through locked_free whichever allocator supplied them, so a replacement must
// return memory that locked_free accepts.
struct map_free {
    void operator()(uint8_t* p) const { locked_free(p); }
};

}  // namespace

void set_outline_allocator(outline_allocator allocate) { g_outline_allocator = allocate; }

void plot_bezier(c_dib24_base& dib, overlay_point p0, overlay_point c1, overlay_point c2, overlay_point p3,
                 overlay_colour colour) {
    const overlay_point p[4] = {p0, c1, c2, p3};
    // NaN fails every comparison in plot, so neither the side tests nor the flatness test would
    // stop it, and both halves would recurse to the full depth.
    if (!std::all_of(p, p + 4, [](overlay_point q) { return std::isfinite(q.x) && std::isfinite(q.y); })) return;
    plot(dib, p, colour, 0);
}

void draw_dotted_line(c_dib24_base& dib, double x0, double y0, double x1, double y1, overlay_colour colour,
                      double step) {
    if (!(step > 0)) return;
    const bool x_major = std::fabs(x1 - x0) > std::fabs(y1 - y0);
    // Walk the major axis as "a", the minor as "b".
    double a0 = x_major ? x0 : y0, b0 = x_major ? y0 : x0, a1 = x_major ? x1 : y1, b1 = x_major ? y1 : x1;
    if (a0 == a1) return;
    // Ordering the ends makes the dots independent of the direction given; the pixel left out is
    // the one at the larger major coordinate.
    if (a0 > a1) {
        std::swap(a0, a1);
        std::swap(b0, b1);
    }
    const double end = std::min<double>(x_major ? dib.width : dib.height, std::trunc(a1));
    const double minor_limit = x_major ? dib.height : dib.width;
    const double g = (b1 - b0) / (a1 - a0);
    double a = std::trunc(std::max(0.0, a0));
    // Moves the minor coordinate to where the line crosses major 0. From (-10, 0) to (30, 20) the
    // slope g is 0.5, so the walk starts at a = 0 with b = 5.
    double b = a0 < 0 ? b0 - g * a0 : b0;
    for (; a < end; a += step, b += step * g) {
        // Skips the dot but keeps walking, since a line that starts outside the minor range can
        // enter it later.
        if (!(b >= 0 && b < minor_limit)) continue;
        if (x_major) put(dib, a, std::trunc(b), colour);
        else put(dib, std::trunc(b), a, colour);
    }
}

void draw_selection_outline(c_dib24_base& dst, const view_mask& mask, const outline_geometry& g, int x, int y,
                            int w, int h, int32_t phase) {
    const int x0 = std::max(0, x), y0 = std::max(0, y);
    // The sum is taken in 64 bits so that a large x plus w cannot overflow before it is clipped to
    // the buffer.
    const int x1 = static_cast<int>(std::min<int64_t>(int64_t{x} + w, dst.width));
    const int y1 = static_cast<int>(std::min<int64_t>(int64_t{y} + h, dst.height));
    if (x1 <= x0 || y1 <= y0) return;
    // One extra pixel on each side gives border pixels real neighbours; without it the rectangle's
    // own edge would be taken for an edge of the selection.
    const int mw = x1 - x0 + 2, mh = y1 - y0 + 2;
    const auto allocate = g_outline_allocator ? g_outline_allocator : default_allocate;
    std::unique_ptr<uint8_t, map_free> map(static_cast<uint8_t*>(allocate(static_cast<size_t>(mw) * mh)));
    // Thrown before the first pixel is written, so a failed allocation leaves dst unchanged.
    if (!map) throw kv_bad_alloc{};
    const double sx = g.mirror_x ? -1 : 1, sy = g.mirror_y ? -1 : 1;
    // Picture steps in 16.16 fixed point: (cx, cy) for one window pixel to the right, (rx, ry) for
    // one down. At zoom 2, angle 0 and no mirroring cx is 32768, half a picture pixel.
    const int64_t cx = static_cast<int64_t>(sx * std::cos(g.angle) / g.zoom * 65536.0);
    const int64_t cy = static_cast<int64_t>(sx * std::sin(g.angle) / g.zoom * 65536.0);
    const int64_t rx = static_cast<int64_t>(sy * -std::sin(g.angle) / g.zoom * 65536.0);
    const int64_t ry = static_cast<int64_t>(sy * std::cos(g.angle) / g.zoom * 65536.0);
    // The map's first entry lies one step left and one up of the clipped rectangle's corner.
    const int64_t dx0 = x0 - x - 1, dy0 = y0 - y - 1;
    // g.px and g.py belong to the unclipped x and y, so the clipped-off part is added here. With x
    // = -3, x0 is 0 and dx0 is 2: the map's first column is window column -1.
    const int64_t start_x = static_cast<int64_t>(g.px * 65536.0) + dx0 * cx + dy0 * rx;
    const int64_t start_y = static_cast<int64_t>(g.py * 65536.0) + dx0 * cy + dy0 * ry;
    for (int j = 0; j < mh; ++j) {
        uint8_t* row = map.get() + static_cast<size_t>(j) * mw;
        int64_t px = start_x + j * rx, py = start_y + j * ry;
        // The shift rounds down, so a position just left of the picture becomes -1 and not 0.
        for (int i = 0; i < mw; ++i, px += cx, py += cy) row[i] = mask.at(px >> 16, py >> 16) > 63;
    }
    // Only the inner entries are visited, which keeps the four neighbour reads inside the map.
    for (int j = 1; j < mh - 1; ++j) {
        const uint8_t* row = map.get() + static_cast<size_t>(j) * mw;
        for (int i = 1; i < mw - 1; ++i) {
            if (!row[i] || (row[i - 1] && row[i + 1] && row[i - mw] && row[i + mw])) continue;
            const int X = x0 + i - 1, Y = y0 + j - 1;
            // Sums 0 to 3 give black, 4 to 7 white, then the pattern repeats. X and Y are buffer
            // coordinates, so neighbouring bands drawn with the same phase join without a break in
            // the stripes.
            const uint8_t v = ((phase + X + Y) >> 2) & 1 ? 255 : 0;
            unsigned char* p = dst.pixel_ptr(X, Y);
            p[0] = p[1] = p[2] = v;
        }
    }
}

void draw_selection_outline(const PicView& view, c_dib24_base& dst, int x, int y, int w, int h, int32_t phase) {
    const c_bitmap_shift<unsigned char>* selection = view.pic ? view.pic->selection_mask() : nullptr;
    if (!selection) return;
    // Limited to the smaller of selection and picture, so a selection that reaches the picture's
    // edge is outlined along that edge.
    const view_mask mask{selection->data, selection->stride, std::min(selection->width, view.pic->width),
                         std::min(selection->height, view.pic->height)};
    double p[2];
    view.screen_to_picture_at(x, y, view.zoom, view.angle, p);
    outline_geometry g;
    g.px = p[0];
    g.py = p[1];
    g.angle = view.angle;
    g.zoom = view.zoom;
    g.mirror_x = view.mirror_x;
    g.mirror_y = view.mirror_y;
    draw_selection_outline(dst, mask, g, x, y, w, h, phase);
}

namespace {

// The path is created with its first subpath; until then it stays null, which draw_path takes as
// nothing to draw.
void add_subpath(std::unique_ptr<Path>& path, SubPath* sub_path) {
    if (!path) path.reset(new_path());
    path->subpaths.push_back(sub_path);
}

void draw_path(const PicView& view, c_dib24_base& dib, const Path* path, const uint8_t rgb[3]) {
    if (!path) return;
    for (int i = 0; i < path->subpaths.size(); ++i) view.draw_path_overlay(dib, *path->subpaths[i], rgb);
}

// Tools whose strokes the brush engine paints show the brush outline.
bool shows_brush_cursor(int32_t tool) { return tool == 2 || tool == 3 || tool == 5 || tool == 6 || tool == 40; }

}  // namespace

void PicView::add_guide_subpath(SubPath* sub_path) { add_subpath(guide_path, sub_path); }
void PicView::add_temp_subpath(SubPath* sub_path) { add_subpath(temp_path, sub_path); }
void PicView::add_canvas_subpath(SubPath* sub_path) { add_subpath(canvas_path, sub_path); }
void PicView::add_brush_cursor_subpath(SubPath* sub_path) { add_subpath(brush_cursor_path, sub_path); }

// Points are converted before plotting, so the curve stays one pixel wide at any zoom. Three items
// give two curves, a single item none, and the last item is not joined back to the first.
void PicView::draw_path_overlay(c_dib24_base& dib, const SubPath& sub_path, const uint8_t rgb[3]) const {
    const overlay_colour colour{rgb[0], rgb[1], rgb[2]};
    const auto screen = [this](pos2d p) {
        double s[2];
        picture_to_screen(p.x, p.y, s);
        return overlay_point{s[0], s[1]};
    };
    for (int i = 0; i + 1 < sub_path.size(); ++i) {
        const c_path_item& a = *sub_path.item(i);
        const c_path_item& b = *sub_path.item(i + 1);
        plot_bezier(dib, screen(a.anchor), screen(a.out), screen(b.in), screen(b.anchor), colour);
    }
}

// Needs a display buffer. The order matters: where overlays cross, the later one covers the
// earlier, so the brush outline ends up on top.
void PicView::draw_overlay_paths() {
    c_dib24_base& dib = *display_buffer;
    draw_overlays(display_buffer.get());
    const PicPaths* paths = pic ? pic->paths.get() : nullptr;
    const uint8_t red[3] = {255, 0, 0};
    if (paths && paths->selection_subpath) draw_path_overlay(dib, *paths->selection_subpath, red);
    const uint8_t temp[3] = {uint8_t(params::view_update_30415), uint8_t(params::view_update_30416),
                             uint8_t(params::view_update_30417)};
    draw_path(*this, dib, temp_path.get(), temp);
    const uint8_t canvas[3] = {227, 0, 0};
    draw_path(*this, dib, canvas_path.get(), canvas);
    const uint8_t guide[3] = {67, 67, 185};
    draw_path(*this, dib, guide_path.get(), guide);
    const uint8_t saved[3] = {0, 0, 255};
    if (paths && paths->path_count() > 0) draw_path(*this, dib, paths->path_at(0), saved);
    const uint8_t cursor[3] = {uint8_t(params::view_update_30412), uint8_t(params::view_update_30413),
                               uint8_t(params::view_update_30414)};
    if (shows_brush_cursor(tool_id)) draw_path(*this, dib, brush_cursor_path.get(), cursor);
}

bool PicView::selection_outline_visible() const {
    return pic && pic->has_selection && !is_selection_tool(tool_id) && params::view_option_30403;
}

void PicView::draw_selection_outline_band(double x, double y, double w, double h) {
    if (w <= 0 || h <= 0 || !pic || !display_buffer) return;
    int bx = static_cast<int>(std::floor(x)), by = static_cast<int>(std::floor(y));
    // The size is capped while bx may still be negative, and the part left of 0 comes off
    // afterwards. With bx = -10, w = 200 and a buffer 100 wide, bw is 110 and then 100.
    int bw = static_cast<int>(std::min<double>(w, display_buffer->width - bx));
    int bh = static_cast<int>(std::min<double>(h, display_buffer->height - by));
    if (bx < 0) bw += bx, bx = 0;
    if (by < 0) bh += by, by = 0;
    if (bw <= 0 || bh <= 0) return;
    if (selection_outline_visible()) draw_selection_outline(*this, *display_buffer, bx, by, bw, bh, outline_phase);
    // The band is blitted even when the outline is hidden.
    blit_display_rect(bx, by, bw, bh, nullptr);
}

// Handles one band of up to 100 rows per call. At height 250 the bands have 100, 100 and 50 rows;
// outline_row is then 300, and further calls do nothing, not even store the phase, until it is set
// back.
void PicView::step_selection_outline(int32_t phase) {
    if (rubber_band_shown || outline_row >= height) return;
    outline_phase = phase;
    draw_selection_outline_band(0, outline_row, width, std::min(outline_row + 100, height) - outline_row);
    outline_row += 100;
}

}  // namespace paint
