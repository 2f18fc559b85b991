#include "paint/picture/pic_paint.h"

#include <algorithm>
#include <exception>

#include "paint/brush/brush.h"
#include "paint/brush/brush_mgr.h"
#include "paint/layer/layer.h"
#include "paint/layer/layer_image.h"
#include "paint/layer/layer_mask.h"
#include "paint/layer/layer_tiles_info.h"
#include "paint/picture/paper.h"
#include "paint/picture/pic.h"
#include "paint/picture/pic_tiles.h"
#include "paint/picture/pic_vector_strokes.h"
#include "paint/picture/selection_blocks.h"
#include "paint/picture/stroke_opacity.h"
#include "paint/seams/paint_kinds.h"
#include "paint/seams/paint_modes.h"
#include "paint/tiles/tile_mgr.h"
#include "paint/tiles/tile_views.h"
#include "paint/undo/undo_paint_data.h"
#include "paint/undo/undo_select_data.h"

namespace paint {

namespace {

// The brush parameter that holds the stroke opacity, 0-256 (256 = full).
constexpr int kStrokeOpacityParam = 48;
constexpr int kFullStrokeOpacity = 256;

int32_t brush_stroke_opacity()
{
    return static_cast<int32_t>(current_brush_param(kStrokeOpacityParam, kFullStrokeOpacity));
}

StrokeMix brush_stroke_mix()
{
    const c_brush* brush = current_brush();
    if (brush && brush->mix_kernel() == brush_px_multiply)
        return StrokeMix::multiply;
    if (brush && brush->mix_kernel() == brush_px_screen)
        return StrokeMix::screen;
    return StrokeMix::normal;
}

// The inclusive tile range of a pixel span (pos, length) on a side of `pixels` pixels in
// `tiles` tiles. The division truncates toward zero, so a span wholly before the picture
// still reaches tile 0.
void tile_span(int pos, int length, int pixels, int tiles, int& first, int& last)
{
    const int64_t end = int64_t(pos) + length;
    first = std::max(std::min(pos, pixels), 0) / 64;
    last = std::min<int64_t>(tiles - 1, (std::max<int64_t>(std::min<int64_t>(end, pixels), 0) - 1) / 64);
}

void clear_borders(c_paper& sheet, int col, int row)
{
    if (col == 0)
        sheet.clear_left_border(row * 64, 64);
    if (row == 0)
        sheet.clear_top_border(col * 64, 64);
}

// Loads a stale sheet block as the running operation paints into it: the layer mask's values
// while the operation edits the mask (a layer without one reads as a new mask would), nothing
// while a stroke is painted apart for its stroke opacity, else the layer's pixels. The border
// beside column 0 and row 0 is cleared as at every first load.
void load_block_as_painted(Pic& pic, int col, int row)
{
    const Layer* layer = pic.current_layer();
    c_paper& sheet = *pic.paper;
    if (pic.mask_edit_at_begin) {
        const LayerMask* mask = layer ? layer->mask : nullptr;
        sheet.load_mask_tile(mask ? mask->tiles->tile(col, row) : nullptr, col * 64, row * 64,
                             mask ? mask->default_value : LayerMask::kNewDefault);
    } else {
        sheet.load_tile(layer && !pic.stroke_opacity_on ? layer->base_tile(col, row) : nullptr, col * 64, row * 64);
    }
    clear_borders(sheet, col, row);
}

// Puts every tile the record saved back into its layer, dropping what the layer holds there
// now. Allocates nothing, so it cannot fail.
void put_back_saved_tiles(Pic& pic, UndoPaintData& record)
{
    Layer* layer = record.layer;
    if (!layer)
        return;
    Tiles& base = *layer->image->base;
    for (int row = 0; row < record.tiles->rows(); ++row)
        for (int col = 0; col < record.tiles->cols(); ++col) {
            const bool mask = record.mask_saved(col, row) && layer->mask;
            if (mask) {
                ScTile& tile = *layer->mask->tiles->tile(col, row);
                layer->mask->tiles->mgr()->free_tile_data(&tile);
                move_tile_content(*record.mask_tiles->tile(col, row), tile);
            }
            if (record.saved(col, row)) {
                Tile& tile = *base.tile(col, row);
                base.mgr()->free_tile_buffer(&tile);
                move_tile_content(*record.tiles->tile(col, row), tile);
            }
            if (mask || record.saved(col, row))
                pic.mark_tile_changed(layer, col, row);
        }
}

UndoSelectData* running_select_record(const Pic& pic)
{
    UndoData* record = pic.running_record.get();
    return record && record->kind == UNDO_SELECT ? static_cast<UndoSelectData*>(record) : nullptr;
}

// Writes every saved block back into the selection mask.
void put_back_saved_blocks(Pic& pic, const UndoSelectData& record)
{
    for (int row = 0; row < record.tiles->rows(); ++row)
        for (int col = 0; col < record.tiles->cols(); ++col)
            if (record.saved(col, row)) {
                copy_block_from_tile(*pic.paper->selection, col, row, record.tiles->tile(col, row));
                pic.tile_info(col, row).version += 1;
            }
    pic.has_selection = record.had_selection;
}

}  // namespace

void mark_swapped(Pic& pic, Layer* layer, int col, int row)
{
    pic.paper->tile_info(col, row).state = SHEET_TILE_STALE;
    c_pic_tile_info& entry = pic.tile_info(col, row);
    entry.change_count += 1;
    entry.dirty = TILE_DIRTY_VIEW;
    layer->mark_tile_changed(col, row, true);
}

void abandon_paint(Pic& pic)
{
    if (pic.paint_record)
        put_back_saved_tiles(pic, *pic.paint_record);
    if (const UndoSelectData* record = running_select_record(pic))
        put_back_saved_blocks(pic, *record);
    pic.paint_record = nullptr;
    pic.running_record.reset();
    pic.paint_kind = 0;
    pic.stroke_context = nullptr;
    pic.stroke_end_waits = false;
    pic.paper->set_all_tile_states(SHEET_TILE_STALE);
}

namespace {

// Lays the stroke just written into `tile` over the content it had before, at the brush's
// stroke opacity. Nothing without a stroke record or when the tile has no pixels.
void apply_stroke_opacity_to_tile(Pic& pic, Layer* layer, Tile* tile, int col, int row)
{
    if (!pic.paint_record || !tile->has_data())
        return;
    pic.stroke_opacity = brush_stroke_opacity();
    Tile* before = pic.paint_record->tiles->tile(col, row);
    if (!before->has_data()) {
        // A tile without content reads as its kind: take the layer tile's.
        before->kind = tile->kind;
        before->r = tile->r;
        before->g = tile->g;
        before->b = tile->b;
    }
    const c_tile_rgba_read old(before);
    c_tile_rgba_view view(tile);
    apply_stroke_opacity(view.pixels(), old.empty() ? nullptr : old.pixels(), Tile::kPixels,
                         pic.stroke_opacity, brush_stroke_mix(), layer->protect_alpha != 0);
}

// A flush within a share looks at the thread's processor time after each group of this many
// tiles written back (some tens of microseconds each, so the clock's reads are a small part of
// it), and after each tile whose layer tile took a buffer the system had to give: that memory is
// touched for the first time, and on a machine whose page faults are dear it costs milliseconds,
// so a group of such tiles would overrun the share by several.
constexpr size_t kEditsPerShareCheck = 4;

// Tile buffers the pools of the current layer's tiles (or of its mask's) have ever taken from
// the system.
int64_t buffers_taken(const Pic& pic)
{
    const Layer* layer = pic.current_layer();
    if (!layer)
        return 0;
    if (pic.mask_edit_at_begin)
        return layer->mask ? layer->mask->tiles->mgr()->alloc_count() : 0;
    return layer->image->base->mgr()->alloc_count();
}

// Writes one modified sheet tile back into the current layer (or its mask).
void flush_tile(Pic& pic, int col, int row)
{
    Layer* layer = pic.current_layer();
    c_paper& sheet = *pic.paper;
    const int x = col * 64, y = row * 64;
    if (layer && pic.mask_edit_at_begin) {
        if (!layer->mask)
            layer->mask = new LayerMask(layer);
        layer->mask->tiles->alloc_tile(col, row, 0);
        sheet.store_mask_tile(layer->mask->tiles->tile(col, row), x, y);
    } else if (layer) {
        Tiles& base = *layer->image->base;
        // The sheet's plain write covers every pixel of the tile.
        const bool whole = pic.stroke_opacity_on || !layer->protect_alpha;
        if (whole)
            base.alloc_tile_to_overwrite(col, row);
        else
            base.alloc_tile(col, row);
        Tile* tile = base.tile(col, row);
        if (whole) {
            sheet.store_tile(tile, x, y);
            if (pic.stroke_opacity_on)
                apply_stroke_opacity_to_tile(pic, layer, tile, col, row);
        } else {
            const Tile* before = pic.paint_record ? pic.paint_record->tiles->tile(col, row) : nullptr;
            sheet.store_tile_keep_alpha(tile, x, y, before);
        }
    }
    sheet.tile_info(col, row).state = SHEET_TILE_WRITTEN;
    c_pic_tile_info& entry = pic.tile_info(col, row);
    entry.change_count += 1;
    if ((entry.dirty & TILE_DIRTY_SHEET) == 0)
        pic.tiles_info->sheet_writes.push_back({col, row});
    entry.dirty = TILE_DIRTY_VIEW | TILE_DIRTY_SHEET;
    if (layer)
        layer->mark_tile_changed(col, row, true);
}

// Loads the channel layer's alpha into the sheet's channel plane unless it is there already.
void load_channel_alpha(Pic& pic, int col, int row)
{
    Layer* channel = pic.current_channel_layer();
    // Without a sheet bitmap (the picture is not the current one) there is nowhere to load.
    if (!channel || !pic.paper->bitmap)
        return;
    c_pic_tile_info& entry = pic.tile_info(col, row);
    const int32_t revision = channel->tiles_info->item(col, row).revision;
    if (entry.channel_layer == channel && entry.channel_revision == revision)
        return;
    pic.paper->load_channel_tile(channel->base_tile(col, row), col * 64, row * 64);
    entry.channel_layer = channel;
    entry.channel_revision = revision;
}

}  // namespace

void Pic::save_selection_tile(int col, int row)
{
    UndoSelectData* record = running_select_record(*this);
    if (record && !record->saved(col, row)) {
        ScTile* tile = record->tiles->tile(col, row);
        record->tiles->mgr()->alloc_tile_data(tile);
        copy_block_to_tile(*paper->selection, col, row, tile);
        record->marks.set(col, row, 1);
    }
    tile_info(col, row).version += 1;
}

UndoData* apply_select_record(Pic& pic, UndoData& data)
{
    const auto& record = static_cast<const UndoSelectData&>(data);
    const int cols = record.tiles->cols(), rows = record.tiles->rows();
    auto inverse = std::make_unique<UndoSelectData>(pic.sc_tile_mgr, cols, rows, pic.has_selection);
    // Every buffer first, so that a failed allocation leaves the selection as it was.
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < cols; ++col)
            if (record.saved(col, row))
                inverse->tiles->mgr()->alloc_tile_data(inverse->tiles->tile(col, row));
    c_bitmap_shift<unsigned char>& mask = *pic.paper->selection;
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < cols; ++col) {
            if (!record.saved(col, row))
                continue;
            inverse->marks.set(col, row, 1);
            copy_block_to_tile(mask, col, row, inverse->tiles->tile(col, row));
            copy_block_from_tile(mask, col, row, record.tiles->tile(col, row));
            pic.tile_info(col, row).change_count += 1;
        }
    pic.has_selection = record.had_selection;
    pic.flush_sheet();
    return inverse.release();
}

