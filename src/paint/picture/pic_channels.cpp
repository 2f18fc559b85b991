// The selection and alpha-channel record operations of the picture.
#include <algorithm>
#include <memory>
#include <string>

#include "paint/bitmap/bitmap.h"
#include "paint/layer/alpha_channel.h"
#include "paint/picture/paper.h"
#include "paint/picture/pic.h"
#include "paint/picture/pic_tiles.h"
#include "paint/undo/undo_records.h"
#include "paint/undo/undo_select_records.h"

namespace paint {

// Inverts the selection mask and edits the picture's list of alpha channels, with an undo record
// for each edit. The methods that return a record make the change at once and leave pushing it to
// their caller, while renaming, creating and deleting a channel push theirs themselves. Channel
// edits change the list or the name first and notify the listeners afterwards. Adding or removing
// a channel can also move the current channel, which has its own notification after the one for
// the list.
UndoData* Pic::invert_selection_record(const UndoSelectReverse* undoing)
{
    // The old flag is enough to reverse this without a copy of the mask, because flipping twice
    // restores every byte: 200 becomes 55, then 200 again.
    auto record = std::make_unique<UndoSelectReverse>(has_selection);
    paper->create_selection_mask(width, height);
    const c_bitmap_shift<unsigned char>& mask = *paper->selection;
    for (int y = 0; y < mask.height; ++y) {
        unsigned char* row = mask.row(y);
        for (int x = 0; x < mask.width; ++x)
            row[x] = static_cast<unsigned char>(~row[x]);
    }
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < cols; ++col)
            tiles_info->item(col, row).version += 1;
    // An inversion sets the flag from its result: inverting nothing selects everything, and
    // inverting everything leaves nothing selected, which must not keep blocking the painting.
    // Undoing or redoing one gives back exactly the flag that was there before it.
    has_selection = undoing ? undoing->has_selection_before : uint8_t(mask.content_top(width, height) >= 0);
    flush_sheet();
    return record.release();
}

UndoData* Pic::remove_alpha_channel_record(AlphaChannel* channel)
{
    const int index = alpha_channels.index_of(channel);
    if (index < 0)
        return nullptr;
    // The index is taken before the removal, while the channel still has a place in the list.
    auto record = std::make_unique<UndoDelAlpha>(nullptr, index);
    alpha_channels.remove(channel);
    record->channel = channel;
    listeners.notify(&PicListener::alpha_channel_removed, channel);
    // Listeners to the removal still see the removed channel as the current one; it is cleared
    // only here.
    if (current_alpha_channel == channel)
        set_current_alpha_channel(nullptr);
    return record.release();
}

UndoData* Pic::insert_alpha_channel_record(AlphaChannel* channel, int index)
{
    auto record = std::make_unique<UndoNewAlpha>(channel);
    // An index past the end appends: 5 in a list of 3 becomes 3.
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

void Pic::rename_alpha_channel(AlphaChannel* channel, const std::string& name)
{
    if (!channel)
        return;
    // The record must take the old name before the next line overwrites it.
    auto record = std::make_unique<UndoChannelName>(channel->name, channel);
    channel->name = name;
    listeners.notify(&PicListener::alpha_channel_name_changed, channel);
    push_undo(record.release());
}

AlphaChannel* Pic::new_alpha_channel()
{
    auto channel = std::make_unique<AlphaChannel>(this);
    channel->name = unique_alpha_channel_name();
    auto record = std::make_unique<UndoNewAlpha>(channel.get());
    // The new channel goes just after the current one, so a current index of 2 gives 3; with no
    // current channel it goes first.
    const int index = current_alpha_channel ? alpha_channels.index_of(current_alpha_channel) + 1 : 0;
    alpha_channels.insert(index, channel.get());
    // Ownership is given up only once the insertion has succeeded, so an exception before this
    // still frees the channel.
    AlphaChannel* added = channel.release();
    listeners.notify(&PicListener::alpha_channel_added, added);
    set_current_alpha_channel(added);
    push_undo(record.release());
    return added;
}

void Pic::delete_alpha_channel(AlphaChannel* channel)
{
    if (!channel)
        return;
    push_undo(remove_alpha_channel_record(channel));
}

std::string Pic::unique_alpha_channel_name() const
{
    // "アルファ" in code page 932.
    static const std::string prefix = "\x83\x41\x83\x8b\x83\x74\x83\x40";
    // The lowest free number wins, so gaps are reused: with 1 and 3 taken, the result ends in 2.
    // If all 9999 are taken, the name is empty.
    for (int n = 1; n <= 9999; ++n) {
        const std::string candidate = prefix + std::to_string(n);
        bool taken = false;
        for (int i = 0; i < alpha_channels.size() && !taken; ++i)
            taken = alpha_channels[i]->name == candidate;
        if (!taken)
            return candidate;
    }
    return std::string();
}

}  // namespace paint
