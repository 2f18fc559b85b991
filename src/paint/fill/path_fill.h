#pragma once
// The path fill rasteriser: closed bezier sub-paths become an 8-bit coverage mask of the picture
// under the even-odd rule, optionally anti-aliased along the outline, and the mask goes to the
// brush engine (fill, erase), the selection (add, replace, subtract) or a tile grid. Each cubic
// is halved until its control points lie within half a pixel of its start; the start of every
// piece is recorded per row as runs (crossing records) of nodes, one node per column.
#include <cstdint>
#include <memory>
#include <vector>

#include "paint/bitmap/bitmap.h"
#include "paint/fill/bezier_geometry.h"
#include "paint/seams/fill_engine.h"

namespace paint {

class CanvasView;
class Pic;
class SubPath;
class Tiles;

struct c_fill_path_node {
    double sum_x = 0;
    double sum_y = 0;
    int32_t count = 0;
    int32_t x = 0;   // column of the last point added
};

struct c_fill_path_points {
    int32_t first_node = 0;   // the record's nodes are nodes[first_node, end_node)
    int32_t end_node = 0;
    int32_t prev_row = -10000;
    int32_t next_row = -10000;
    int32_t x = 0;
    int32_t row = 0;
    // The outline passes through the row (comes from one side and leaves to the other).
    bool crossing() const { return prev_row != next_row; }
};

// The mask of a picture: a (width + 2) x (height + 2) base seen through a window of the
// picture's size at (1, 1), so that one pixel around the picture stays readable. kv_bad_alloc
// when it cannot be made.
class fill_path_mask {
public:
    fill_path_mask(int width, int height);
    c_bitmap_shift<unsigned char>& window() { return *window_; }

private:
    std::unique_ptr<c_bitmap<unsigned char>> base_;
    std::unique_ptr<c_bitmap_shift<unsigned char>> window_;
};

class c_fill_path_data {
public:
    // A rasteriser for the picture the canvas view shows ("error" when it shows none); the view
    // is handed to the brush engine.
    explicit c_fill_path_data(CanvasView* view);
    // For a bare size (no picture): rasterise and the box only.
    c_fill_path_data(int width, int height);
    virtual ~c_fill_path_data() = default;
    c_fill_path_data(const c_fill_path_data&) = delete;
    c_fill_path_data& operator=(const c_fill_path_data&) = delete;

    // Adds one closed sub-path (its last anchor joined back to its first); all sub-paths added
    // are filled together under one even-odd rule. Segments with a coordinate that is not
    // finite are left out; the box grows over the finite points only.
    void add_sub_path(const SubPath& sub_path);
    // Fills the mask (the picture's size, readable one pixel around it): every pixel of the mask
    // is written, 255 inside, 0 outside, partial coverage along the outline with anti-alias.
    void rasterise(c_bitmap_shift<unsigned char>& mask, bool antialias);

    // The operations, each on a mask of its own inside one brush-engine stroke. `texture`
    // (may be null) multiplies the mask, anchored at the picture's origin.
    void fill_layer(int opacity, bool antialias, const c_bitmap<unsigned char>* texture, fill_kernel kernel,
                    bool textured_brush);
    void erase_layer(int opacity, bool antialias, const c_bitmap<unsigned char>* texture);
    void select_area(int opacity, bool antialias, const c_bitmap<unsigned char>* texture, bool replace);
    void deselect_area(int opacity, bool antialias, const c_bitmap<unsigned char>* texture);
    // Writes the shape as pixels of one colour (red, green, blue) into the grid's tiles inside
    // the box, clipped to the picture.
    void render_to_tiles(Tiles& tiles, const uint8_t rgb[3], int opacity, bool antialias);

    // The box of every item added: x0, y0 inclusive, x1, y1 exclusive; empty (min > max) when
    // nothing was added.
    int32_t min_x, min_y, max_x, max_y;

private:
    void flatten_segment(bezier_cubic c, int depth);
    void record_point(double x, double y);
    void new_crossing(int x, int row);
    void grow_box(pos2d p);
    void fill_spans(c_bitmap_shift<unsigned char>& mask);
    void antialias(c_bitmap_shift<unsigned char>& mask) const;
    int record_min_x(const c_fill_path_points& r) const;
    int record_max_x(const c_fill_path_points& r) const;

    Pic* picture_ = nullptr;
    void* view_ = nullptr;
    int width_, height_;
    double top_limit_ = -1.0, bottom_limit_;
    std::vector<std::vector<int32_t>> rows_;   // record indices of rows -1 .. height
    std::vector<c_fill_path_points> records_;
    std::vector<c_fill_path_node> nodes_;
    int32_t first_ = -1, current_ = -1;
    int32_t last_row_ = 0, last_x_ = 0;
};

// Every mask pixel m of the picture becomes (m * t * 257 + 1024) >> 16, t the texture byte at
// (x mod its width, y mod its height).
void multiply_mask_by_texture(c_bitmap_shift<unsigned char>& mask, const c_bitmap<unsigned char>& texture);

// The path menu's commands on the picture's current saved path: fill it with the current colour
// (opacity 255, anti-aliased), or stroke each sub-path's segments with the current brush (no
// closing segment; node pressures scaled to 0..4096). Nothing without a picture or current path.
void fill_view_path(CanvasView* view);
void stroke_view_path(CanvasView* view);
// 4096 * pressure - 1, clamped to the pressure range 0..4096 (0 for a pressure that is not
// finite).
double path_pressure(double pressure);

}  // namespace paint