UndoData* apply_paint_record(Pic& pic, UndoData& record)
{
    UndoData* inverse = pic.undo_paint_record(static_cast<UndoPaintData&>(record));
    pic.flush_sheet();
    pic.paper->give_back_later();
    return inverse;
}

void Pic::begin_paint(void* context, int32_t kind)
{
    finish_ended_stroke();
    // A second bracket would drop the running record and the tiles it holds.
    if (running_record)
        throw "error";
    if (mask_edit_at_begin != layer_mask_edit_mode) {
        mask_edit_at_begin = layer_mask_edit_mode;
        paper->set_all_tile_states(SHEET_TILE_STALE);
    }
    commit_float();
    stroke_count += 1;
    stroke_opacity_on = kind == PAINT_BRUSH && brush_stroke_opacity() < kFullStrokeOpacity;
    if (is_transparent_color())
        stroke_opacity_on = 0;
    else if (stroke_opacity_on)
        paper->set_all_tile_states(SHEET_TILE_STALE);
    if (is_layer_paint_kind(kind)) {
        auto record = std::make_unique<UndoPaintData>(current_layer(), tile_mgr, cols, rows);
        paint_record = record.get();
        running_record = std::move(record);
    } else if (is_select_paint_kind(kind)) {
        running_record = std::make_unique<UndoSelectData>(sc_tile_mgr, cols, rows, has_selection);
    } else {
        throw "error";
    }
    paint_kind = kind;
    stroke_context = context;
    clear_redo();
}

