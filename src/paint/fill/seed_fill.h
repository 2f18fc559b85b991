#pragma once
// The scanline seed fill: the pixels around a seed that match a rule, found span by span with a
// stack of pending spans, then written into a target (an 8-bit mask, or the picture's
// selection). One template over the source and its match rule (a boundary map, the working
// sheet's 16-bit copy of the current layer, the picture's composite) and the target. The region
// is collected in the `visited` map first and written only when the search has completed, so a
// fill that runs out of memory leaves the target as it was and throws kv_bad_alloc.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "paint/bitmap/be_bitmap.h"
#include "paint/bitmap/bitmap.h"
#include "paint/bitmap/dib.h"

namespace paint {

class Pic;

// Busy-cursor scope: a fill that runs longer than the timeout turns the toolkit screen's cursor
// to busy (2); the scope's end restores the cursor it found.
class c_set_cursor {
public:
    explicit c_set_cursor(int timeout_ms);
    virtual ~c_set_cursor();
    c_set_cursor(const c_set_cursor&) = delete;
    c_set_cursor& operator=(const c_set_cursor&) = delete;
    // Milliseconds since the scope began; past the timeout the cursor turns busy.
    uint32_t poll();

    bool busy = false;
    int32_t timeout_ms;
    uint32_t start_ms;
    int32_t saved_cursor = 0;
};

struct seed_span {
    int32_t row, x0, x1;   // x1 exclusive
};

using span_stack_alloc_fn = void* (*)(size_t bytes);
// Replaces the allocator of the span stacks (null restores the C allocator); returns the old one.
span_stack_alloc_fn set_span_stack_allocator(span_stack_alloc_fn alloc);

// The pending spans: room for 10000 at first, doubling when full; kv_bad_alloc when it cannot.
class seed_fill_stack {
public:
    seed_fill_stack();
    virtual ~seed_fill_stack();
    seed_fill_stack(const seed_fill_stack&) = delete;
    seed_fill_stack& operator=(const seed_fill_stack&) = delete;

    void push(seed_span span);
    bool pop(seed_span& span);

    seed_span* items = nullptr;
    int32_t capacity = 0;
    int32_t count = 0;
};

// Sources with their match rules.
struct c_src_bitmap_byte {   // a boundary map: 0 is fillable
    const c_bitmap<unsigned char>* bitmap;
    bool match(int x, int y) const { return bitmap->row(y)[x] == 0; }
};

struct c_src_color_bitmap {   // 16-bit cells; ranges blue, green, red, alpha as low, high pairs
    const be_bitmap* bitmap;
    int32_t range[8];
    bool match(int x, int y) const
    {
        const be_cell& c = bitmap->row(y)[x];
        return c.b >= range[0] && c.b <= range[1] && c.g >= range[2] && c.g <= range[3] && c.r >= range[4] &&
               c.r <= range[5] && c.alpha >= range[6] && c.alpha <= range[7];
    }
};

struct c_src_dib24 {   // the bordered composite: pixel (x, y) at (x + 1, y + 1); blue, green, red
    const c_dib24_base* dib;
    int32_t range[6];
    bool match(int x, int y) const
    {
        const unsigned char* p = dib->pixel_ptr(x + 1, y + 1);
        return p[0] >= range[0] && p[0] <= range[1] && p[1] >= range[2] && p[1] <= range[3] && p[2] >= range[4] &&
               p[2] <= range[5];
    }
};

// The ranges of the sheet source around a colour (16-bit alpha, red, green, blue) with the
// tolerance t: a transparent colour matches every colour of alpha up to 256 t; any other never
// matches alpha 0.
void make_col_range(int32_t out[8], int alpha, int red, int green, int blue, int t);

// Targets: a span [a, b) of a row is written.
struct c_fill_bitmap_obj {
    c_bitmap<unsigned char>* bitmap;
    void write(int row, int a, int b) const;
};

struct c_fill_select_obj {
    unsigned char value;
    Pic* picture;
    c_bitmap_shift<unsigned char>* selection;
    void write(int row, int a, int b) const;
};

// The fill over one source. Bounds are the picture (or the size square around the seed); the
// box is the written spans' (x1, y1 exclusive).
class seed_fill_core {
public:
    seed_fill_core(int width, int height);
    virtual ~seed_fill_core() = default;

