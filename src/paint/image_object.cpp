/*
 * Gives each object an empty tile grid sized to its owner and frees it.
 */
#include "paint/image_object.h"

#include "paint/pic.h"
#include "paint/tiles.h"

namespace paint {

ImageObject::ImageObject(Pic* owner) : pic(owner)
{
    tiles = new Tiles(owner->tile_mgr, owner->cols, owner->rows);
}

ImageObject::~ImageObject()
{
    delete tiles;
}

}  // namespace paint
