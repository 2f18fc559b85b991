#include "paint/picture/sheet_block_pack.h"

#include <cstring>

namespace paint {

namespace {

constexpr int kPlanes = int(sizeof(be_cell));
constexpr int kMaxRun = 128;
enum : uint8_t { PLANE_ZERO = 0, PLANE_RUNS = 1 };

// The block XOR its reference, row by row into `diff` (kPackCells cells); returns which bytes
// of a cell differ anywhere (bit p for byte p). Where the block matches its reference a plane
// of the difference (byte p of every cell) is zero, and what a load cannot restore (low bytes,
// colour under a thin alpha, border bytes, stamps) lies in a few planes in runs.
uint32_t difference(const be_cell* cells, int32_t stride, const be_cell* reference, uint8_t* diff)
{
    constexpr int kRowBytes = kPackSide * kPlanes;
    uint32_t any[3] = {0, 0, 0};
    for (int y = 0; y < kPackSide; ++y) {
        const auto* row = reinterpret_cast<const uint8_t*>(cells + int64_t(y) * stride);
        const auto* ref = reinterpret_cast<const uint8_t*>(reference + y * kPackSide);
        uint8_t* out = diff + y * kRowBytes;
        for (int k = 0; k < kRowBytes; ++k)
            out[k] = row[k] ^ ref[k];
        for (int x = 0; x < kPackSide; ++x) {
            uint32_t w[3];
            std::memcpy(w, out + x * kPlanes, sizeof w);
            any[0] |= w[0];
            any[1] |= w[1];
            any[2] |= w[2];
        }
    }
    uint8_t bytes[kPlanes];
    std::memcpy(bytes, any, sizeof bytes);
    uint32_t planes = 0;
    for (int p = 0; p < kPlanes; ++p)
        planes |= uint32_t(bytes[p] != 0) << p;
    return planes;
}

void gather_plane(const uint8_t* diff, int p, uint8_t* plane)
{
    for (int i = 0; i < kPackCells; ++i)
        plane[i] = diff[i * kPlanes + p];
}

// A header byte h below 128 is followed by h + 1 bytes as they are; h from 129 on by one byte
// repeated 257 - h times. Returns the end of what was written (at most kPackCells + kPackCells /
// kMaxRun + 1 bytes).
uint8_t* put_runs(uint8_t* out, const uint8_t* plane)
{
    for (int i = 0; i < kPackCells;) {
        int run = 1;
        while (i + run < kPackCells && run < kMaxRun && plane[i + run] == plane[i])
            ++run;
        if (run >= 3) {
            *out++ = uint8_t(257 - run);
            *out++ = plane[i];
            i += run;
            continue;
        }
        // Bytes as they are, up to where three equal ones begin.
        const int start = i;
        while (i < kPackCells && i - start < kMaxRun &&
               !(i + 2 < kPackCells && plane[i] == plane[i + 1] && plane[i] == plane[i + 2]))
            ++i;
        *out++ = uint8_t(i - start - 1);
        std::memcpy(out, plane + start, size_t(i - start));
        out += i - start;
    }
    return out;
}

const uint8_t* get_runs(const uint8_t* in, uint8_t* plane)
{
    for (int i = 0; i < kPackCells;) {
        const uint8_t h = *in++;
        if (h < 128) {
            std::memcpy(plane + i, in, size_t(h) + 1);
            in += h + 1;
            i += h + 1;
        } else {
            std::memset(plane + i, *in++, size_t(257 - h));
            i += 257 - h;
        }
    }
    return in;
}

}  // namespace

// The record: for each plane one byte, PLANE_ZERO or PLANE_RUNS followed by its runs.
std::vector<uint8_t> pack_sheet_block(const be_cell* cells, int32_t stride, const be_cell* reference)
{
    // This thread's buffers, on the heap: arrays in thread-local storage would be made, zeroed,
    // in the stack of every thread, the painting threads' included.
    static thread_local std::vector<uint8_t> diff_bytes(kPackCells * kPlanes), plane_bytes(kPackCells),
        record_bytes(kPlanes * (1 + kPackCells + kPackCells / kMaxRun + 1));
    uint8_t* diff = diff_bytes.data();
    uint8_t* plane = plane_bytes.data();
    uint8_t* record = record_bytes.data();
    const uint32_t differing = difference(cells, stride, reference, diff);
    if (!differing)
        return {};
    uint8_t* out = record;
    for (int p = 0; p < kPlanes; ++p) {
        if (!(differing >> p & 1)) {
            *out++ = PLANE_ZERO;
            continue;
        }
        *out++ = PLANE_RUNS;
        gather_plane(diff, p, plane);
        out = put_runs(out, plane);
    }
    return std::vector<uint8_t>(record, out);
}

void unpack_sheet_block(be_cell* cells, int32_t stride, const be_cell* reference, const uint8_t* packed, size_t size)
{
    for (int y = 0; y < kPackSide; ++y)
        std::memcpy(static_cast<void*>(cells + int64_t(y) * stride), reference + y * kPackSide, kPackSide * sizeof(be_cell));
    static thread_local std::vector<uint8_t> plane_bytes(kPackCells);
    uint8_t* plane = plane_bytes.data();
    const uint8_t* in = packed;
    for (int p = 0; size && p < kPlanes; ++p) {
        if (*in++ == PLANE_ZERO)
            continue;
        in = get_runs(in, plane);
        for (int y = 0; y < kPackSide; ++y) {
            auto* row = reinterpret_cast<uint8_t*>(cells + int64_t(y) * stride) + p;
            for (int x = 0; x < kPackSide; ++x)
                row[x * kPlanes] ^= plane[y * kPackSide + x];
        }
    }
}

}  // namespace paint