void Pic::begin_paint_plain(void* context, int32_t kind)
{
    finish_ended_stroke();
    commit_float();
    stroke_count += 1;
    stroke_context = context;
    paint_kind = kind;
}

void Pic::end_paint()
{
    stroke_end_waits = false;
    const bool layer_kind = is_layer_paint_kind(paint_kind);
    if (!layer_kind && !is_select_paint_kind(paint_kind))
        throw "error";
    flush_sheet();
    // The layer holds the whole stroke now: a failure to re-composite still closes the
    // operation and keeps the record.
    std::exception_ptr failure;
    try {
        recomposite_all();
    } catch (...) {
        failure = std::current_exception();
    }
    paint_kind = 0;
    stroke_context = nullptr;
    paint_record = nullptr;
    if (layer_kind && stroke_opacity_on)
        paper->set_all_tile_states(SHEET_TILE_STALE);
    push_undo(running_record.release());
    // What has not been painted for a while, or lies beyond the budget, gives its memory back
    // in the idle work.
    paper->give_back_later();
    if (failure)
        std::rethrow_exception(failure);
}

void Pic::end_paint_if_painting()
{
    finish_ended_stroke();
    commit_float();
    if (painting())
        end_paint();
}

tile_range Pic::tiles_of_rect(int x, int y, int w, int h) const
{
    tile_range range;
    tile_span(x, w, width, cols, range.col0, range.col1);
    tile_span(y, h, height, rows, range.row0, range.row1);
    return range;
}

