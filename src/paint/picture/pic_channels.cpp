// The selection and alpha-channel record operations of the picture.
#include <algorithm>
#include <memory>

#include "paint/bitmap/bitmap.h"
#include "paint/layer/alpha_channel.h"
#include "paint/picture/paper.h"
#include "paint/picture/pic.h"
#include "paint/picture/pic_tiles.h"
#include "paint/undo/undo_records.h"
#include "paint/undo/undo_select_records.h"

namespace paint {

UndoData* Pic::invert_selection_record()
{
    auto record = std::make_unique<UndoSelectReverse>();
    sheet->create_selection_mask(width, height);
    const c_bitmap_shift<unsigned char>& mask = *sheet->selection;
    for (int y = 0; y < mask.height; ++y) {
        unsigned char* row = mask.row(y);
        for (int x = 0; x < mask.width; ++x)
            row[x] = static_cast<unsigned char>(~row[x]);
    }
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < cols; ++col)
            tiles_info->item(col, row).version += 1;
    flush_sheet();
    return record.release();
}

UndoData* Pic::remove_alpha_channel_record(AlphaChannel* channel)
{
    const int index = alpha_channels.index_of(channel);
    if (index < 0)
        return nullptr;
    auto record = std::make_unique<UndoDelAlpha>(nullptr, index);
    alpha_channels.remove(channel);
    record->channel = channel;
    listeners.notify(&PicListener::alpha_channel_removed, channel);
    if (current_alpha_channel == channel)
        set_current_alpha_channel(nullptr);
    return record.release();
}

UndoData* Pic::insert_alpha_channel_record(AlphaChannel* channel, int index)
{
    auto record = std::make_unique<UndoNewAlpha>(channel);
    alpha_channels.insert(std::clamp(index, 0, alpha_channels.size()), channel);
    listeners.notify(&PicListener::alpha_channel_added, channel);
    set_current_alpha_channel(channel);
    return record.release();
}

void Pic::set_current_alpha_channel(AlphaChannel* channel)
{
    if (channel == current_alpha_channel)
        return;
    AlphaChannel* old = current_alpha_channel;
    current_alpha_channel = channel;
    listeners.notify(&PicListener::alpha_channel_changed, channel, old);
}

}  // namespace paint
