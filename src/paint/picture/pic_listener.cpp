/*
 * Keeps a picture's listeners in registration order without duplicates and makes the copy that
 * notify walks, while membership is still checked against the live list before each call.
 */
#include "paint/picture/pic_listener.h"

namespace paint {

void PicListenerList::add(PicListener* listener)
{
    if (listener && list_.index_of(listener) < 0)
        list_.push_back(listener);
}

void PicListenerList::remove(PicListener* listener)
{
    list_.remove(listener);
}

PicListener* PicListenerList::at(int index) const
{
    return index >= 0 && index < list_.size() ? list_[index] : nullptr;
}

std::vector<PicListener*> PicListenerList::copy() const
{
    std::vector<PicListener*> out;
    out.reserve(static_cast<size_t>(list_.size()));
    for (int i = 0; i < list_.size(); ++i)
        out.push_back(list_[i]);
    return out;
}

}  // namespace paint