void Pic::touch_rect(int x, int y, int w, int h)
{
    const tile_range range = tiles_of_rect(x, y, w, h);
    abandon_on_failure(*this, [&] {
        for (int row = range.row0; row <= range.row1; ++row)
            for (int col = range.col0; col <= range.col1; ++col) {
                load_channel_alpha(*this, col, row);
                if (is_layer_paint_kind(paint_kind))
                    begin_tile_edit(col, row);
                else if (is_select_paint_kind(paint_kind))
                    save_selection_tile(col, row);
            }
    });
}

void Pic::load_sheet_rect(int x, int y, int w, int h)
{
    const tile_range range = tiles_of_rect(x, y, w, h);
    for (int row = range.row0; row <= range.row1; ++row)
        for (int col = range.col0; col <= range.col1; ++col) {
            load_channel_alpha(*this, col, row);
            load_sheet_tile(col, row);
            // A tile the running stroke modified keeps its state, or it would never be
            // written back.
            c_paper_tile_info& info = paper->tile_info(col, row);
            if (!layer_mask_edit_mode && info.state != SHEET_TILE_MODIFIED)
                info.state = SHEET_TILE_WRITTEN;
        }
}

void Pic::load_sheet_for_reading(int x, int y, int w, int h)
{
    const tile_range range = tiles_of_rect(x, y, w, h);
    for (int row = range.row0; row <= range.row1; ++row)
        for (int col = range.col0; col <= range.col1; ++col)
            load_sheet_block_for_reading(col, row);
}

void Pic::load_sheet_block_for_reading(int col, int row)
{
    if (!paper->bitmap || static_cast<unsigned>(col) >= static_cast<unsigned>(cols) ||
        static_cast<unsigned>(row) >= static_cast<unsigned>(rows))
        return;
    paper->bring_back(col, row);
    c_paper_tile_info& info = paper->tile_info(col, row);
    // A block the operation opened holds its paint, and its channel plane the stroke's stamps.
    if (info.state == SHEET_TILE_MODIFIED || (info.state == SHEET_TILE_WRITTEN && info.tag == stroke_count))
        return;
    load_channel_alpha(*this, col, row);
    // Editing the mask of no layer loads nothing, as begin_mask_tile_edit does.
    if (info.state != SHEET_TILE_STALE || (mask_edit_at_begin && !current_layer()))
        return;
    load_block_as_painted(*this, col, row);
    info.state = SHEET_TILE_WRITTEN;
}

void Pic::load_sheet_tile(int col, int row)
{
    // A block read as it is needs its cells back as much as one loaded (nothing outside).
    paper->bring_back(col, row);
    if (static_cast<unsigned>(col) >= static_cast<unsigned>(cols) ||
        static_cast<unsigned>(row) >= static_cast<unsigned>(rows) ||
        paper->tile_info(col, row).state != SHEET_TILE_STALE)
        return;
    Layer* layer = current_layer();
    paper->load_tile(layer ? layer->base_tile(col, row) : nullptr, col * 64, row * 64);
}

