/*
 * Remembers one alpha channel together with its picture, and listens to that picture to drop the
 * choice when the channel is removed. The picture's handle is looked up again before each use, so
 * a destroyed picture is never touched.
 */
#include "app/core/channel_to_load.h"

#include "paint/picture/pic.h"
#include "paint/seams/app_registry.h"

namespace paint {

ChannelToLoad::~ChannelToLoad()
{
    set(nullptr, nullptr);
}

Pic* ChannelToLoad::live_picture()
{
    if (picture && get_picture_by_handle(picture_handle) != picture) {
        picture = nullptr;
        channel = nullptr;
    }
    return picture;
}

void ChannelToLoad::set(Pic* next, AlphaChannel* chosen)
{
    // Must run before the fields change, as live_picture still has to answer the old picture.
    pic_remove_listener(live_picture(), this);
    picture = chosen ? next : nullptr;
    picture_handle = picture ? picture->handle : -1;
    channel = picture ? chosen : nullptr;
    pic_add_listener(live_picture(), this);
}

AlphaChannel* ChannelToLoad::channel_of(const Pic* asked)
{
    Pic* pic = live_picture();
    if (!pic || pic != asked || pic->alpha_channels.index_of(channel) < 0)
        return nullptr;
    return channel;
}

void ChannelToLoad::alpha_channel_removed(AlphaChannel* removed)
{
    if (removed == channel)
        set(nullptr, nullptr);
}

ChannelToLoad& channel_to_load()
{
    static ChannelToLoad holder;
    return holder;
}

}  // namespace paint
