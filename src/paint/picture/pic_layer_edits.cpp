#include "paint/picture/pic_layer_edits.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "paint/layer/layer.h"
#include "paint/picture/layer_bitmap.h"
#include "paint/picture/pic.h"
#include "paint/seams/app_picture_services.h"
#include "paint/seams/canvas_view_services.h"
#include "paint/seams/paint_kinds.h"
#include "paint/tiles/tile_mgr.h"
#include "paint/tiles/tile_views.h"
#include "paint/tiles/tiles.h"
#include "paint/undo/undo_paint_data.h"

namespace paint {

namespace {

// Alpha of the line a pixel gives: its darkness weighed by its alpha.
uint8_t line_alpha(const uint8_t* bgra)
{
    const int luma = (bgra[2] * 77 + bgra[1] * 150 + bgra[0] * 29) >> 8;
    return uint8_t((255 - luma) * bgra[3] / 255);
}

// The layer tile's pixels as lines, into `out` (which takes the tile's kind and colour).
void write_lines(TileMgr& mgr, const Tile& tile, Tile& out)
{
    out.kind = tile.kind;
    out.r = tile.r;
    out.g = tile.g;
    out.b = tile.b;
    mgr.alloc_tile_buffer(&out);
    const c_tile_rgba_read in(&tile);
    c_tile_rgba_view view(&out);
    for (int i = 0; i < Tile::kPixels; ++i) {
        uint8_t* p = view.pixels() + 4 * i;
        p[3] = line_alpha(in.pixels() + 4 * i);
        p[0] = p[1] = p[2] = 0;
    }
}

// Copies pixel from(k) to to(k) along every row while both lie inside the picture.
void mirror_rows(const c_layer_bitmap& bitmap, int axis, MirrorSide side)
{
    for (int y = 0; y < bitmap.height; ++y)
        for (int k = 0; axis - 1 - k >= 0 && axis + k <= bitmap.width - 1; ++k) {
            const int left = axis - 1 - k, right = axis + k;
            const bool onto_right = side == MirrorSide::left_onto_right;
            std::memcpy(bitmap.pixel(onto_right ? right : left, y), bitmap.pixel(onto_right ? left : right, y), 4);
        }
}

void mirror_across_view_axis(Pic& pic, MirrorSide side)
{
    double point[2];
    current_mirror_axis_point(point);
    // The integer part; an axis outside the picture mirrors nothing, wherever it lies.
    const double x = std::clamp(point[0], 0.0, double(pic.width));
    mirror_half(pic, int(x), side);
}

}  // namespace

void Pic::clear_layer(Layer* layer)
{
    if (running_record || index_of(layer) < 0)
        return;
    // A float left out would drop into the cleared layer when undone.
    commit_float();
    push_undo(clear_layer_record(*this, layer));
    flush_sheet();
}

UndoData* clear_layer_record(Pic& pic, Layer* layer)
{
    auto record = std::make_unique<UndoPaintData>(layer, pic.tile_mgr, pic.cols, pic.rows);
    pic.invalidate_layer(layer);
    for (int row = 0; row < pic.rows; ++row)
        for (int col = 0; col < pic.cols; ++col) {
            Tile* tile = layer->base_tile(col, row);
            if (!tile->has_data())
                continue;
            record->save_tile(*tile, col, row);
            pic.mark_tile_changed(layer, col, row);
        }
    return record.release();
}

void extract_line(Pic& pic, Layer* layer)
{
    if (pic.index_of(layer) < 0)
        return;
    pic.begin_paint(get_current_canvas_view(), PAINT_LAYER_PIXELS);
    // The record belongs to the layer edited, which need not be the current one.
    UndoPaintData& record = *pic.paint_record;
    record.layer = layer;
    try {
        for (int row = 0; row < pic.rows; ++row)
            for (int col = 0; col < pic.cols; ++col) {
                Tile* tile = layer->base_tile(col, row);
                if (!tile->has_data())
                    continue;
                Tile& saved = *record.tiles->tile(col, row);
                write_lines(*pic.tile_mgr, *tile, saved);
                swap_tile_content(saved, *tile);
                record.marks.set(col, row, 1);
                pic.mark_tile_changed(layer, col, row);
            }
    } catch (...) {
        pic.end_paint();
        throw;
    }
    pic.end_paint();
}

void mirror_half(Pic& pic, int axis, MirrorSide side)
{
    pic.commit_float();
    Layer* layer = pic.current_layer();
    if (!layer || layer->vector_flags[0] || layer->vector_flags[1] || layer->is_folder())
        return;
    c_layer_bitmap bitmap(pic.width, pic.height);
    for (int row = 0; row < pic.rows; ++row)
        for (int col = 0; col < pic.cols; ++col)
            bitmap.load_tile(col, row, layer->base_tile(col, row));
    mirror_rows(bitmap, axis, side);
    pic.push_undo(bitmap.write_back(pic, layer).release());
}

void mirror_left_half(Pic& pic)
{
    mirror_across_view_axis(pic, MirrorSide::left_onto_right);
}

void mirror_right_half(Pic& pic)
{
    mirror_across_view_axis(pic, MirrorSide::right_onto_left);
}

}  // namespace paint
