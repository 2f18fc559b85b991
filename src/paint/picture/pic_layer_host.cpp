/*
 * Hands a picture's size, tile managers, layer ids and layer list to callers through free
 * functions that take a Pic pointer. Each one forwards directly and checks nothing itself, so the
 * pointer must not be null.
 */
#include "paint/layer/layer_host.h"

#include "paint/picture/pic.h"
#include "paint/picture/pic_layer_ops.h"

namespace paint {

PicGrid pic_grid(const Pic* pic)
{
    return PicGrid{pic->width, pic->height, pic->cols, pic->rows};
}

TileMgr* pic_tile_mgr(const Pic* pic)
{
    return pic->tile_mgr;
}

ScTileMgr* pic_sc_tile_mgr(const Pic* pic)
{
    return pic->sc_tile_mgr;
}

int32_t pic_next_layer_id(Pic* pic)
{
    // Returns the value before the step: a counter at 7 gives 7 and moves on to 8.
    return pic->layer_id_counter++;
}

Layer* pic_current_layer(const Pic* pic)
{
    return pic->current_layer();
}

bool pic_is_inside(const Pic* pic, int x, int y)
{
    return pic->is_inside(x, y);
}

void pic_mark_tile_changed(Pic* pic, Layer* layer, int col, int row)
{
    pic->mark_tile_changed(layer, col, row);
}

int pic_layer_count(const Pic* pic)
{
    return pic->layer_count();
}

Layer* pic_layer_at(const Pic* pic, int index)
{
    return pic->layer_at(index);
}

int pic_index_of(const Pic* pic, const Layer* layer)
{
    return pic->index_of(layer);
}

void pic_move_layer(Pic* pic, Layer* layer, int index)
{
    pic_layer_ops(pic)->move_layer(layer, index);
}

}  // namespace paint
