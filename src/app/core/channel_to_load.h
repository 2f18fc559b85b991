#pragma once
// The alpha channel that the channel list's load buttons choose for the load command: kept with
// its picture and forgotten when that picture reports the channel removed or is destroyed, so
// the command never reaches a channel that has left its picture.
#include "paint/picture/pic_listener.h"

namespace paint {

class AlphaChannel;
class Pic;

class ChannelToLoad : public PicListener {
public:
    ChannelToLoad() : PicListener("channel_to_load") {}
    ~ChannelToLoad() override;

    // The channel of the picture becomes the one to load; null forgets it.
    void set(Pic* picture, AlphaChannel* channel);
    // The channel while it is one of the picture's channels; null otherwise.
    AlphaChannel* channel_of(const Pic* picture);

    void alpha_channel_removed(AlphaChannel* channel) override;

private:
    // The picture while its handle is valid; forgets everything once it is not.
    Pic* live_picture();

    int picture_handle = -1;
    Pic* picture = nullptr;
    AlphaChannel* channel = nullptr;
};

// The program-wide one.
ChannelToLoad& channel_to_load();

}  // namespace paint
