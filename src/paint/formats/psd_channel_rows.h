#pragma once
// A channel's rows as the document file holds them (PackBits rows with their sizes, or raw
// rows), unpacked a strip at a time: the reader keeps a layer's channels packed and turns them
// into tiles one row of tiles after another, so no channel is ever held unpacked whole.
#include <cstdint>
#include <memory>
#include <vector>

namespace paint {

struct PsdRect {
    int32_t top = 0, left = 0, bottom = 0, right = 0;
    int64_t width() const { return int64_t(right) - left; }
    int64_t height() const { return int64_t(bottom) - top; }
};

// An uninitialised byte buffer; kv_bad_alloc when it cannot be had.
class PsdBytes {
public:
    PsdBytes() = default;
    explicit PsdBytes(int64_t size);
    uint8_t* data() const { return data_.get(); }
    bool empty() const { return !data_; }
    int64_t size() const { return size_; }

private:
    std::unique_ptr<uint8_t[]> data_;
    int64_t size_ = 0;
};

// Whether one PackBits row of `packed` bytes unpacks to exactly width bytes.
bool psd_packed_row_fits(const uint8_t* in, int64_t packed, int64_t width);

class PsdChannelRows {
public:
    PsdChannelRows() = default;
    // Raw rows: width bytes each, one after another.
    PsdChannelRows(PsdBytes raw, int64_t width);
    // Packed rows, every one already checked with psd_packed_row_fits; sizes holds each row's
    // packed size as a big-endian 16-bit number.
    PsdChannelRows(PsdBytes sizes, PsdBytes packed, int64_t width);
    bool empty() const { return bytes_.empty(); }
    // Hands the rows' buffer over (for another channel's rows), leaving the rows empty.
    PsdBytes release();

    // A position in the rows: readers keep their own, so that several may read at once.
    struct Cursor {
        int64_t row = 0;
        int64_t offset = 0;
    };
    void skip(Cursor& at, int64_t rows) const;
    // Unpacks the row at the cursor into out (width bytes) and moves past it.
    void next(Cursor& at, uint8_t* out) const;

private:
    int64_t row_size(int64_t row) const;

    PsdBytes sizes_;
    PsdBytes bytes_;
    int64_t width_ = 0;
};

// Strips of up to 64 rows of a rectangle from several channels, unpacked in step; a null or
// empty channel gives null rows. The same channel may be listed more than once. Strips of the
// same channels may be read on several threads at once.
class PsdStrips {
public:
    PsdStrips(const std::vector<const PsdChannelRows*>& channels, int64_t width);
    // Unpacks rows top .. top + count - 1 of the rectangle (top never going back).
    void load(int64_t top, int64_t count);
    // Row y (inside the loaded strip) of channel i, from column x; null for a missing channel.
    const uint8_t* row(int i, int64_t y, int64_t x) const;

private:
    std::vector<const PsdChannelRows*> distinct_;
    std::vector<PsdChannelRows::Cursor> cursors_;
    std::vector<PsdBytes> strips_;
    std::vector<int> strip_of_;   // per listed channel, its strip or -1
    int64_t width_;
    int64_t top_ = 0;
    int64_t next_row_ = 0;
};

}  // namespace paint
