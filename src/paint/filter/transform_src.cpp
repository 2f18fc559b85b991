#include "paint/filter/transform_src.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>

#include "paint/base/task_mgr.h"
#include "paint/bitmap/bitmap.h"
#include "paint/blend/tile_ops.h"
#include "paint/filter/transform_rows.h"
#include "paint/layer/image_object.h"
#include "paint/layer/layer.h"
#include "paint/picture/paper.h"
#include "paint/picture/pic.h"
#include "paint/tiles/tile_mgr.h"
#include "paint/tiles/tile_views.h"
#include "paint/tiles/tiles.h"
#include "paint/undo/undo_paint_data.h"

namespace paint {

namespace {

constexpr double kHalfTurn = 3.14159265358979323846;

// One tile row of a preview, rendered on a worker: each task writes only its own row's tiles and
// reads the lifted bitmap, which nothing writes while the batch runs.
class transform_row_task : public c_task {
public:
    transform_row_task(const c_transform_src* source, FloatObject* object, int row)
        : source_(source), object_(object), row_(row) {}
    void run() override { source_->render_row(*object_, row_); }

private:
    const c_transform_src* source_;
    FloatObject* object_;
    int row_;
};

// A mapped coordinate as an int; NaN and values beyond the int range give INT_MIN.
int to_int_or_min(double value)
{
    if (!(value >= double(INT_MIN) && value <= double(INT_MAX)))
        return INT_MIN;
    return static_cast<int>(std::floor(value));
}

// Asks for the line holding p. The compiler drops a loop of __builtin_prefetch alone as a loop
// without effects, hence the instruction itself.
inline void prefetch(const void* p)
{
#if defined(__x86_64__) || defined(__i386__)
    asm volatile("prefetcht0 %0" : : "m"(*static_cast<const char*>(p)));
#else
    __builtin_prefetch(p);
#endif
}

// Asks for the source pixels of the same row in the tile to the right, so that they arrive
// while this tile is rendered: the samples walk across source rows, where the processor's own
// prefetching does not follow, and would wait on memory for most of them.
void prefetch_next_tile_row(const transform_source& source, transform_walk walk)
{
    constexpr int kEvery = 4;
    walk.u += kTileSide * walk.du;
    walk.v += kTileSide * walk.dv;
    const uint64_t w = uint64_t(source.width), h = uint64_t(source.height);
    for (int k = 0; k < kTileSide; k += kEvery, walk.u += kEvery * walk.du, walk.v += kEvery * walk.dv) {
        const int64_t x = walk.u >> 16, y = walk.v >> 16;
        if (uint64_t(x) < w && uint64_t(y) < h)
            prefetch(source.pixels + (y + 1) * source.stride + x + 1);
    }
}

}  // namespace

c_transform_src::c_transform_src(Layer* target, PicView* dialog_view) : view(dialog_view), layer(target)
{
    if (!layer)
        throw "error";
    pic_ = layer->picture();
    cols = pic_->cols;
    rows = pic_->rows;
    tile_flags.assign(2 * static_cast<size_t>(tile_grid_count(cols, rows)), 0);
    bitmap_stride = int64_t{cols} * kTileSide + 2;
    const int64_t words = bitmap_stride * (int64_t{rows} * kTileSide + 2);
    bitmap.reset(new (std::nothrow) uint32_t[static_cast<size_t>(words)]());
    if (!bitmap)
        throw "error";
    undo_record = new UndoPaintData(layer, pic_->tile_mgr, cols, rows);
    try {
        lift();
    } catch (...) {
        put_back();
        delete undo_record;
        undo_record = nullptr;
        throw;
    }
}

c_transform_src::~c_transform_src() = default;

void c_transform_src::lift()
{
    pic_->flush_sheet();
    const bool selected = pic_->has_selection != 0;
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < cols; ++col)
            lift_tile(col, row, selected);
}

void c_transform_src::lift_tile(int col, int row, bool selected)
{
    Tile* tile = layer->base_tile(col, row);
    if (!tile_has_data(tile) || (selected && !pic_->paper->tile_has_selection(col, row)))
        return;
    duplicate_tile(*pic_->tile_mgr, *tile, *undo_record->tiles->tile(col, row));
    undo_record->marks.set(col, row, 1);
    c_tile_rgba_view pixels(tile);
    if (pixels.length() < static_cast<uint32_t>(Tile::kFullBytes))
        return;
    // Only the picture's pixels move; what an edge tile holds beyond it stays.
    const int w = std::min(kTileSide, pic_->width - col * kTileSide);
    const int h = std::min(kTileSide, pic_->height - row * kTileSide);
    const c_bitmap_shift<unsigned char>* mask = selected ? pic_->selection_mask() : nullptr;
    uint32_t any = 0;
    for (int y = 0; y < h; ++y) {
        uint8_t* p = pixels.pixels() + y * kTileSide * 4;
        uint8_t* out = reinterpret_cast<uint8_t*>(bitmap.get() +
                                                  (int64_t{row} * kTileSide + y + 1) * bitmap_stride +
                                                  int64_t{col} * kTileSide + 1);
        const unsigned char* weights = mask ? mask->row(row * kTileSide + y) + col * kTileSide : nullptr;
        for (int x = 0; x < w; ++x, p += 4, out += 4) {
            const int a = p[3], m = weights ? weights[x] : 255;
            const int moved = weights ? (m * a) >> 8 : a;
            out[0] = p[0];
            out[1] = p[1];
            out[2] = p[2];
            out[3] = static_cast<uint8_t>(moved);
            any |= static_cast<uint32_t>(moved);
            p[3] = static_cast<uint8_t>(weights ? ((255 - m) * a) >> 8 : 0);
        }
    }
    pixels.commit();
    if (any)
        tile_flags[2 * (col + static_cast<size_t>(row) * cols)] = 1;
    pic_->invalidate_layer_tile(layer, col, row);
}

