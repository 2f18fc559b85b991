#pragma once
// The working sheet's pixels: 12-byte cells of 16-bit channels with one border cell on every
// side. A channel holds an 8-bit value v as v x 256, so 65280 is full; kernels may leave values
// up to 65535.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace paint {

struct be_cell {
    uint16_t alpha;
    uint16_t b;
    uint16_t g;
    uint16_t r;
    uint8_t inner;   // accumulator of the border effect's inner pass
    uint8_t outer;   // accumulator of the border effect's outer pass
    uint8_t stamp;   // stroke stamp, or the channel layer's alpha while a channel tile is loaded
    uint8_t spare;
};
static_assert(sizeof(be_cell) == 12, "a sheet cell is 12 bytes");

class be_bitmap {
public:
    // Every cell, border included, starts at zero. When the memory cannot be had the size is
    // traced and kv_bad_alloc is thrown.
    be_bitmap(uint32_t width, int32_t height);
    ~be_bitmap();
    be_bitmap(const be_bitmap&) = delete;
    be_bitmap& operator=(const be_bitmap&) = delete;

    // Bytes taken by a bitmap of that size, borders included; 0 when it does not fit 64 bits.
    static uint64_t byte_size(uint32_t width, int32_t height);

    be_cell* row(int32_t y) const { return data + static_cast<int64_t>(y) * stride; }

    // Rows first .. end - 1, where -1 and height are the border rows.
    struct row_span {
        int32_t first = 0;
        int32_t end = 0;
        bool empty() const { return first >= end; }
    };
    // Large pages first .. end - 1 of a bitmap mapped on them, counted from the first cell.
    struct page_span {
        int64_t first = 0;
        int64_t end = 0;
        bool empty() const { return first >= end; }
    };
    // True when the bitmap lies on large pages, whose memory release_pages gives back.
    bool gives_memory_back() const { return mapping != nullptr; }
    // The large pages that hold any of the rows; empty for a bitmap not mapped on them.
    page_span pages_of_rows(int32_t first, int32_t end) const;
    // The rows the pages hold, partly or whole.
    row_span rows_of_pages(page_span pages) const;
    // Gives the memory of the pages back to the system; their cells read as zero afterwards.
    // They take large pages again at their next use, also those use_small_pages gave small ones.
    void release_pages(page_span pages);
    // The large pages that hold the rows take small pages at their first use from now on, until
    // given back; a page that holds memory already keeps it.
    void use_small_pages(int32_t first, int32_t end);
    // The pages that took small pages take large ones at their next use again; memory they hold
    // stays as it is.
    void use_large_pages(page_span pages);
    // Every page of the bitmap.
    page_span all_pages() const { return {0, int64_t(small_pages.size())}; }
    // The first of the large pages that hold the rows not brought in since it was last given back
    // (-1: none). A first touch of a large page can cost milliseconds of the system's work, which
    // a caller with a share of the thread's time spends a page at a time, not many within one
    // painting call.
    int64_t page_to_bring_in(int32_t first, int32_t end) const;
    // Brings in the memory of a large page of page_to_bring_in. The cells do not change.
    void bring_page_in(int64_t page);

    be_cell* cells = nullptr;   // the allocation
    be_cell* data = nullptr;    // the cell at column 0, row 0
    int32_t stride = 0;         // width + 2, in cells
    uint32_t width = 0;
    int32_t height = 0;

private:
    static constexpr uint64_t kLargePage = uint64_t{2} << 20;
    be_cell* map_large(uint64_t bytes);
    uint64_t row_bytes() const { return uint64_t(stride) * sizeof(be_cell); }
    // Advises the pages to take large or small pages, the last one whole.
    void advise_pages(page_span pages, int advice);
    void* mapping = nullptr;   // the mapping of a large bitmap, which holds the cells
    size_t mapped_bytes = 0;
    std::vector<uint8_t> small_pages;   // per large page: advised to take small pages
    std::vector<uint8_t> brought_in;    // per large page: brought in since last given back
};

}  // namespace paint
