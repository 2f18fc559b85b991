#pragma once
// What the system holds in memory of a sheet's cells, through mincore.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "paint/bitmap/be_bitmap.h"

constexpr size_t kLargePageBytes = size_t{2} << 20;

// Resident bytes of the cells, border included; SIZE_MAX when the system does not tell.
inline size_t resident_sheet_bytes(const paint::be_bitmap& sheet)
{
    const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t first = reinterpret_cast<uintptr_t>(sheet.cells);
    const uintptr_t begin = first & ~(page - 1);
    const uintptr_t end = first + uintptr_t(paint::be_bitmap::byte_size(sheet.width, sheet.height));
    std::vector<unsigned char> pages((end - begin + page - 1) / page);
    if (mincore(reinterpret_cast<void*>(begin), end - begin, pages.data()) != 0)
        return SIZE_MAX;
    return page * size_t(std::count_if(pages.begin(), pages.end(), [](unsigned char p) { return (p & 1) != 0; }));
}