void c_transform_src::put_back()
{
    if (!undo_record)
        return;
    TileMgr& mgr = *pic_->tile_mgr;
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < cols; ++col) {
            if (!undo_record->saved(col, row))
                continue;
            Tile* tile = layer->base_tile(col, row);
            mgr.free_tile_buffer(tile);
            move_tile_content(*undo_record->tiles->tile(col, row), *tile);
            undo_record->marks.set(col, row, 0);
            pic_->invalidate_layer_tile(layer, col, row);
        }
    pic_->flush_sheet();
}

void map_transform_point(int width, int height, const transform_params& p, double x, double y, double out[2])
{
    if (p.scale == 0) {
        out[0] = out[1] = 0;
        return;
    }
    const double a = (x - width * 0.5) / p.scale, b = (y - height * 0.5) / p.scale;
    out[0] = std::cos(p.angle) * a - std::sin(p.angle) * b + p.offset_x;
    out[1] = std::sin(p.angle) * a + std::cos(p.angle) * b + p.offset_y;
}

void c_transform_src::map_point(double x, double y, double out[2]) const
{
    map_transform_point(pic_->width, pic_->height, {offset_x, offset_y, scale, angle}, x, y, out);
}

bool c_transform_src::tile_visible(int col, int row) const
{
    const double corners[4][2] = {{0, 0}, {64, 0}, {64, 64}, {0, 64}};
    double lo[2] = {INFINITY, INFINITY}, hi[2] = {-INFINITY, -INFINITY};
    for (const auto& corner : corners) {
        double p[2];
        map_point(col * 64.0 + corner[0], row * 64.0 + corner[1], p);
        for (int k = 0; k < 2; ++k) {
            lo[k] = std::isnan(p[k]) ? NAN : std::min(lo[k], p[k]);
            hi[k] = std::isnan(p[k]) ? NAN : std::max(hi[k], p[k]);
        }
    }
    // Samples lie up to half a pixel beyond the mapped corners and the bilinear rule reads one
    // neighbour further: one pixel of margin keeps their tiles in view.
    const int x0 = to_int_or_min(lo[0] - 1), x1 = to_int_or_min(hi[0] + 1);
    const int y0 = to_int_or_min(lo[1] - 1), y1 = to_int_or_min(hi[1] + 1);
    const auto tile_of = [](int v) { return v < 0 ? -((-int64_t{v} + 63) / 64) : int64_t{v} / 64; };
    const int64_t c0 = std::max<int64_t>(0, tile_of(x0)), c1 = std::min<int64_t>(cols, tile_of(x1) + 1);
    const int64_t r0 = std::max<int64_t>(0, tile_of(y0)), r1 = std::min<int64_t>(rows, tile_of(y1) + 1);
    for (int64_t r = r0; r < r1; ++r)
        for (int64_t c = c0; c < c1; ++c)
            if (flagged(static_cast<int>(c), static_cast<int>(r)))
                return true;
    return false;
}

FloatObject* c_transform_src::build(double ox, double oy, double new_scale, double new_angle, FloatObject* object)
{
    if (!object) {
        object = new FloatObject(pic_);
        pic_->float_object = object;
    }
    object->clear_tiles();
    offset_x = ox;
    offset_y = oy;
    scale = new_scale;
    angle = new_angle;
    // Buffers come from the pools on this thread; the tiles are then rendered row by row, on the
    // view's workers where there are some: the preview is built between the view's updates.
    std::vector<int> filled_rows;
    for (int row = 0; row < rows; ++row) {
        bool any = false;
        for (int col = 0; col < cols; ++col)
            if (tile_visible(col, row)) {
                pic_->tile_mgr->alloc_tile_buffer(object->tiles->tile(col, row));
                any = true;
            }
        if (any)
            filled_rows.push_back(row);
    }
    c_task_mgr* workers = inline_render || filled_rows.size() < 2 ? nullptr : get_task_mgr("view_update2");
    if (!workers) {
        for (int row : filled_rows)
            render_row(*object, row);
        return object;
    }
    for (int row : filled_rows)
        workers->add_task(new transform_row_task(this, object, row));
    workers->run_all();
    return object;
}

void c_transform_src::render_row(FloatObject& object, int row) const
{
    for (int col = 0; col < cols; ++col) {
        Tile* tile = object.tiles->tile(col, row);
        if (tile->has_data())
            render_tile(*tile, col, row);
    }
}

void c_transform_src::render_tile(Tile& tile, int col, int row) const
{
    const double inverse = 1 / scale;
    double start[2];
    map_point(col * 64.0, row * 64.0, start);
    transform_walk walk{transform_fixed(start[0] + 0.5), transform_fixed(start[1] + 0.5),
                        transform_fixed(std::cos(angle) * inverse), transform_fixed(std::sin(angle) * inverse)};
    const int64_t du_row = transform_fixed(std::cos(angle + kHalfTurn / 2) * inverse);
    const int64_t dv_row = transform_fixed(std::sin(angle + kHalfTurn / 2) * inverse);
    const transform_source source{bitmap.get(), bitmap_stride, pic_->width, pic_->height};
    uint32_t out[kTileSide];
    for (int y = 0; y < kTileSide; ++y, walk.u += du_row, walk.v += dv_row) {
        prefetch_next_tile_row(source, walk);
        if (anti_alias)
            transform_row_bilinear(out, kTileSide, source, walk);
        else
            transform_row_nearest(out, kTileSide, source, walk);
        std::memcpy(tile.data + y * kTileSide * 4, out, sizeof out);
    }
    tile.revision += 1;
}

}  // namespace paint