    int32_t width, height;
    std::unique_ptr<c_bitmap<unsigned char>> visited;
    int32_t top = 0, bottom, left = 0, right;
    int32_t x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    seed_fill_stack stack;

protected:
    // Sets the bounds and clears `visited` over them; false when the seed lies outside them.
    bool set_bounds(int x, int y, bool use_size, int size);
    // Writes every visited run of the box through the target.
    template <class Target>
    void write_region(const Target& target) const;
};

template <class Source, class Target>
class c_seed_fill : public seed_fill_core {
public:
    c_seed_fill(const Source& source, const Target& target, int width, int height)
        : seed_fill_core(width, height), source_(source), target_(target)
    {
    }

    // The region connected to the seed (or, not contiguous, every matching pixel of the
    // bounds). A seed outside the picture fills nothing (empty box). Returns whether it ran.
    bool fill(c_set_cursor* cursor, int x, int y, bool use_size, int size, bool contiguous);
    void fill_all(int x, int y, bool use_size, int size);

private:
    void scan(int row, int m, int n);

    Source source_;
    Target target_;
};

template <class Target>
void seed_fill_core::write_region(const Target& target) const
{
    for (int row = y0; row < y1; ++row) {
        const unsigned char* v = visited->row(row);
        for (int x = x0; x < x1;) {
            if (!v[x]) {
                ++x;
                continue;
            }
            const int a = x;
            while (x < x1 && v[x])
                ++x;
            target.write(row, a, x);
        }
    }
}

template <class Source, class Target>
bool c_seed_fill<Source, Target>::fill(c_set_cursor* cursor, int x, int y, bool use_size, int size, bool contiguous)
{
    if (x < 0 || y < 0 || x >= width || y >= height) {
        x0 = x1 = y0 = y1 = 0;
        return false;
    }
    if (!contiguous) {
        fill_all(x, y, use_size, size);
        return true;
    }
    if (!set_bounds(x, y, use_size, size)) {
        x0 = x1 = y0 = y1 = 0;
        return false;
    }
    x0 = x;
    x1 = x + 1;
    y0 = y;
    y1 = y + 1;
    seed_span span{y, x, x + 1};
    do {
        const int row = span.row;
        y0 = std::min(y0, row);
        y1 = std::max(y1, row + 1);
        if (cursor && row % 128 == 0)
            cursor->poll();
        int m = span.x0 - 1;
        while (m >= left && source_.match(m, row))
            --m;
        ++m;
        int n = span.x1 - 1;
        while (n < right && source_.match(n, row))
            ++n;
        x0 = std::min(x0, m);
        x1 = std::max(x1, n);
        if (n >= m) {
            std::fill(visited->row(row) + m, visited->row(row) + n, 1);
            if (row + 1 < bottom)
                scan(row + 1, m, n);
            if (top < row)
                scan(row - 1, m, n);
        }
    } while (stack.pop(span));
    write_region(target_);
    return true;
}

template <class Source, class Target>
void c_seed_fill<Source, Target>::scan(int row, int m, int n)
{
    const unsigned char* v = visited->row(row);
    for (int x = m; x < n;) {
        if (!source_.match(x, row)) {
            ++x;
            continue;
        }
        const int a = x;
        while (x < n && source_.match(x, row))
            ++x;
        if (!v[a])
            stack.push({row, a, x});
    }
}

template <class Source, class Target>
void c_seed_fill<Source, Target>::fill_all(int x, int y, bool use_size, int size)
{
    if (!set_bounds(x, y, use_size, size)) {
        x0 = x1 = y0 = y1 = 0;
        return;
    }
    for (int row = top; row < bottom; ++row) {
        unsigned char* v = visited->row(row);
        for (int c = left; c < right; ++c)
            v[c] = source_.match(c, row) ? 1 : 0;
    }
    x0 = left;
    x1 = right;
    y0 = top;
    y1 = bottom;
    write_region(target_);
}

}  // namespace paint
