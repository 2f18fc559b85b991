#pragma once
// Flat bitmaps of one element per pixel, for masks and fill areas: c_bitmap owns its memory
// (one spare row before the first), c_bitmap_shift is a rectangle placed inside one.
//
// The bitmap area holds Windows-layout DIBs, RGB images, c_bitmap and the sheet's 16-bit be_bitmap,
// the disc filter that grows and shrinks masks (with its plain twin), tile/bitmap exchange, the
// clipboard's DIB blocks (the copy's block, the checked reading of a pasted one), the picture's
// reduced copies and the row kernels between tiles and its 24-bit composite (plain twins, an AVX2
// copy chosen at run time), clipboard and GDI scope helpers.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "paint/base/kv_bad_alloc.h"
#include "paint/base/task_mgr.h"

namespace paint {

namespace bitmap_detail {
// True when every element of the 64 x 64 block (col, row), clipped to width x height, is 0.
template <class T>
bool block_empty(const T* data, int64_t stride, int width, int height, int col, int row) {
    if (col < 0 || row < 0) return true;
    const int64_t x0 = int64_t{col} * 64, y0 = int64_t{row} * 64;
    const int64_t x1 = std::min<int64_t>(x0 + 64, width), y1 = std::min<int64_t>(y0 + 64, height);
    for (int64_t y = y0; y < y1; ++y) {
        const T* p = data + y * stride;
        for (int64_t x = x0; x < x1; ++x)
            if (p[x] != T()) return false;
    }
    return true;
}

// True when any of the n elements is not 0 (an or over the whole row, which vectorises).
template <class T>
bool any_set(const T* p, int64_t n) {
    T acc = T();
    for (int64_t i = 0; i < n; ++i) acc |= p[i];
    return acc != T();
}
}  // namespace bitmap_detail

// Asks a bitmap for elements that are all zero bytes.
struct zero_filled_t {};
inline constexpr zero_filled_t zero_filled{};

template <class T>
class c_bitmap {
public:
    // width x (height + 1) elements from the bitmap allocator; data starts one row in. Throws
    // "error" for a negative size and kv_bad_alloc when the memory is not available.
    c_bitmap(int w, int h) : width(w), height(h), stride(w), stride2(w) { allocate(false); }
    // The same, every byte zero: a large bitmap takes its memory only where it is written.
    c_bitmap(int w, int h, zero_filled_t) : width(w), height(h), stride(w), stride2(w) { allocate(true); }
    ~c_bitmap() { locked_free(buffer); }
    c_bitmap(const c_bitmap&) = delete;
    c_bitmap& operator=(const c_bitmap&) = delete;
    // A move hands the memory over; the bitmap moved from holds the other's (none for a new one).
    c_bitmap(c_bitmap&& other) noexcept : width(0), height(0), stride(0), stride2(0) { swap(other); }
    c_bitmap& operator=(c_bitmap&& other) noexcept {
        swap(other);
        return *this;
    }

    T* row(int y) const { return data + int64_t{y} * stride; }

    // Exchanges the memory and sizes with the other bitmap.
    void swap(c_bitmap& other) noexcept {
        std::swap(buffer, other.buffer);
        std::swap(data, other.data);
        std::swap(width, other.width);
        std::swap(height, other.height);
        std::swap(stride, other.stride);
        std::swap(stride2, other.stride2);
    }

    // Sets the rectangle, clipped to the bitmap; one that clips to nothing (beside the bitmap,
    // or of a negative size) sets nothing.
    void fill_rect(int x, int y, int w, int h, T value) {
        const int64_t x0 = std::max(x, 0), y0 = std::max(y, 0);
        const int64_t x1 = std::min<int64_t>(int64_t{x} + w, width), y1 = std::min<int64_t>(int64_t{y} + h, height);
        if (x1 <= x0 || y1 <= y0) return;
        for (int64_t r = y0; r < y1; ++r) std::fill(data + r * stride + x0, data + r * stride + x1, value);
    }

    // The rectangle between the corners (x0, y0) inclusive and (x1, y1) exclusive, as fill_rect.
    // Corners far apart would overflow a width, so they are clipped to the bitmap first.
    void fill_rect_corners(int x0, int y0, int x1, int y1, T value) {
        x0 = std::max(x0, 0), y0 = std::max(y0, 0);
        x1 = std::min(x1, width), y1 = std::min(y1, height);
        fill_rect(x0, y0, x1 - x0, y1 - y0, value);
    }

