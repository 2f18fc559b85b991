#include "paint/bitmap/be_bitmap.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "paint/base/kv_bad_alloc.h"
#include "platform/win32_trace.h"

namespace paint {

namespace {

void trace_failed_size(uint32_t width, int32_t height)
{
    for (const int64_t value : {int64_t(width), int64_t(height), int64_t(sizeof(be_cell))})
        OutputDebugStringA((std::to_string(value) + "\n").c_str());
}

}  // namespace

uint64_t be_bitmap::byte_size(uint32_t width, int32_t height)
{
    if (height < 0 || width > UINT32_MAX - 2)
        return 0;
    const uint64_t count = (uint64_t(width) + 2) * (uint64_t(uint32_t(height)) + 2);
    if (count > UINT64_MAX / sizeof(be_cell))
        return 0;
    return count * sizeof(be_cell);
}

be_bitmap::be_bitmap(uint32_t w, int32_t h) : width(w), height(h)
{
    const uint64_t bytes = byte_size(w, h);
    // The stride is a 32-bit cell count, and the whole block must be addressable.
    if (bytes == 0 || w > uint32_t(INT32_MAX) - 2 || bytes > uint64_t(PTRDIFF_MAX)) {
        trace_failed_size(w, h);
        throw kv_bad_alloc();
    }
    // Zeroed, so that no border cell ever reads as stale memory.
    cells = bytes >= kLargePage ? map_large(bytes) : static_cast<be_cell*>(std::calloc(bytes / sizeof(be_cell), sizeof(be_cell)));
    if (!cells) {
        trace_failed_size(w, h);
        throw kv_bad_alloc();
    }
    stride = static_cast<int32_t>(w + 2);
    data = cells + stride + 1;
}

// A sheet of picture size is mapped on its own (zero, like calloc), aligned to large pages and
// advised to use them: a stroke that reaches a block for the first time then takes one page
// fault for many rows of blocks instead of one on each of its 64 rows. The memory still comes
// on first touch, so a large picture holds only what is painted and opens without waiting.
be_cell* be_bitmap::map_large(uint64_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    const size_t length = static_cast<size_t>(bytes) + kLargePage;
    void* block = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED)
        return nullptr;
    mapping = block;
    mapped_bytes = length;
    const uintptr_t start = (reinterpret_cast<uintptr_t>(block) + kLargePage - 1) & ~uintptr_t{kLargePage - 1};
    void* aligned = reinterpret_cast<void*>(start);
    madvise(aligned, static_cast<size_t>(bytes), MADV_HUGEPAGE);
    small_pages.assign(size_t((bytes + kLargePage - 1) / kLargePage), 0);
    brought_in.assign(small_pages.size(), 0);
    return static_cast<be_cell*>(aligned);
#else
    return static_cast<be_cell*>(std::calloc(bytes / sizeof(be_cell), sizeof(be_cell)));
#endif
}

be_bitmap::page_span be_bitmap::pages_of_rows(int32_t first, int32_t end) const
{
    first = std::max(first, -1);
    end = std::min(end, height + 1);
    if (!mapping || first >= end)
        return {};
    const uint64_t from = uint64_t(int64_t(first) + 1) * row_bytes(), to = uint64_t(int64_t(end) + 1) * row_bytes();
    return {int64_t(from / kLargePage), int64_t((to + kLargePage - 1) / kLargePage)};
}

be_bitmap::row_span be_bitmap::rows_of_pages(page_span pages) const
{
    if (pages.empty())
        return {};
    const uint64_t from = uint64_t(pages.first) * kLargePage, to = uint64_t(pages.end) * kLargePage;
    return {int32_t(from / row_bytes()) - 1, std::min(int32_t((to + row_bytes() - 1) / row_bytes()) - 1, height + 1)};
}

void be_bitmap::advise_pages(page_span pages, int advice)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // The last page is advised whole as far as the mapping reaches.
    char* const begin = reinterpret_cast<char*>(cells) + uint64_t(pages.first) * kLargePage;
    char* const end = std::min(reinterpret_cast<char*>(cells) + uint64_t(pages.end) * kLargePage,
                               static_cast<char*>(mapping) + mapped_bytes);
    madvise(begin, size_t(end - begin), advice);
#else
    (void)pages;
    (void)advice;
#endif
}

void be_bitmap::release_pages(page_span pages)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (!mapping || pages.empty())
        return;
    const uint64_t total = byte_size(width, height);
    const uint64_t begin = uint64_t(pages.first) * kLargePage;
    const uint64_t stop = std::min(total, uint64_t(pages.end) * kLargePage);
    madvise(reinterpret_cast<char*>(cells) + begin, size_t(stop - begin), MADV_DONTNEED);
    const int64_t last = std::min<int64_t>(pages.end, int64_t(brought_in.size()));
    if (pages.first < last)
        std::fill(brought_in.begin() + pages.first, brought_in.begin() + last, uint8_t{0});
    use_large_pages(pages);
#else
    (void)pages;
#endif
}

void be_bitmap::use_large_pages(page_span pages)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (!mapping)
        return;
    pages.first = std::max<int64_t>(pages.first, 0);
    pages.end = std::min<int64_t>(pages.end, int64_t(small_pages.size()));
    // Each run of pages that took small pages takes large ones again.
    for (int64_t p = pages.first; p < pages.end;) {
        if (!small_pages[size_t(p)]) {
            ++p;
            continue;
        }
        const int64_t first = p;
        while (p < pages.end && small_pages[size_t(p)])
            small_pages[size_t(p++)] = 0;
        advise_pages({first, p}, MADV_HUGEPAGE);
    }
#else
    (void)pages;
#endif
}

void be_bitmap::use_small_pages(int32_t first, int32_t end)
{
#if defined(__linux__) && defined(MADV_NOHUGEPAGE)
    const page_span pages = pages_of_rows(first, end);
    if (pages.empty())
        return;
    advise_pages(pages, MADV_NOHUGEPAGE);
    std::fill(small_pages.begin() + pages.first, small_pages.begin() + pages.end, uint8_t{1});
#else
    (void)first;
    (void)end;
#endif
}

int64_t be_bitmap::page_to_bring_in(int32_t first, int32_t end) const
{
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    const page_span pages = pages_of_rows(first, end);
    for (int64_t p = pages.first; p < pages.end; ++p)
        if (!brought_in[size_t(p)])
            return p;
#else
    (void)first;
    (void)end;
#endif
    return -1;
}

void be_bitmap::bring_page_in(int64_t page)
{
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    const uint64_t begin = uint64_t(page) * kLargePage;
    const uint64_t stop = std::min(byte_size(width, height), begin + kLargePage);
    // Fresh memory reads zero either way; a failure only leaves the page to its first touch.
    madvise(reinterpret_cast<char*>(cells) + begin, size_t(stop - begin), MADV_POPULATE_WRITE);
    brought_in[size_t(page)] = 1;
#else
    (void)page;
#endif
}

be_bitmap::~be_bitmap()
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (mapping) {
        munmap(mapping, mapped_bytes);
        return;
    }
#endif
    std::free(cells);
}

}  // namespace paint
