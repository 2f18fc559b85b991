#include "paint/picture/sheet_block_pack.h"

#include <cstring>

namespace paint {

namespace {

constexpr int kSide = 64;
constexpr int kPlane = kSide * kSide;
constexpr int kPlanes = int(sizeof(be_cell));
// A packed plane: a control byte c below 128 is followed by c + 1 bytes as they are; c from 128
// on by one byte that repeats c - 126 times (2 to 129).
constexpr int kMaxLiteral = 128;
constexpr int kMaxRun = 129;

void pack_plane(const uint8_t* plane, std::vector<uint8_t>& out)
{
    int i = 0;
    while (i < kPlane) {
        int run = 1;
        while (i + run < kPlane && run < kMaxRun && plane[i + run] == plane[i])
            ++run;
        if (run >= 2) {
            out.push_back(uint8_t(run + 126));
            out.push_back(plane[i]);
            i += run;
            continue;
        }
        // Literals up to the next pair of equal bytes.
        int end = i + 1;
        while (end < kPlane && end - i < kMaxLiteral && !(end + 1 < kPlane && plane[end] == plane[end + 1]))
            ++end;
        out.push_back(uint8_t(end - i - 1));
        out.insert(out.end(), plane + i, plane + end);
        i = end;
    }
}

const uint8_t* unpack_plane(const uint8_t* in, uint8_t* plane)
{
    int i = 0;
    while (i < kPlane) {
        const int c = *in++;
        if (c < kMaxLiteral) {
            std::memcpy(plane + i, in, size_t(c + 1));
            in += c + 1;
            i += c + 1;
        } else {
            std::memset(plane + i, *in++, size_t(c - 126));
            i += c - 126;
        }
    }
    return in;
}

}  // namespace

// The record: two bytes of flags (bit k: plane k holds a byte not 0), then the packed planes
// that do, in byte order of the cell.
std::vector<uint8_t> pack_sheet_block(const be_cell* cells, int32_t stride)
{
    static_assert(kPlanes <= 16, "one flag bit per plane");
    uint8_t planes[kPlanes][kPlane];
    uint16_t any = 0;
    for (int y = 0; y < kSide; ++y) {
        const uint8_t* row = reinterpret_cast<const uint8_t*>(cells + int64_t(y) * stride);
        for (int x = 0; x < kSide; ++x)
            for (int k = 0; k < kPlanes; ++k) {
                const uint8_t v = row[x * kPlanes + k];
                planes[k][y * kSide + x] = v;
                any |= uint16_t(v != 0) << k;
            }
    }
    std::vector<uint8_t> out;
    if (!any)
        return out;
    out.push_back(uint8_t(any));
    out.push_back(uint8_t(any >> 8));
    for (int k = 0; k < kPlanes; ++k)
        if (any >> k & 1)
            pack_plane(planes[k], out);
    out.shrink_to_fit();
    return out;
}

void unpack_sheet_block(be_cell* cells, int32_t stride, const std::vector<uint8_t>& packed)
{
    uint8_t planes[kPlanes][kPlane];
    const uint16_t any = packed.empty() ? 0 : uint16_t(packed[0] | packed[1] << 8);
    const uint8_t* in = packed.data() + (packed.empty() ? 0 : 2);
    for (int k = 0; k < kPlanes; ++k) {
        if (any >> k & 1)
            in = unpack_plane(in, planes[k]);
        else
            std::memset(planes[k], 0, kPlane);
    }
    for (int y = 0; y < kSide; ++y) {
        uint8_t* row = reinterpret_cast<uint8_t*>(cells + int64_t(y) * stride);
        for (int x = 0; x < kSide; ++x)
            for (int k = 0; k < kPlanes; ++k)
                row[x * kPlanes + k] = planes[k][y * kSide + x];
    }
}

}  // namespace paint
