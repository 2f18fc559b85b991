/*
 * Sets up and tears down a picture document and gives bounds-checked access to its layers and to
 * its layer operations.
 */
#include "paint/pic.h"

#include <memory>

#include "paint/anime_logger.h"
#include "paint/app_registry.h"
#include "paint/dib.h"
#include "paint/layer.h"
#include "paint/paper.h"
#include "paint/pic_tiles.h"
#include "paint/pic_layer_ops.h"

namespace paint {

Pic::Pic(TileMgr* tiles, int w, int h) : tile_mgr(tiles), layers(this)
{
    if (w <= 0 || h <= 0 || !tiles)
        throw "error";
    width = w;
    height = h;
    // Rounds up to whole 64-pixel tiles, so a width of 65 gives 2 columns; the sum is 64-bit
    // because w + 63 could overflow an int.
    cols = static_cast<int32_t>((static_cast<int64_t>(w) + 63) / 64);
    rows = static_cast<int32_t>((static_cast<int64_t>(h) + 63) / 64);
    register_picture_handle(this);
    layer_ops = std::make_unique<PicLayerOps>(this);
    sc_tile_mgr = get_sc_tile_mgr();
    init_compositing();
    sheet = std::make_unique<c_paper>(this, w, h);
    drawing_log = new c_anime_logger;
}

Pic::~Pic()
{
    drop_compositing();
}

Layer* Pic::layer_at(int index) const
{
    // An index out of range, such as -1 or the layer count, gives null.
    if (index < 0 || index >= layers.layers.size())
        return nullptr;
    return layers.layers[index];
}

PicLayerOps* pic_layer_ops(Pic* pic)
{
    return pic ? pic->layer_ops.get() : nullptr;
}

}  // namespace paint
