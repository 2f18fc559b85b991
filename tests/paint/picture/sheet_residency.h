#pragma once
// What the system holds in memory of a sheet's cells, through mincore, and how much of it the
// system was advised to give small pages, through /proc/self/smaps.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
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

// Bytes of the cells on mappings advised to take small pages (MADV_NOHUGEPAGE: "nh").
inline size_t small_page_sheet_bytes(const paint::be_bitmap& sheet)
{
    const uintptr_t begin = reinterpret_cast<uintptr_t>(sheet.cells);
    const uintptr_t end = begin + uintptr_t(paint::be_bitmap::byte_size(sheet.width, sheet.height));
    std::ifstream smaps("/proc/self/smaps");
    std::string text;
    uintptr_t from = 0, to = 0;
    size_t bytes = 0;
    while (std::getline(smaps, text)) {
        unsigned long a = 0, b = 0;
        if (std::sscanf(text.c_str(), "%lx-%lx ", &a, &b) == 2) {   // a mapping's first line
            from = a;
            to = b;
        } else if (text.rfind("VmFlags:", 0) == 0 && text.find(" nh") != std::string::npos) {
            bytes += size_t(std::max<intptr_t>(0, intptr_t(std::min(to, end)) - intptr_t(std::max(from, begin))));
        }
    }
    return bytes;
}
