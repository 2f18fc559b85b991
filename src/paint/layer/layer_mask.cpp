#include "paint/layer_mask.h"

#include "paint/dib.h"
#include "paint/layer.h"
#include "paint/pic.h"
#include "paint/tiles.h"

namespace paint {

LayerMask::LayerMask(Layer* owner) : layer(owner)
{
    const Pic* pic = owner->pic;
    tiles = new ScTiles(pic->sc_tile_mgr, pic->cols, pic->rows);
}

LayerMask::~LayerMask()
{
    delete thumbnail;
    delete tiles;
}

}  // namespace paint
