#pragma once
// A 64 x 64 block of sheet cells kept compactly while the sheet's memory under it is given
// back: every byte of every cell, as its difference from a reference block (what loading the
// block's layer tile gives), so that the block comes back exactly as it was and a block that
// differs little from its layer keeps little, whatever the layer holds.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "paint/bitmap/be_bitmap.h"

namespace paint {

constexpr int kPackSide = 64;
constexpr int kPackCells = kPackSide * kPackSide;

// The block at `cells` (row stride in cells) packed against `reference` (kPackCells cells, row
// by row); empty when the two are equal byte for byte.
std::vector<uint8_t> pack_sheet_block(const be_cell* cells, int32_t stride, const be_cell* reference);
// Writes the packed block back: the reference with the kept difference (the reference itself for
// an empty record).
void unpack_sheet_block(be_cell* cells, int32_t stride, const be_cell* reference, const uint8_t* packed, size_t size);

// Bytes in whole pages mapped for them alone, such as the packs of one tile row: freeing them gives
// the memory back to the system at once, where the heap would keep many small blocks for itself.
class pack_pages {
public:
    pack_pages() = default;
    // A copy of the bytes; throws std::bad_alloc when no memory is left.
    explicit pack_pages(const std::vector<uint8_t>& bytes);
    ~pack_pages() { release(); }
    pack_pages(pack_pages&& other) noexcept { *this = std::move(other); }
    pack_pages& operator=(pack_pages&& other) noexcept;
    pack_pages(const pack_pages&) = delete;
    pack_pages& operator=(const pack_pages&) = delete;

    const uint8_t* data() const { return bytes; }
    // The memory taken, whole pages.
    uint64_t footprint() const { return mapped; }

private:
    void release();
    uint8_t* bytes = nullptr;
    uint64_t mapped = 0;
};

}  // namespace paint
