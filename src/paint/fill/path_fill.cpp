/*
 * Turns bezier outlines into an 8-bit mask and sends it to the brush engine, the selection or a
 * tile grid. Each sub-path is halved into nearly flat pieces whose start points are collected per
 * row: a record for each stay of the outline in a row, holding one node per column run.
 * Rasterising pairs the records that cross a row into spans, then softens the outline pixels from
 * the mean position of their points. Sub-paths must all be added before rasterising, since the
 * pairing works over all of them together.
 */
#include "paint/fill/path_fill.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "paint/fill/fill_stroke.h"
#include "paint/fill/mask_ops.h"
#include "paint/layer/path.h"
#include "paint/picture/pic.h"
#include "paint/picture/pic_paths.h"
#include "paint/seams/canvas_view_services.h"
#include "paint/seams/paint_kinds.h"
#include "paint/tiles/tile_mgr.h"
#include "paint/tiles/tile_views.h"
#include "paint/tiles/tiles.h"

namespace paint {

namespace {

// A coordinate made safe to truncate: coordinates far beyond any picture act alike.
double clamp_coordinate(double v)
{
    // Casting a double beyond the range of int32_t is undefined, and 1e9 lies within that range.
    return std::max(-1e9, std::min(1e9, v));
}

// A bezier curve stays inside the hull of its four control points, so testing these is enough to
// rule out the whole piece.
bool all_above(const bezier_cubic& c, double limit)
{
    return c.p0.y < limit && c.c1.y < limit && c.c2.y < limit && c.p3.y < limit;
}

bool all_below(const bezier_cubic& c, double limit)
{
    return c.p0.y > limit && c.c1.y > limit && c.c2.y > limit && c.p3.y > limit;
}

// A piece wholly left of column -1 (or right of width + 1) fills and anti-aliases nothing
// there; only the rows it passes count. Moving it onto one column keeps those rows and spares
// the halving in x.
void park_outside_columns(bezier_cubic& c, int width)
{
    // The columns -2 and width + 2 are also the limits record_point clamps to. Spans are clipped
    // there and anti-aliasing skips them, but the crossings still count: a shape that starts left
    // of the picture has to open its span.
    const double xs[] = {c.p0.x, c.c1.x, c.c2.x, c.p3.x};
    const double lo = *std::min_element(xs, xs + 4), hi = *std::max_element(xs, xs + 4);
    double parked;
    if (hi < -1.0)
        parked = -2.0;
    else if (lo > width + 1.0)
        parked = width + 2.0;
    else
        return;
    c.p0.x = c.c1.x = c.c2.x = c.p3.x = parked;
}

// The coverage of an outline pixel from its 4-neighbours (left, right, above, below) and the
// sub-pixel position of its points; -1 leaves the pixel as it is.
double edge_coverage(bool l, bool r, bool a, bool b, double fx, double fy)
{
    // The bits are left 8, right 4, above 2, below 1. With only the pixel above empty (1101) this
    // is a top edge and the part below the line is covered: fy = 0.25 gives 191.25. Two adjacent
    // filled neighbours make a corner, where both fractions multiply. No neighbours, all four, or
    // just an opposite pair fall to the default.
    switch ((l << 3) | (r << 2) | (a << 1) | int(b)) {
    case 0b1101: return 255 - 255 * fy;
    case 0b1110: return 255 * fy;
    case 0b0111: return 255 - 255 * fx;
    case 0b1011: return 255 * fx;
    case 0b1010: return 255 * fx * fy;
    case 0b1001: return 255 * fx * (1 - fy);
    case 0b0101: return 255 * (1 - fx) * (1 - fy);
    case 0b0110: return 255 * (1 - fx) * fy;
    case 0b0010: return 255 * fy;
    case 0b1000: return 255 * fx;
    case 0b0001: return 255 - 255 * fy;
    case 0b0100: return 255 - 255 * fx;
    default: return -1;
    }
}

}  // namespace

fill_path_mask::fill_path_mask(int width, int height)
{
    if (width < 1 || height < 1)
        throw "error";
    // The spare pixel on each side lets anti-aliasing read the neighbours of edge pixels without
    // bounds tests: row -1 and column -1 of the window are real memory.
    base_ = std::make_unique<c_bitmap<unsigned char>>(width + 2, height + 2);
    window_ = std::make_unique<c_bitmap_shift<unsigned char>>(base_.get(), 1, 1, width, height, false);
}

namespace {

Pic& fill_path_picture(CanvasView* view)
{
    Pic* picture = canvas_view_picture(view);
    if (!picture)
        throw "error";
    return *picture;
}

}  // namespace

// The size is read first, so a view without a picture throws before anything is built. The stroke
// and selection methods work on the picture and view set here; render_to_tiles uses neither.
c_fill_path_data::c_fill_path_data(CanvasView* view)
    : c_fill_path_data(fill_path_picture(view).width, fill_path_picture(view).height)
{
    picture_ = &fill_path_picture(view);
    view_ = view;
}

// The box starts inverted, so the first point sets it and a fill without points has an empty one.
// There are two more row lists than rows, for the rows just above and below the picture: row -1 is
// at index 0, and with height 100 row 100 is at index 101.
c_fill_path_data::c_fill_path_data(int width, int height)
    : min_x(width), min_y(height), max_x(-10000), max_y(-10000), width_(width), height_(height),
      bottom_limit_(height + 1.0), rows_(static_cast<size_t>(height) + 2)
{
}

void c_fill_path_data::add_sub_path(const SubPath& sub_path)
{
    // Only the outline's ends are reset. Records, nodes and the box go on collecting across
    // sub-paths, which is how one outline can cut a hole into another.
    first_ = current_ = -1;
    const int n = sub_path.size();
    for (int i = 0; i < n; ++i) {
        // Handles count as well as anchors, so the box surely contains the curve, though it can be
        // larger than needed.
        const c_path_item& item = *sub_path.item(i);
        grow_box(item.in);
        grow_box(item.out);
        grow_box(item.anchor);
    }
    for (int i = 0; i < n; ++i) {
        // A single point has no segment: it widens the box but records nothing.
        if (n == 1)
            break;
        const c_path_item& a = *sub_path.item(i);
        // The last item joins the first, so an open sub-path is filled as if it were closed.
        const c_path_item& b = *sub_path.item(i + 1 < n ? i + 1 : 0);
        const bezier_cubic c{a.anchor, a.out, b.in, b.anchor};
        if (bezier_is_finite(c))
            flatten_segment(c, 0);
    }
    if (first_ < 0 || current_ < 0)
        return;
    c_fill_path_points& first = records_[first_];
    c_fill_path_points& current = records_[current_];
    // The ring is closed by linking the last record to the first. If both lie in the same row,
    // they are two halves of one stay. With a start in the middle of a side, say at row 50, the
    // first knows only the next row 51 and the last only the previous row 49. The first takes over
    // 49, and the last gets the same value on both sides, so that the stay is not counted twice.
    if (first.row == current.row) {
        first.prev_row = current.prev_row;
        current.prev_row = current.next_row = -10000;
    } else {
        first.prev_row = current.row;
        current.next_row = first.row;
    }
}

void c_fill_path_data::grow_box(pos2d p)
{
    if (std::isfinite(p.x)) {
        // Truncated low and high ends make a half-open box: x = 12.4 gives 12 to 13. A non-finite
        // coordinate is left out, without discarding the other one.
        min_x = std::min(min_x, static_cast<int32_t>(clamp_coordinate(p.x)));
        max_x = std::max(max_x, static_cast<int32_t>(clamp_coordinate(p.x + 1)));
    }
    if (std::isfinite(p.y)) {
        min_y = std::min(min_y, static_cast<int32_t>(clamp_coordinate(p.y)));
        max_y = std::max(max_y, static_cast<int32_t>(clamp_coordinate(p.y + 1)));
    }
}

// Recurses into the left half and loops on the right one, so points arrive in path order, which
// record_point depends on. Only a piece's start is recorded, since its end is the start of the
// next.
void c_fill_path_data::flatten_segment(bezier_cubic c, int depth)
{
    for (;; ++depth) {
        if (all_above(c, top_limit_) || all_below(c, bottom_limit_))
            return;
        // Repeated at each level, because a half can lie outside although the whole piece did not.
        park_outside_columns(c, width_);
        if (depth >= kMaxBezierDepth || bezier_piece_is_flat(c, 0.5)) {
            record_point(c.p0.x, c.p0.y);
            return;
        }
        bezier_cubic left, right;
        bezier_halve(c, left, right);
        flatten_segment(left, depth + 1);
        c = right;
    }
}

void c_fill_path_data::record_point(double x, double y)
{
    // Rows and columns are floored, so that the fractions of a node's points lie in [0, 1).
    const double fy = std::floor(y);
    // Written as a negated range so that NaN is rejected too. Rows -1 and height are accepted, so
    // an outline that leaves the picture still records the row it leaves through.
    if (!(fy >= -1.0 && fy < height_ + 1.0))
        return;
    const int row = static_cast<int>(fy);
    x = std::max(-2.0, std::min(width_ + 2.0, x));
    const int col = static_cast<int>(std::floor(x));
    // A new row starts a record, a new column in the same row a node, and anything else adds to
    // the last node. The points (3.2, 5.1), (3.7, 5.4) and (4.1, 5.6) give one record for row 5
    // with two nodes: column 3 with count 2 and sum_x 6.9, and column 4 with count 1.
    if (current_ < 0 || row != last_row_)
        new_crossing(col, row);
    else if (col != last_x_) {
        nodes_.emplace_back();
        // Extending the range by one is enough because the current record's nodes are always the
        // last ones in nodes_.
        records_[current_].end_node += 1;
    }
    c_fill_path_node& tail = nodes_.back();
    tail.count += 1;
    tail.sum_x += x;
    tail.sum_y += y;
    tail.x = col;
    last_row_ = row;
    last_x_ = col;
}

void c_fill_path_data::new_crossing(int x, int row)
{
    c_fill_path_points record;
    record.x = x;
    record.row = row;
    record.first_node = static_cast<int32_t>(nodes_.size());
    record.end_node = record.first_node + 1;
    // Both directions are linked before current_ moves on. Records are referred to by index
    // throughout, since push_back may move the vector's contents.
    if (current_ >= 0) {
        records_[current_].next_row = row;
        record.prev_row = records_[current_].row;
    }
    nodes_.emplace_back();
    records_.push_back(record);
    current_ = static_cast<int32_t>(records_.size() - 1);
    rows_[static_cast<size_t>(row + 1)].push_back(current_);
    if (first_ < 0)
        first_ = current_;
}

// Scans all nodes because an outline can run either way along a row: columns 12, 11, 10 begin at
// 12 but have their minimum at 10.
int c_fill_path_data::record_min_x(const c_fill_path_points& r) const
{
    int v = r.x;
    for (int i = r.first_node; i < r.end_node; ++i)
        v = std::min(v, nodes_[i].x);
    return v;
}

int c_fill_path_data::record_max_x(const c_fill_path_points& r) const
{
    int v = r.x;
    for (int i = r.first_node; i < r.end_node; ++i)
        v = std::max(v, nodes_[i].x);
    return v;
}

void c_fill_path_data::rasterise(c_bitmap_shift<unsigned char>& mask, bool antialias)
{
    c_bitmap<unsigned char>& base = *mask.bitmap;
    // Clears the border along with the window, so pixels beyond the picture read as empty
    // neighbours. Anti-aliasing has to wait until all spans are filled, since it judges each pixel
    // by its neighbours.
    base.fill_rect(0, 0, base.width, base.height, 0);
    fill_spans(mask);
    if (antialias)
        this->antialias(mask);
}

void c_fill_path_data::fill_spans(c_bitmap_shift<unsigned char>& mask)
{
    auto span = [&](int row, int from, int to) {
        from = std::max(0, from);
        to = std::min(width_, to);
        if (from < to)
            std::memset(mask.row(row) + from, 255, static_cast<size_t>(to - from));
    };
    for (int row = 0; row < height_; ++row) {
        std::vector<int32_t>& list = rows_[static_cast<size_t>(row + 1)];
        // Sorting left to right is what makes the pairing below meaningful; records starting in
        // the same column keep their recording order.
        std::stable_sort(list.begin(), list.end(),
                         [&](int32_t a, int32_t b) { return records_[a].x < records_[b].x; });
        int32_t open = -1;
        for (int32_t index : list) {
            if (!records_[index].crossing())
                continue;
            // Crossings open and close in turn, whichever sub-path they belong to: at 10, 20, 30
            // and 40 they fill 10 to 20 and 30 to 40, leaving a hole between. Each span includes
            // the full width of both outline runs. A last crossing without a partner fills
            // nothing.
            if (open < 0) {
                open = index;
                continue;
            }
            span(row, record_min_x(records_[open]), record_max_x(records_[index]) + 1);
            open = -1;
        }
        // Records that do not cross, such as the tip of a shape, paint their own run without
        // opening or closing a span.
        for (int32_t index : list)
            if (!records_[index].crossing())
                span(row, record_min_x(records_[index]), record_max_x(records_[index]) + 1);
    }
}

void c_fill_path_data::antialias(c_bitmap_shift<unsigned char>& mask) const
{
    for (int row = 0; row < height_; ++row)
        for (int32_t index : rows_[static_cast<size_t>(row + 1)]) {
            const c_fill_path_points& record = records_[index];
            for (int i = record.first_node; i < record.end_node; ++i) {
                const c_fill_path_node& node = nodes_[i];
                const int x = node.x;
                if (x < 0 || x >= width_)
                    continue;
                unsigned char* p = mask.row(row) + x;
                // The mean position of the node's points, less the pixel's corner: sum_x 6.9 over
                // 2 points in column 3 gives 0.45.
                const double fx = node.sum_x / node.count - x, fy = node.sum_y / node.count - row;
                // The neighbours are read from the mask being changed. One already softened to 100
                // still counts as filled, one reduced to 0 no longer does.
                const double v = edge_coverage(p[-1] != 0, p[1] != 0, mask.row(row - 1)[x] != 0,
                                               mask.row(row + 1)[x] != 0, fx, fy);
                if (v >= 0)
                    *p = static_cast<unsigned char>(std::min(255.0, std::trunc(v)));
            }
        }
}

void multiply_mask_by_texture(c_bitmap_shift<unsigned char>& mask, const c_bitmap<unsigned char>& texture)
{
    if (texture.width < 1 || texture.height < 1)
        return;
    for (int y = 0; y < mask.height; ++y) {
        unsigned char* m = mask.row(y);
        // The texture repeats from the picture's origin, so neighbouring fills line up. The
        // scaling keeps full values intact: 255 by 255 gives 255, 255 by 128 gives 128.
        const unsigned char* t = texture.row(y % texture.height);
        for (int x = 0; x < mask.width; ++x)
            m[x] = static_cast<unsigned char>((m[x] * t[x % texture.width] * 257 + 1024) >> 16);
    }
}

void c_fill_path_data::fill_layer(int opacity, bool antialias, const c_bitmap<unsigned char>* texture,
                                  fill_kernel kernel, bool textured_brush)
{
    // The mask is finished before the stroke opens, so a failure while rasterising never starts a
    // paint operation. It is also declared first and thus outlives the stroke.
    fill_path_mask mask(width_, height_);
    rasterise(mask.window(), antialias);
    // The texture is applied once: either multiplied into the mask here or handed to the engine
    // below.
    if (texture && !textured_brush)
        multiply_mask_by_texture(mask.window(), *texture);
    fill_stroke_scope stroke(picture_, view_, PAINT_LAYER_PIXELS);
    if (texture && textured_brush)
        stroke.engine.fill_with_mask_textured(mask.window(), min_x, min_y, max_x, max_y, opacity, *texture, kernel);
    else
        stroke.engine.fill_with_mask(mask.window(), min_x, min_y, max_x, max_y, opacity, kernel);
}

void c_fill_path_data::erase_layer(int opacity, bool antialias, const c_bitmap<unsigned char>* texture)
{
    fill_path_mask mask(width_, height_);
    rasterise(mask.window(), antialias);
    if (texture)
        multiply_mask_by_texture(mask.window(), *texture);
    fill_stroke_scope stroke(picture_, view_, PAINT_ERASE);
    stroke.engine.fill_with_mask(mask.window(), min_x, min_y, max_x, max_y, opacity, fill_kernel::erase);
}

void c_fill_path_data::select_area(int opacity, bool antialias, const c_bitmap<unsigned char>* texture, bool replace)
{
    fill_path_mask mask(width_, height_);
    rasterise(mask.window(), antialias);
    if (texture)
        multiply_mask_by_texture(mask.window(), *texture);
    // The engine paints nothing here, but the merge saves selection tiles for undo and so runs
    // inside the stroke.
    fill_stroke_scope stroke(picture_, view_, PAINT_SELECT_BRUSH);
    selection_add_mask(picture_, &mask.window(), min_x, min_y, max_x, max_y, opacity, replace);
}

void c_fill_path_data::deselect_area(int opacity, bool antialias, const c_bitmap<unsigned char>* texture)
{
    fill_path_mask mask(width_, height_);
    rasterise(mask.window(), antialias);
    if (texture)
        multiply_mask_by_texture(mask.window(), *texture);
    fill_stroke_scope stroke(picture_, view_, PAINT_SELECT_BRUSH);
    selection_subtract_mask(picture_, &mask.window(), min_x, min_y, max_x, max_y, opacity);
}

void c_fill_path_data::render_to_tiles(Tiles& tiles, const uint8_t rgb[3], int opacity, bool antialias)
{
    fill_path_mask mask(width_, height_);
    c_bitmap_shift<unsigned char>& m = mask.window();
    rasterise(m, antialias);
    // The box clipped to the picture: the mask has nothing to read beyond it.
    const int x0 = std::max(min_x, 0), x1 = std::min(max_x, width_);
    const int y0 = std::max(min_y, 0), y1 = std::min(max_y, height_);
    if (x0 >= x1 || y0 >= y1)
        return;
    // Rounded up to an exclusive tile column: x1 = 130 gives 3. The grid may be smaller than the
    // picture, hence the limit.
    const int col1 = std::min(tiles.cols(), (x1 + kTileSide - 1) / kTileSide);
    const int row1 = std::min(tiles.rows(), (y1 + kTileSide - 1) / kTileSide);
    for (int row = y0 / kTileSide; row < row1; ++row)
        for (int col = x0 / kTileSide; col < col1; ++col) {
            if (m.is_block_empty(col, row))
                continue;
            Tile* tile = tiles.tile(col, row);
            if (!tile_has_data(tile))
                tiles.mgr()->alloc_tile_buffer(tile);
            c_tile_rgba_view view(tile);
            uint8_t* px = view.pixels();
            // A touched tile is replaced, not blended: its old pixels go, even outside the box.
            // Tiles the mask misses are left as they were.
            std::memset(px, 0, Tile::kFullBytes);
            for (int y = std::max(y0, row * kTileSide); y < std::min(y1, row * kTileSide + kTileSide); ++y)
                for (int x = std::max(x0, col * kTileSide); x < std::min(x1, col * kTileSide + kTileSide); ++x) {
                    uint8_t* p = px + ((y - row * kTileSide) * kTileSide + (x - col * kTileSide)) * 4;
                    // The tile stores the colour channels in the reverse order of rgb, with alpha
                    // last. An opacity of 256 keeps the mask value; 255 turns 255 into 254.
                    p[0] = rgb[2];
                    p[1] = rgb[1];
                    p[2] = rgb[0];
                    p[3] = static_cast<uint8_t>(opacity * m.row(y)[x] / 256);
                }
        }
}

double path_pressure(double pressure)
{
    const double v = kFullPressure * pressure - 1;
    // The negated test sends NaN to 0 along with negative values.
    if (!(v >= 0))
        return 0;
    return std::min(v, kFullPressure);
}

void fill_view_path(CanvasView* view)
{
    Pic* picture = canvas_view_picture(view);
    // Returns quietly here, before the c_fill_path_data constructor could throw for a missing
    // picture.
    if (!picture || !picture->paths || !picture->paths->current_path)
        return;
    const Path& path = *picture->paths->current_path;
    c_fill_path_data fill(view);
    for (int i = 0; i < path.subpaths.size(); ++i)
        if (path.subpaths[i])
            fill.add_sub_path(*path.subpaths[i]);
    fill.fill_layer(255, true, nullptr, fill_kernel::plain, false);
}

void stroke_view_path(CanvasView* view)
{
    Pic* picture = canvas_view_picture(view);
    if (!picture || !picture->paths || !picture->paths->current_path)
        return;
    const Path& path = *picture->paths->current_path;
    {
        fill_stroke_scope stroke(picture, view, PAINT_LAYER_PIXELS);
        for (int s = 0; s < path.subpaths.size(); ++s) {
            const SubPath* sub_path = path.subpaths[s];
            // Unlike the fill, no segment joins the last item to the first: four items give three
            // segments.
            for (int i = 0; sub_path && i + 1 < sub_path->size(); ++i) {
                const c_path_item& a = *sub_path->item(i);
                const c_path_item& b = *sub_path->item(i + 1);
                stroke.engine.draw_bezier_segment(a.anchor, a.out, b.in, b.anchor, path_pressure(a.pressure),
                                                  path_pressure(b.pressure));
            }
        }
    }
    fill_engine().refresh_picture();
}

}  // namespace paint
