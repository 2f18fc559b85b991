#include "paint/alpha_channel.h"

#include "paint/pic.h"
#include "paint/tiles.h"

namespace paint {

AlphaChannel::AlphaChannel(Pic* pic) : tiles(new ScTiles(pic->sc_tile_mgr, pic->cols, pic->rows)), pic(pic) {}

AlphaChannel::~AlphaChannel()
{
    delete tiles;
}

}  // namespace paint
