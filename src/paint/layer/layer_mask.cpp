/*
 * Gives a new mask an empty tile grid sized to its owner's picture, and frees that grid and the
 * thumbnail with the mask.
 */
#include "paint/layer/layer_mask.h"

#include "paint/bitmap/dib.h"
#include "paint/layer/layer.h"
#include "paint/layer/layer_host.h"
#include "paint/tiles/tiles.h"

namespace paint {

LayerMask::LayerMask(Layer* owner) : layer(owner)
{
    const PicGrid grid = pic_grid(owner->pic);
    tiles = new ScTiles(pic_sc_tile_mgr(owner->pic), grid.cols, grid.rows);
}

LayerMask::~LayerMask()
{
    delete thumbnail;
    delete tiles;
}

}  // namespace paint
