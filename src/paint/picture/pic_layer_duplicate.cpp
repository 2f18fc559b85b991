// Duplicating a layer or a folder with its content.
#include <memory>
#include <string>

#include "paint/blend/blend_kernels.h"
#include "paint/blend/tile_ops.h"
#include "paint/layer/layer.h"
#include "paint/layer/layer_image.h"
#include "paint/picture/pic.h"
#include "paint/picture/pic_layer_ops.h"
#include "paint/seams/app_services.h"
#include "paint/tiles/tile_mgr.h"
#include "paint/tiles/tiles.h"
#include "paint/undo/undo_records.h"

namespace paint {

namespace {

// The suffix of a copy's name: " copy", or " のコピー" in code page 932.
const char* copy_suffix()
{
    return english_ui ? " copy" : " \x82\xcc\x83R\x83s\x81[";
}

}  // namespace

// Returns the copy, which is then the current layer, or null when the layer is not in the list.
// That case is caught here because duplicate_layer_record throws on it.
Layer* PicLayerOps::duplicate_layer(Layer* layer)
{
    if (pic->index_of(layer) < 0)
        return nullptr;
    pic->commit_float();
    auto* record = static_cast<UndoDuplicateLayer*>(duplicate_layer_record(layer));
    // Read out before push_undo takes the record over. The cast above holds because
    // duplicate_layer_record builds exactly this record type.
    Layer* copy = record->copy;
    pic->push_undo(record);
    return copy;
}

void PicLayerOps::duplicate_folder(Layer* header, bool visible_only)
{
    if (pic->index_of(header) < 0 || !header->is_folder())
        return;
    pic->commit_float();
    // With visible_only and a hidden header nothing is copied, and push_undo gets null.
    pic->push_undo(duplicate_folder_record(header, visible_only));
}

// A new layer at the index with the source's name, properties and base pixels.
Layer* PicLayerOps::copy_layer(Layer* source, int index)
{
    Layer* copy = pic->new_layer_quiet(index);
    copy->copy_name_from(*source);
    copy->visible = source->visible;
    copy->protect_alpha = source->protect_alpha;
    copy->clipping = source->clipping;
    copy->blend_key = source->blend_key;
    copy->opacity = source->opacity;
    // The table depends on the opacity, which was assigned directly, so it has to be brought up to
    // date here.
    copy->update_opacity_table();
    try {
        // The copy is already in the layer list, so a failure while its tiles are filled must take
        // it out again before the exception goes on.
        copy_layer_tiles(copy, *copy->image->base, *source->image->base);
    } catch (...) {
        take_out_copy(copy);
        throw;
    }
    return copy;
}

void PicLayerOps::take_out_copy(Layer* copy)
{
    // Out of the list first, so that the list never holds a pointer to a deleted layer.
    pic->layers.layers.remove(copy);
    delete copy;
}

UndoData* PicLayerOps::duplicate_layer_record(Layer* source)
{
    const int index = pic->index_of(source);
    if (index < 0)
        throw "error";
    Layer* copy = copy_layer(source, index + 1);
    copy->name += copy_suffix();
    // Takes the current layer as it is now, before the copy becomes current below.
    auto record = std::make_unique<UndoDuplicateLayer>(copy, source, pic->current_layer());
    // The copy composites only once it is in the tree.
    pic->rebuild_tree();
    pic->listeners.notify(&PicListener::layer_added, copy);
    pic->set_current_layer(copy);
    return record.release();
}

UndoData* PicLayerOps::duplicate_folder_record(Layer* header, bool visible_only)
{
    const int top = pic->index_of(header);
    if (top < 0 || !header->is_folder())
        throw "error";
    const int end = pic->index_of(pic->find_folder_end(header));
    // Every copy goes in at this one index and pushes the earlier ones up, so walking down from
    // the header keeps the order. With the folder at 5 down to 2, the copies fill 6 to 9 with the
    // header at 9, and the sources keep their indices.
    const int at = top + 1;
    auto record = std::make_unique<UndoNewLayer2>(pic->current_layer());
    // A failure takes the copies made so far out again (the one that failed is gone already).
    struct Undone {
        PicLayerOps& ops;
        ptrvector<Layer>& copies;
        bool done = false;
        ~Undone()
        {
            // The guard is declared after the record and so destroyed before it, while the
            // record's list still exists.
            for (int i = 0; !done && i < copies.size(); ++i)
                ops.take_out_copy(copies[i]);
        }
    } undone{*this, record->layers};
    for (int i = top; i >= end; --i) {
        Layer* source = pic->layer_at(i);
        if (visible_only && source->is_folder() && !source->visible) {
            // Jumps to the hidden folder's end marker, and the loop's own step then leaves it: a
            // hidden folder from 6 down to 4 continues at 3.
            i = pic->index_of(pic->find_folder_end(source));
            continue;
        }
        // End markers are exempt, so that each copied header also gets its end.
        if (visible_only && !source->is_folder() && !source->is_end_marker() && !source->eff_visible)
            continue;
        Layer* copy = copy_layer(source, at);
        // copy_layer carries neither the section type nor pass_through over, so both are set here.
        copy->section_type = source->section_type;
        // A pass-through folder must stay one, or its copy would composite as a closed group.
        copy->pass_through = source->pass_through;
        // Only the first copy, the folder's header, gets the suffix.
        if (record->layers.empty())
            copy->name += copy_suffix();
        record->layers.push_back(copy);
    }
    undone.done = true;
    if (record->layers.empty())
        return nullptr;
    pic->drop_tree();
    pic->rebuild_tree();
    pic->listeners.notify(&PicListener::layer_added, pic->layer_at(at));
    return record.release();
}

void PicLayerOps::copy_layer_tiles(Layer* target, Tiles& target_grid, const Tiles& source_grid)
{
    const int cols = std::min(target_grid.cols(), source_grid.cols());
    const int rows = std::min(target_grid.rows(), source_grid.rows());
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < cols; ++col) {
            const Tile* from = source_grid.tile(col, row);
            if (from->has_data()) {
                Tile* to = target_grid.tile(col, row);
                pic->tile_mgr->alloc_tile_buffer(to);
                copy_tile_rgba(to, from);
            }
            // Marked even where the source tile is empty and no buffer was allocated.
            pic->mark_tile_changed(target, col, row);
        }
}

}  // namespace paint
