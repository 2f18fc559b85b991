#include "paint/layer_image.h"

#include <memory>

#include "paint/app_registry.h"
#include "paint/image_object.h"
#include "paint/layer.h"
#include "paint/pic.h"
#include "paint/tiles.h"

namespace paint {

LayerImage::LayerImage(Layer* owner) : layer(owner)
{
    const Pic* pic = owner->pic;
    auto new_composite = std::make_unique<Tiles>(get_tile_mgr(), pic->cols, pic->rows);
    base = new Tiles(get_tile_mgr(), pic->cols, pic->rows);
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
