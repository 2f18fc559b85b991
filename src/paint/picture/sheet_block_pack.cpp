#include "paint/picture/sheet_block_pack.h"

#include <cstring>

namespace paint {

namespace {

constexpr int kPlanes = int(sizeof(be_cell));
constexpr int kMaxRun = 128;
enum : uint8_t { PLANE_ZERO = 0, PLANE_RUNS = 1 };

// Byte p of every cell XOR the same byte of the reference, one plane per byte of a cell: where
// the block matches its reference a plane is zero, and what a load cannot restore (low bytes,
// colour under a thin alpha, border bytes, stamps) lies in a few planes in runs.
void split_planes(const be_cell* cells, int32_t stride, const be_cell* reference, uint8_t (*planes)[kPackCells])
{
    for (int y = 0; y < kPackSide; ++y) {
        const auto* row = reinterpret_cast<const uint8_t*>(cells + int64_t(y) * stride);
        const auto* ref = reinterpret_cast<const uint8_t*>(reference + y * kPackSide);
        for (int x = 0; x < kPackSide; ++x)
            for (int p = 0; p < kPlanes; ++p)
                planes[p][y * kPackSide + x] = row[x * kPlanes + p] ^ ref[x * kPlanes + p];
    }
}

bool is_zero(const uint8_t* plane)
{
    for (int i = 0; i < kPackCells; ++i)
        if (plane[i])
            return false;
    return true;
}

// Length of the run of equal bytes at i, at most kMaxRun.
int run_at(const uint8_t* plane, int i)
{
    int n = 1;
    while (i + n < kPackCells && n < kMaxRun && plane[i + n] == plane[i])
        ++n;
    return n;
}

// A header byte h below 128 is followed by h + 1 bytes as they are; h from 129 on by one byte
// repeated 257 - h times.
void put_runs(std::vector<uint8_t>& out, const uint8_t* plane)
{
    for (int i = 0; i < kPackCells;) {
        const int run = run_at(plane, i);
        if (run >= 3) {
            out.push_back(uint8_t(257 - run));
            out.push_back(plane[i]);
            i += run;
            continue;
        }
        int n = run;
        while (i + n < kPackCells && n < kMaxRun && run_at(plane, i + n) < 3)
            ++n;
        n = n > kMaxRun ? kMaxRun : n;
        out.push_back(uint8_t(n - 1));
        out.insert(out.end(), plane + i, plane + i + n);
        i += n;
    }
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
    static thread_local uint8_t planes[kPlanes][kPackCells];
    split_planes(cells, stride, reference, planes);
    std::vector<uint8_t> out;
    bool any = false;
    for (int p = 0; p < kPlanes; ++p) {
        if (is_zero(planes[p])) {
            out.push_back(PLANE_ZERO);
            continue;
        }
        any = true;
        out.push_back(PLANE_RUNS);
        put_runs(out, planes[p]);
    }
    if (!any)
        return {};
    out.shrink_to_fit();
    return out;
}

void unpack_sheet_block(be_cell* cells, int32_t stride, const be_cell* reference, const std::vector<uint8_t>& packed)
{
    static thread_local uint8_t planes[kPlanes][kPackCells];
    const uint8_t* in = packed.data();
    for (int p = 0; p < kPlanes; ++p) {
        if (packed.empty() || *in++ == PLANE_ZERO)
            std::memset(planes[p], 0, kPackCells);
        else
            in = get_runs(in, planes[p]);
    }
    for (int y = 0; y < kPackSide; ++y) {
        auto* row = reinterpret_cast<uint8_t*>(cells + int64_t(y) * stride);
        const auto* ref = reinterpret_cast<const uint8_t*>(reference + y * kPackSide);
        for (int x = 0; x < kPackSide; ++x)
            for (int p = 0; p < kPlanes; ++p)
                row[x * kPlanes + p] = ref[x * kPlanes + p] ^ planes[p][y * kPackSide + x];
    }
}

}  // namespace paint
