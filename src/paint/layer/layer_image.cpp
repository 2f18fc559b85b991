/*
 * Builds and frees a layer's pixel store: two tile grids of equal size and the vector objects
 * added later.
 */
#include "paint/layer/layer_image.h"

#include <memory>

#include "paint/layer/image_object.h"
#include "paint/layer/layer.h"
#include "paint/layer/layer_host.h"
#include "paint/tiles/tile_mgr.h"
#include "paint/tiles/tiles.h"

namespace paint {

LayerImage::LayerImage(Layer* owner) : layer(owner)
{
    const PicGrid grid = pic_grid(owner->pic);
    // Held by a smart pointer until base exists, since ~LayerImage would not run if that
    // allocation threw.
    auto new_composite = std::make_unique<Tiles>(get_tile_mgr(), grid.cols, grid.rows);
    base = new Tiles(get_tile_mgr(), grid.cols, grid.rows);
    composite = new_composite.release();
}

LayerImage::~LayerImage()
{
    delete composite;
    delete base;
    for (int i = 0; i < objects.size(); ++i)
        delete objects[i];
    objects.resize(0);
}

}  // namespace paint
