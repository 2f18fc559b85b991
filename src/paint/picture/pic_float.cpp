// The floating selection: lifting the selected pixels of a layer (or of every layer of a folder)
// into a floating object, moving it and dropping it, with the records that undo and redo the
// move; copying, cutting and erasing the selection; dropping a pasted object.
#include <array>
#include <cstring>
#include <memory>

#include "paint/bitmap/bitmap.h"
#include "paint/blend/tile_ops.h"
#include "paint/layer/image_object.h"
#include "paint/layer/layer.h"
#include "paint/picture/paper.h"
#include "paint/picture/pic.h"
#include "paint/picture/pic_paint.h"
#include "paint/tiles/scratch_tile.h"
#include "paint/tiles/tile_mgr.h"
#include "paint/tiles/tile_views.h"
#include "paint/tiles/tiles.h"
#include "paint/undo/undo_records.h"

namespace paint {

namespace {

// Keeps a copy of the layer tile in the record, flagged saved.
void save_copy(TileMgr& mgr, UndoPaintData& record, const Tile& tile, int col, int row)
{
    duplicate_tile(mgr, tile, *record.tiles->tile(col, row));
    record.marks.set(col, row, 1);
}

// Splits the layer tile by the selection weight s of each pixel: the object's tile (of the
// layer tile's kind) takes the colour with alpha x s / 255, the layer keeps
// (255 - s) x alpha / 255.
void split_tile(TileMgr& mgr, const c_bitmap_shift<unsigned char>& mask, Tile& layer_tile, Tile& object_tile,
                int col, int row)
{
    object_tile.kind = layer_tile.kind;
    object_tile.r = layer_tile.r;
    object_tile.g = layer_tile.g;
    object_tile.b = layer_tile.b;
    mgr.alloc_tile_buffer(&object_tile);
    c_tile_rgba_view from(&layer_tile);
    c_tile_rgba_view to(&object_tile);
    for (int y = 0; y < kTileSide; ++y) {
        const unsigned char* weights = mask.row(row * kTileSide + y) + col * kTileSide;
        uint8_t* src = from.pixels() + y * kTileSide * 4;
        uint8_t* dst = to.pixels() + y * kTileSide * 4;
        for (int x = 0; x < kTileSide; ++x, src += 4, dst += 4) {
            const int s = weights[x], alpha = src[3];
            dst[0] = src[0];
            dst[1] = src[1];
            dst[2] = src[2];
            dst[3] = static_cast<uint8_t>(alpha * s / 255);
            src[3] = static_cast<uint8_t>((255 - s) * alpha / 255);
        }
    }
}

// Fills the object from the layer: with a selection the selected part of every covered tile
// with data, without one every tile's whole content. The record, when given, keeps a copy of
// every tile changed.
void lift_into(Pic& pic, Layer& layer, FloatObject& object, UndoPaintData* record)
{
    const bool selected = pic.has_selection != 0;
    for (int row = 0; row < pic.rows; ++row)
        for (int col = 0; col < pic.cols; ++col) {
            Tile& tile = *layer.base_tile(col, row);
            if (!tile.has_data() || (selected && !pic.paper->tile_has_selection(col, row)))
                continue;
            if (record)
                save_copy(*pic.tile_mgr, *record, tile, col, row);
            Tile& lifted = *object.tiles->tile(col, row);
            if (selected)
                split_tile(*pic.tile_mgr, *pic.selection_mask(), tile, lifted, col, row);
            else
                move_tile_content(tile, lifted);
        }
}

// Gives the layer tile the record's saved content again (a copy; the record keeps its own).
void restore_saved(TileMgr& mgr, const UndoPaintData& record, Tile& tile, int col, int row)
{
    mgr.free_tile_buffer(&tile);
    duplicate_tile(mgr, *record.tiles->tile(col, row), tile);
}

// Drops the object into the layer. Where the object reaches a tile, the tile takes the object
// composed over it, and the record (when given) keeps the tile's earlier content unless it has
// it already. A lift record's object that lies where it was lifted gives back the saved tiles
// instead, so that nothing the split rounded off is lost.
void drop_object(Pic& pic, const FloatObject& object, Layer& layer, UndoPaintData* record, bool lifted)
{
    const bool unmoved = lifted && record && object.x == 0 && object.y == 0;
    TileMgr& mgr = *pic.tile_mgr;
    for (int row = 0; row < pic.rows; ++row)
        for (int col = 0; col < pic.cols; ++col) {
            Tile& tile = *layer.base_tile(col, row);
            if (unmoved) {
                if (record->saved(col, row))
                    restore_saved(mgr, *record, tile, col, row);
                continue;
            }
            scratch_tile scratch(&mgr);
            if (compose_image_object(&mgr, scratch.get(), &tile, col, row, &object) != scratch.get())
                continue;
            if (record && !record->saved(col, row))
                record->save_tile(tile, col, row);
            else
                mgr.free_tile_buffer(&tile);
            move_tile_content(*scratch.get(), tile);
        }
}

// The object's tiles taken off: invalidates its layer, deletes it, flushes the sheet.
template <class Object>
void discard_object(Pic& pic, Object*& object)
{
    pic.invalidate_layer(object->target);
    delete object;
    object = nullptr;
    pic.flush_sheet();
}

// Swaps the saved tiles of a lift record with the layer's, drops a floating object that is
// still out, and returns the record that redoes the move.
template <class Redo>
UndoData* undo_lift(Pic& pic, UndoPaintData& record, int32_t dx, int32_t dy)
{
    auto redo = std::make_unique<Redo>(record.layer, dx, dy);
    Layer* layer = record.layer;
    for (int row = 0; layer && row < record.tiles->rows(); ++row)
        for (int col = 0; col < record.tiles->cols(); ++col) {
            if (!record.saved(col, row))
                continue;
            swap_tile_content(*record.tiles->tile(col, row), *layer->base_tile(col, row));
            mark_swapped(pic, layer, col, row);
        }
    if (pic.float_object)
        discard_object(pic, pic.float_object);
    if (pic.last_lift == &record)
        pic.last_lift = nullptr;
    pic.flush_sheet();
    return redo.release();
}

Layer* required_current_layer(const Pic& pic)
{
    Layer* layer = pic.current_layer();
    if (!layer)
        throw "error";
    return layer;
}

}  // namespace

void Pic::begin_move_selection()
{
    Layer* layer = current_layer();
    if (!layer)
        return;
    // A second lift would lose the object still out.
    commit_float();
    if (layer->is_folder()) {
        lift_selection_quiet();
        return;
    }
    push_undo(lift_selection_record());
}

UndoMoveSelect* Pic::lift_selection_record()
{
    Layer* layer = required_current_layer(*this);
    auto record = std::make_unique<UndoMoveSelect>(layer, tile_mgr, cols, rows);
    auto object = std::make_unique<FloatObject>(this);
    object->target = layer;
    lift_into(*this, *layer, *object, record.get());
    float_object = object.release();
    invalidate_layer(layer);
    // The record receives tiles until the object is dropped: it must not be spilled before.
    record->open = true;
    last_lift = record.get();
    return record.release();
}

void Pic::lift_selection_quiet()
{
    Layer* layer = required_current_layer(*this);
    auto object = std::make_unique<FloatObject>(this);
    object->target = layer;
    lift_into(*this, *layer, *object, nullptr);
    float_object = object.release();
    last_lift = nullptr;
    invalidate_layer(layer);
}

void Pic::move_float(int x, int y)
{
    if (!float_object || (float_object->x == x && float_object->y == y))
        return;
    invalidate_layer(float_object->target);
    float_object->x = x;
    float_object->y = y;
    invalidate_layer(float_object->target);
    flush_sheet();
    if (last_lift) {
        last_lift->dx = x;
        last_lift->dy = y;
    }
}

void Pic::commit_float()
{
    if (!float_object)
        return;
    Layer* target = float_object->target;
    if (target->is_folder()) {
        // Every layer inside moves; an end marker holds no pixels and makes no record.
        auto set = std::make_unique<UndoSet>();
        for (int i = 0; i < layer_count(); ++i) {
            Layer* layer = layer_at(i);
            if (layer_is_inside(target, layer) && !layer->is_end_marker())
                set->add(lift_layer_into_float(layer, float_object->x, float_object->y));
        }
        discard_object(*this, float_object);
        push_undo(set.release());
    } else {
        // Without a lift record (its record left the undo stack while the object was out) a
        // running stroke's record takes the old tiles, or nothing does.
        UndoPaintData* record = last_lift ? last_lift : paint_record;
        drop_object(*this, *float_object, *target, record, last_lift != nullptr);
        discard_object(*this, float_object);
    }
    if (last_lift)
        last_lift->open = false;
    last_lift = nullptr;
    flush_sheet();
}

void Pic::commit_float_pending()
{
    if (!pending_record || !float_object)
        throw "error";
    UndoPaintData* record = pending_record;
    pending_record = nullptr;
    drop_object(*this, *float_object, *float_object->target, record, false);
    discard_object(*this, float_object);
    flush_sheet();
}

c_undo_move_select2* Pic::lift_layer_into_float(Layer* layer, int x, int y)
{
    if (!layer)
        throw "error";
    invalidate_layer(layer);
    auto record = std::make_unique<c_undo_move_select2>(layer, tile_mgr, cols, rows);
    FloatObject object(this);
    object.target = layer;
    lift_into(*this, *layer, object, record.get());
    object.x = record->dx = x;
    object.y = record->dy = y;
    drop_object(*this, object, *layer, record.get(), true);
    flush_sheet();
    invalidate_layer(layer);
    return record.release();
}

UndoData* Pic::undo_move_select_record(UndoMoveSelect& record)
{
    return undo_lift<RedoMoveSelect>(*this, record, record.dx, record.dy);
}

UndoData* Pic::undo_move_select2_record(c_undo_move_select2& record)
{
    return undo_lift<RedoMoveSelect2>(*this, record, record.dx, record.dy);
}

UndoData* Pic::replay_move_record(Layer* layer, int x, int y)
{
    if (layer != current_layer())
        set_current_layer(layer);
    std::unique_ptr<UndoMoveSelect> record(lift_selection_record());
    move_float(x, y);
    commit_float();
    return record.release();
}

UndoData* Pic::float_from_move_record(Layer* layer, int x, int y)
{
    return lift_layer_into_float(layer, x, y);
}

void Pic::begin_transform()
{
    if (!has_selection || selection_left() < 0)
        return;
    const auto down = [](int v) { return v & ~63; };
    transform_object = std::make_unique<c_trans_object>(current_layer(), selection_mask(), down(selection_left()),
                                                        down(selection_top()), down(selection_right()),
                                                        down(selection_bottom()));
}

namespace {

bool row_fully_selected(const unsigned char* weights)
{
    static const std::array<unsigned char, kTileSide> all = [] {
        std::array<unsigned char, kTileSide> row;
        row.fill(255);
        return row;
    }();
    return std::memcmp(weights, all.data(), kTileSide) == 0;
}

}  // namespace

ClipObject* Pic::copy_selection()
{
    Layer* layer = required_current_layer(*this);
    if (!has_selection)
        return nullptr;
    auto object = std::make_unique<ClipObject>(this);
    object->target = layer;
    const c_bitmap_shift<unsigned char>& mask = *selection_mask();
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < cols; ++col) {
            const Tile* tile = layer->base_tile(col, row);
            if (!tile->has_data() || !paper->tile_has_selection(col, row))
                continue;
            Tile& copy = *object->tiles->tile(col, row);
            tile_mgr->alloc_tile_buffer(&copy);
            const c_tile_rgba_read from(tile);
            c_tile_rgba_view to(&copy);
            for (int y = 0; y < kTileSide; ++y) {
                const unsigned char* weights = mask.row(row * kTileSide + y) + col * kTileSide;
                const uint8_t* src = from.pixels() + y * kTileSide * 4;
                uint8_t* dst = to.pixels() + y * kTileSide * 4;
                // A fully selected row keeps every byte: (a x 255 x 257 + 255) >> 16 is a.
                if (row_fully_selected(weights)) {
                    std::memcpy(dst, src, kTileSide * 4);
                    continue;
                }
                for (int x = 0; x < kTileSide; ++x) {
                    dst[x * 4] = src[x * 4];
                    dst[x * 4 + 1] = src[x * 4 + 1];
                    dst[x * 4 + 2] = src[x * 4 + 2];
                    dst[x * 4 + 3] = static_cast<uint8_t>((src[x * 4 + 3] * weights[x] * 257 + 255) >> 16);
                }
            }
        }
    return object.release();
}

