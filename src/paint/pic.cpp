#include "paint/pic.h"

#include <memory>

#include "paint/anime_logger.h"
#include "paint/app_registry.h"
#include "paint/layer.h"
#include "paint/paper.h"
#include "paint/pic_layer_ops.h"

namespace paint {

Pic::Pic(TileMgr* tiles, int w, int h) : layers(this), tile_mgr(tiles)
{
    if (w <= 0 || h <= 0)
        throw "error";
    width = w;
    height = h;
    cols = static_cast<int32_t>((static_cast<int64_t>(w) + 63) / 64);
    rows = static_cast<int32_t>((static_cast<int64_t>(h) + 63) / 64);
    register_picture_handle(this);
    auto ops = std::make_unique<PicLayerOps>(this);
    sc_tile_mgr = get_sc_tile_mgr();
    auto new_sheet = std::make_unique<c_paper>(this, w, h);
    drawing_log = new c_anime_logger;
    layer_ops = ops.release();
    sheet = new_sheet.release();
}

Pic::~Pic()
{
    delete sheet;
    delete layer_ops;
}

Layer* Pic::layer_at(int index) const
{
    if (index < 0 || index >= layers.layers.size())
        return nullptr;
    return layers.layers[index];
}

PicLayerOps* pic_layer_ops(Pic* pic)
{
    return pic ? pic->layer_ops : nullptr;
}

}  // namespace paint
