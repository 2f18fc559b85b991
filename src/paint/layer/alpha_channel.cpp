/*
 * Gives each mask its own one-byte tile grid, sized from the picture, and frees it.
 */
#include "paint/layer/alpha_channel.h"

#include "paint/layer/layer_host.h"
#include "paint/tiles/tiles.h"

namespace paint {

AlphaChannel::AlphaChannel(Pic* pic)
    : tiles(new ScTiles(pic_sc_tile_mgr(pic), pic_grid(pic).cols, pic_grid(pic).rows)), pic(pic)
{
}

AlphaChannel::~AlphaChannel()
{
    delete tiles;
}

}  // namespace paint