ClipObject* Pic::cut_selection()
{
    std::unique_ptr<ClipObject> object(copy_selection());
    erase_selection();
    return object.release();
}

void Pic::erase_selection()
{
    Layer* layer = required_current_layer(*this);
    auto record = std::make_unique<UndoPaintData>(layer, tile_mgr, cols, rows);
    const c_bitmap_shift<unsigned char>& mask = *selection_mask();
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < cols; ++col) {
            Tile& tile = *layer->base_tile(col, row);
            if (!tile.has_data() || !paper->tile_has_selection(col, row))
                continue;
            save_copy(*tile_mgr, *record, tile, col, row);
            mark_tile_changed(layer, col, row);
            c_tile_rgba_view view(&tile);
            for (int y = 0; y < kTileSide; ++y) {
                const unsigned char* weights = mask.row(row * kTileSide + y) + col * kTileSide;
                uint8_t* pixel = view.pixels() + y * kTileSide * 4;
                for (int x = 0; x < kTileSide; ++x)
                    pixel[x * 4 + 3] = static_cast<uint8_t>((255 - weights[x]) * pixel[x * 4 + 3] / 255);
            }
        }
    push_undo(record.release());
}

void Pic::commit_clip()
{
    if (!clip_object)
        return;
    if (!paint_record)
        throw "error";
    drop_object(*this, *clip_object, *clip_object->target, paint_record, false);
    discard_object(*this, clip_object);
    flush_sheet();
}

}  // namespace paint
