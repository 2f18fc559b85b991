/*
 * Tears down the fields common to pictures, reports a picture's size through a_pic, which gives 0
 * once the object is missing or marked invalid, and scans the layer list from the bottom for a
 * name.
 */
#include "paint/picture/cpicture.h"

#include "paint/layer/layer.h"
#include "paint/picture/anime_logger.h"
#include "paint/seams/app_registry.h"

namespace paint {

CPicture::~CPicture()
{
    delete drawing_log;
    drawing_log = nullptr;
    invalidate_picture_handle(this, handle);
    alpha_channels.resize(0);
}

int a_pic::width() const
{
    return invalid || !object ? 0 : object->width;
}

int a_pic::height() const
{
    return invalid || !object ? 0 : object->height;
}

Layer* CPicture::find_layer_by_name(const char* text) const
{
    const int count = layer_count();
    for (int i = 0; i < count; ++i) {
        Layer* layer = layer_at(i);
        if (layer && layer->name == text)
            return layer;
    }
    return nullptr;
}

}  // namespace paint
