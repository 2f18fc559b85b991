/*
 * Keeps a channel's rows packed and unpacks them a strip at a time. psd_packed_row_fits checks a
 * row beforehand, so that PsdChannelRows::next can unpack without bounds tests of its own. Row
 * offsets are not stored: a Cursor adds up row sizes as it goes and so moves forward only.
 * PsdStrips keeps one cursor and one buffer for each distinct channel, and its row() gives
 * pointers whose bytes the next load() overwrites.
 */
#include "paint/formats/psd_channel_rows.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "paint/base/kv_bad_alloc.h"
#include "paint/tiles/tiles.h"

namespace paint {

// At least one byte is allocated, so a buffer made with size 0 still does not count as empty.
PsdBytes::PsdBytes(int64_t size)
    : data_(new (std::nothrow) uint8_t[static_cast<size_t>(std::max<int64_t>(size, 1))]), size_(std::max<int64_t>(size, 1))
{
    if (!data_)
        throw kv_bad_alloc();
}

bool psd_packed_row_fits(const uint8_t* in, int64_t packed, int64_t width)
{
    int64_t i = 0, o = 0;
    while (i < packed) {
        // A count n of 0 or more copies the next n + 1 bytes; from -127 to -1 it repeats one byte
        // 1 - n times, so 0xFE (-2) gives 3 bytes; -128 does nothing.
        const int n = static_cast<int8_t>(in[i++]);
        if (n >= 0) {
            if (i + n + 1 > packed || o + n + 1 > width)
                return false;
            i += n + 1;
            o += n + 1;
        } else if (n != -128) {
            if (i >= packed || o + 1 - n > width)
                return false;
            ++i;
            o += 1 - n;
        }
    }
    return o == width;
}

PsdChannelRows::PsdChannelRows(PsdBytes raw, int64_t width) : bytes_(std::move(raw)), width_(width) {}

PsdChannelRows::PsdChannelRows(PsdBytes sizes, PsdBytes packed, int64_t width)
    : sizes_(std::move(sizes)), bytes_(std::move(packed)), width_(width)
{
}

PsdBytes PsdChannelRows::release()
{
    sizes_ = PsdBytes();
    return std::move(bytes_);
}

int64_t PsdChannelRows::row_size(int64_t row) const
{
    if (sizes_.empty())
        return width_;
    // Read as signed, so a packed row can take 32767 bytes at most.
    return static_cast<int16_t>(sizes_.data()[2 * row] << 8 | sizes_.data()[2 * row + 1]);
}

void PsdChannelRows::skip(Cursor& at, int64_t rows) const
{
    for (; rows > 0; --rows)
        at.offset += row_size(at.row++);
}

void PsdChannelRows::next(Cursor& at, uint8_t* out) const
{
    const int64_t size = row_size(at.row++);
    const uint8_t* in = bytes_.data() + at.offset;
    at.offset += size;
    if (sizes_.empty()) {
        std::memcpy(out, in, static_cast<size_t>(size));
        return;
    }
    for (int64_t i = 0; i < size;) {
        const int n = static_cast<int8_t>(in[i++]);
        if (n >= 0) {
            std::memcpy(out, in + i, static_cast<size_t>(n + 1));
            i += n + 1;
            out += n + 1;
        } else if (n != -128) {
            std::memset(out, in[i++], static_cast<size_t>(1 - n));
            out += 1 - n;
        }
    }
}

PsdStrips::PsdStrips(const std::vector<const PsdChannelRows*>& channels, int64_t width) : width_(width)
{
    for (const PsdChannelRows* channel : channels) {
        if (!channel || channel->empty()) {
            strip_of_.push_back(-1);
            continue;
        }
        // A channel listed several times, as gray is for blue, green and red, shares one strip and
        // is unpacked once.
        const auto found = std::find(distinct_.begin(), distinct_.end(), channel);
        strip_of_.push_back(int(found - distinct_.begin()));
        if (found != distinct_.end())
            continue;
        distinct_.push_back(channel);
        cursors_.emplace_back();
        strips_.emplace_back(width * kTileSide);
    }
}

void PsdStrips::load(int64_t top, int64_t count)
{
    for (size_t i = 0; i < distinct_.size(); ++i) {
        distinct_[i]->skip(cursors_[i], top - next_row_);
        for (int64_t y = 0; y < count; ++y)
            distinct_[i]->next(cursors_[i], strips_[i].data() + y * width_);
    }
    top_ = top;
    next_row_ = top + count;
}

const uint8_t* PsdStrips::row(int i, int64_t y, int64_t x) const
{
    const int strip = strip_of_[size_t(i)];
    return strip < 0 ? nullptr : strips_[size_t(strip)].data() + (y - top_) * width_ + x;
}

}  // namespace paint