    // On a (2r + 1) x (2r + 1) bitmap: 1 where dx² + dy² <= r² from the centre (r, r), else 0.
    void fill_disc(int r) {
        if (r < 0 || int64_t{width} != 2 * int64_t{r} + 1 || height != width) throw "error";
        const int64_t rr = int64_t{r} * r;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const int64_t dx = x - r, dy = y - r;
                row(y)[x] = static_cast<T>(dx * dx + dy * dy <= rr ? 1 : 0);
            }
    }

    bool is_block_empty(int col, int row_) const {
        return bitmap_detail::block_empty(data, stride, width, height, col, row_);
    }

    T* buffer = nullptr;
    T* data = nullptr;
    int32_t width;
    int32_t height;
    int32_t stride;
    int32_t stride2;

private:
    void allocate(bool zero) {
        if (width < 0 || height < 0) throw "error";
        const uint64_t elements = static_cast<uint64_t>(width) * (static_cast<uint64_t>(height) + 1);
        if (elements > PTRDIFF_MAX / sizeof(T)) throw kv_bad_alloc();
        const size_t bytes = std::max<size_t>(elements * sizeof(T), 1);
        buffer = static_cast<T*>(zero ? locked_calloc(bytes) : locked_malloc(bytes));
        if (!buffer) throw kv_bad_alloc();
        data = buffer + width;
    }
};

template <class T>
class c_bitmap_shift {
public:
    // The w x h rectangle at (x, y) of a bitmap, deleting the bitmap at the end when it owns it.
    // Throws "error" for a rectangle that does not lie inside the bitmap.
    c_bitmap_shift(c_bitmap<T>* base, int x, int y, int w, int h, bool owns_base)
        : bitmap(base), width(w), height(h), stride(base->stride), owns(owns_base) {
        if (x < 0 || y < 0 || w < 0 || h < 0 || int64_t{x} + w > base->width || int64_t{y} + h > base->height) {
            if (owns) delete base;
            throw "error";
        }
        data = base->row(y) + x;
    }
    ~c_bitmap_shift() {
        if (owns) delete bitmap;
    }
    c_bitmap_shift(const c_bitmap_shift&) = delete;
    c_bitmap_shift& operator=(const c_bitmap_shift&) = delete;

    T* row(int y) const { return data + int64_t{y} * stride; }

    bool is_block_empty(int col, int row_) const {
        return bitmap_detail::block_empty(data, stride, width, height, col, row_);
    }

    bool is_block_set(int col, int row_) const { return !is_block_empty(col, row_); }

    // Extremes of the elements that are not 0 inside the w x h rectangle at the origin, clipped
    // to this one: the first and the last such row, the smallest and the largest such column;
    // -1 when every element there is 0.
    int content_top(int w, int h) const {
        const int cw = std::min(w, width), ch = std::min(h, height);
        for (int y = 0; y < ch; ++y)
            if (bitmap_detail::any_set(row(y), cw)) return y;
        return -1;
    }
    int content_bottom(int w, int h) const {
        const int cw = std::min(w, width), ch = std::min(h, height);
        for (int y = ch - 1; y >= 0; --y)
            if (bitmap_detail::any_set(row(y), cw)) return y;
        return -1;
    }
    int content_left(int w, int h) const {
        const int cw = std::min(w, width), ch = std::min(h, height);
        int best = cw;
        for (int y = 0; y < ch; ++y) {
            const T* p = row(y);
            if (!bitmap_detail::any_set(p, best)) continue;
            for (int x = 0; x < best; ++x)
                if (p[x] != T()) best = x;
        }
        return best < cw ? best : -1;
    }
    int content_right(int w, int h) const {
        const int cw = std::min(w, width), ch = std::min(h, height);
        int best = -1;
        for (int y = 0; y < ch; ++y) {
            const T* p = row(y);
            if (!bitmap_detail::any_set(p + best + 1, cw - best - 1)) continue;
            for (int x = cw - 1; x > best; --x)
                if (p[x] != T()) best = x;
        }
        return best;
    }

    // Copies this rectangle into b over the size both have.
    void copy_into(c_bitmap<T>& b) const {
        const int w = std::min(width, b.width), h = std::min(height, b.height);
        for (int y = 0; y < h; ++y) std::memcpy(b.row(y), row(y), sizeof(T) * static_cast<size_t>(w));
    }

    // Every element of b over the size both have becomes the larger of itself and this one's.
    void max_into(c_bitmap<T>& b) const {
        const int w = std::min(width, b.width), h = std::min(height, b.height);
        for (int y = 0; y < h; ++y) {
            const T* s = row(y);
            T* d = b.row(y);
            for (int x = 0; x < w; ++x) d[x] = std::max(d[x], s[x]);
        }
    }

    c_bitmap<T>* bitmap;
    T* data = nullptr;
    int32_t width;
    int32_t height;
    int32_t stride;
    bool owns;
};

}  // namespace paint