void Pic::begin_tile_edit(int col, int row)
{
    if (mask_edit_at_begin) {
        begin_mask_tile_edit(col, row);
        return;
    }
    Layer* layer = current_layer();
    Tile* tile = layer ? layer->base_tile(col, row) : nullptr;
    paper->bring_back(col, row);
    c_paper_tile_info& info = paper->tile_info(col, row);
    if (info.state == SHEET_TILE_STALE)
        load_block_as_painted(*this, col, row);
    paper->set_tile_tag(col, row, stroke_count);
    if (info.state == SHEET_TILE_MODIFIED)
        return;
    if (paint_record && tile && !paint_record->saved(col, row))
        paint_record->save_tile(*tile, col, row);
    info.state = SHEET_TILE_MODIFIED;
    tiles_info->sheet_edits.push_back({col, row});
}

void Pic::begin_mask_tile_edit(int col, int row)
{
    Layer* layer = current_layer();
    if (!layer)
        return;
    if (!layer->mask)
        layer->mask = new LayerMask(layer);
    ScTile* tile = layer->mask->tiles->tile(col, row);
    paper->bring_back(col, row);
    c_paper_tile_info& info = paper->tile_info(col, row);
    if (info.state == SHEET_TILE_STALE)
        load_block_as_painted(*this, col, row);
    if (info.state == SHEET_TILE_MODIFIED)
        return;
    if (paint_record) {
        paint_record->ensure_mask_grids(sc_tile_mgr);
        if (!paint_record->mask_saved(col, row))
            paint_record->save_mask_tile(*tile, col, row);
    }
    info.state = SHEET_TILE_MODIFIED;
    tiles_info->sheet_edits.push_back({col, row});
}

void Pic::flush_sheet()
{
    abandon_on_failure(*this, [this] {
        for (int row = 0; row < rows; ++row)
            for (int col = 0; col < cols; ++col)
                if (paper->tile_info(col, row).state == SHEET_TILE_MODIFIED)
                    flush_tile(*this, col, row);
    });
    tiles_info->sheet_edits.clear();
}

void Pic::flush_sheet_edits(const cpu_share& share)
{
    std::vector<tile_pos>& edits = tiles_info->sheet_edits;
    size_t done = 0;
    abandon_on_failure(*this, [&] {
        size_t unchecked = 0;
        while (done < edits.size()) {
            const tile_pos t = edits[done++];
            if (t.col >= cols || t.row >= rows || paper->tile_info(t.col, t.row).state != SHEET_TILE_MODIFIED)
                continue;
            const int64_t taken = buffers_taken(*this);
            flush_tile(*this, t.col, t.row);
            if (share.whole() || (++unchecked < kEditsPerShareCheck && buffers_taken(*this) == taken))
                continue;
            unchecked = 0;
            if (share.spent())
                return;
        }
    });
    edits.erase(edits.begin(), edits.begin() + static_cast<std::ptrdiff_t>(done));
}

be_bitmap* Pic::sheet_bitmap() const
{
    return paper->bitmap;
}

bool Pic::sheet_holds_layer() const
{
    return !mask_edit_at_begin && !(paint_kind && stroke_opacity_on);
}

UndoData* Pic::undo_paint_record(UndoPaintData& record)
{
    if (record.stroke)
        return undo_vector_paint_record(*this, record);
    Layer* layer = record.layer;
    auto inverse = std::make_unique<UndoPaintData>(layer, tile_mgr, record.tiles->cols(), record.tiles->rows());
    if (!layer)
        return inverse.release();   // a stroke without a layer saved nothing
    // Everything that can fail comes first: the swaps below only move pointers.
    if (record.has_mask_grids()) {
        inverse->ensure_mask_grids(sc_tile_mgr);
        if (!layer->mask)
            layer->mask = new LayerMask(layer);
    }
    Tiles& base = *layer->image->base;
    for (int row = 0; row < record.tiles->rows(); ++row)
        for (int col = 0; col < record.tiles->cols(); ++col) {
            if (record.mask_saved(col, row)) {
                ScTile& tile = *layer->mask->tiles->tile(col, row);
                inverse->save_mask_tile(tile, col, row);
                move_tile_content(*record.mask_tiles->tile(col, row), tile);
                mark_swapped(*this, layer, col, row);
            }
            if (record.saved(col, row)) {
                Tile& tile = *base.tile(col, row);
                inverse->save_tile(tile, col, row);
                move_tile_content(*record.tiles->tile(col, row), tile);
                mark_swapped(*this, layer, col, row);
            }
        }
    return inverse.release();
}

}  // namespace paint
