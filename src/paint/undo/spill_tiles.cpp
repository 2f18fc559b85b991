/*
 * Saves a grid's tile buffers to a stream in steps and later restores them after checking them
 * against what was kept in memory. The expected order is write_step() until it returns true,
 * free_tiles(), then read(). The list of entries ties these together: writing fills it, freeing
 * walks it, and reading compares the stream with it.
 */
#include "paint/undo/spill_tiles.h"

#include <cstring>
#include <memory>

#include "paint/base/c_stream.h"
#include "paint/tiles/tile_memory.h"
#include "platform/win32_time.h"

namespace paint {

namespace {

constexpr uint64_t kPrime1 = 0x9E3779B97F4A7C15ull;
constexpr uint64_t kPrime2 = 0xC2B2AE3D27D4EB4Full;

uint64_t rotate_left(uint64_t v, int bits) { return (v << bits) | (v >> (64 - bits)); }

// Goes through memcpy because the data need not be aligned to 8 bytes.
uint64_t load_word(const uint8_t* p)
{
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

struct tile_buffer_free {
    void operator()(uint8_t* p) const { tile_free(p); }
};
using tile_buffer = std::unique_ptr<uint8_t, tile_buffer_free>;

// Bytes of one entry's column, row and size fields.
constexpr int64_t kEntryHeader = 12;

}  // namespace

uint64_t spill_checksum(const uint8_t* data, std::size_t size)
{
    // Four independent lanes over 8-byte words, then the tail byte by byte.
    uint64_t lane[4] = {kPrime1, kPrime2, kPrime1 ^ size, kPrime2 ^ size};
    std::size_t i = 0;
    for (; i + 32 <= size; i += 32)
        for (int k = 0; k < 4; ++k)
            lane[k] = rotate_left(lane[k] ^ (load_word(data + i + 8 * k) * kPrime2), 31) * kPrime1;
    uint64_t h = size;
    for (uint64_t v : lane)
        h = rotate_left(h ^ v, 27) * kPrime1 + kPrime2;
    for (; i < size; ++i)
        h = (h ^ data[i]) * 0x100000001B3ull;
    h ^= h >> 33;
    h *= kPrime2;
    h ^= h >> 29;
    return h;
}

template <class T>
bool t_tf_tiles<T>::write_step(c_write_stream& stream, int32_t* budget, uint8_t* finished)
{
    if (!count_written_) {
        // Counted once, before the first tile, because the count leads the stream; written_whole()
        // later compares it with the entries really written.
        count_ = static_cast<int32_t>(count_tiles_with_data(*grid));
        stream.write_int32(count_);
        bytes_ = 4;
        count_written_ = true;
    }
    while (row < grid->rows()) {
        const DWORD start = timeGetTime();
        for (; col < grid->cols(); ++col)
            if (tile_type* t = grid->held(col, row))
                write_tile(stream, t);
        ++row;
        col = 0;
        *budget -= static_cast<int32_t>(timeGetTime() - start);
        // Checked after a whole row, so each call with rows left writes at least one. With a
        // budget of 10 and rows of 6 ms, it falls to 4, then -2, and the call stops after two
        // rows.
        if (*budget < 0)
            break;
    }
    if (row < grid->rows()) {
        *finished = 0;
        return false;
    }
    return true;
}

template <class T>
void t_tf_tiles<T>::write_tile(c_write_stream& stream, tile_type* t)
{
    // Comes before the size is read, since preparing a colour tile compresses it and may change
    // its buffer.
    T::prepare(t);
    if (!t->data)
        return;
    stream.write_int32(col);
    stream.write_int32(row);
    stream.write_int32(static_cast<int32_t>(t->size));
    stream.write(t->data, t->size);
    entries_.push_back({col + static_cast<int64_t>(row) * grid->cols(), t->size, spill_checksum(t->data, t->size)});
    bytes_ += kEntryHeader + t->size;
}

template <class T>
bool t_tf_tiles<T>::read(c_read_stream& stream)
{
    if (!written_whole() || stream.read_int32() != count_)
        return false;
    // Every buffer is read and checked before any tile takes one: a damaged file changes nothing.
    std::vector<tile_buffer> buffers;
    buffers.reserve(entries_.size());
    for (const entry& e : entries_) {
        const int32_t c = stream.read_int32();
        const int32_t r = stream.read_int32();
        const int32_t size = stream.read_int32();
        const tile_type* t = grid->tile(c, r);
        // The tile must exist and hold no buffer, so nothing in memory is overwritten:
        // free_tiles() has to come first. Position and size must equal the entry before memory is
        // allocated for them.
        if (!t || t->data || c + static_cast<int64_t>(r) * grid->cols() != e.index ||
            static_cast<uint32_t>(size) != e.size)
            return false;
        tile_buffer buffer(static_cast<uint8_t*>(tile_malloc_or_throw(e.size + tile_type::kAllocPad)));
        stream.read(buffer.get(), e.size);
        if (spill_checksum(buffer.get(), e.size) != e.checksum)
            return false;
        buffers.push_back(std::move(buffer));
    }
    // Nothing in this loop can fail, so either all tiles get their buffers or none does. Until
    // release(), an early return or a throw frees the buffers.
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        tile_type* t = grid->tile_at(entries_[i].index);
        t->data = buffers[i].release();
        t->size = entries_[i].size;
    }
    return true;
}

template <class T>
void t_tf_tiles<T>::free_tiles()
{
    // The entries stay, because read() needs them to find and check the tiles.
    for (const entry& e : entries_) {
        tile_type* t = grid->tile_at(e.index);
        tile_free(t->data);
        t->data = nullptr;
        t->size = 0;
    }
}

template <class T>
void t_tf_tiles<T>::rewind()
{
    col = 0;
    row = 0;
    entries_.clear();
    count_ = 0;
    // Makes the next write_step() count the tiles afresh and write a new count, so it needs a
    // stream that starts over too.
    count_written_ = false;
    bytes_ = 0;
}

template <class T>
bool t_tf_tiles<T>::written_whole() const
{
    // A tile that lost its buffer after the count leaves fewer entries than count_, and the result
    // is false. An empty grid counts as whole after one write_step().
    return count_written_ && row >= grid->rows() && entries_.size() == static_cast<std::size_t>(count_);
}

template class t_tf_tiles<c_tile_types>;
template class t_tf_tiles<c_select_tile_types>;

}  // namespace paint
