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

// Whether the system holds each small page wholly inside the cells, from the first.
class sheet_pages {
public:
    explicit sheet_pages(const paint::be_bitmap& sheet)
    {
        const uintptr_t first = reinterpret_cast<uintptr_t>(sheet.cells);
        begin_ = (first + page_ - 1) & ~(page_ - 1);
        const uintptr_t end = (first + uintptr_t(paint::be_bitmap::byte_size(sheet.width, sheet.height))) & ~(page_ - 1);
        held_.resize(end > begin_ ? (end - begin_) / page_ : 0);
        if (!held_.empty() && mincore(reinterpret_cast<void*>(begin_), end - begin_, held_.data()) != 0)
            held_.clear();
    }
    size_t size() const { return held_.size(); }
    bool held(size_t i) const { return (held_[i] & 1) != 0; }
    char* page(size_t i) const { return reinterpret_cast<char*>(begin_ + i * page_); }
    size_t page_bytes() const { return page_; }

private:
    uintptr_t page_ = uintptr_t(sysconf(_SC_PAGESIZE));
    uintptr_t begin_ = 0;
    std::vector<unsigned char> held_;
};

// A look at every cell of a sheet that leaves the system holding what it held before. Reading a
// page the sheet gave back brings memory in, zeroed (on a large page, 2 MiB of it, where the
// system maps no shared zero page), which the sheet, having given that page back, never returns;
// and the system folds small pages it holds into a large page with the empty ones beside them
// when it likes (khugepaged), so that what a look left in memory grows later, at no named time.
// At the end of the look each page it brought in that still reads as zeros, as it did before,
// goes back. Nothing the sheet holds changes: its bytes read the same.
class sheet_look {
public:
    explicit sheet_look(const paint::be_bitmap& sheet) : sheet_(sheet), before_(sheet) {}
    ~sheet_look()
    {
        const sheet_pages after(sheet_);
        if (after.size() != before_.size())
            return;
        // Runs of such pages go back together: each return interrupts every thread.
        for (size_t i = 0; i < after.size();) {
            if (!given_back_again(after, i)) {
                ++i;
                continue;
            }
            const size_t first = i;
            while (i < after.size() && given_back_again(after, i))
                ++i;
            madvise(after.page(first), (i - first) * after.page_bytes(), MADV_DONTNEED);
        }
    }
    sheet_look(const sheet_look&) = delete;
    sheet_look& operator=(const sheet_look&) = delete;

private:
    bool given_back_again(const sheet_pages& after, size_t i) const
    {
        const char* bytes = after.page(i);
        return after.held(i) && !before_.held(i) &&
               std::all_of(bytes, bytes + after.page_bytes(), [](char c) { return c == 0; });
    }

    const paint::be_bitmap& sheet_;
    const sheet_pages before_;
};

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
