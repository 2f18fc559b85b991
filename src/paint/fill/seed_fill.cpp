/*
 * Supplies the parts of the span fill that do not depend on the pixel source: the pending-span
 * stack, the colour ranges, the bounds and the span writers, plus the busy cursor polled while a
 * connected fill runs. Such a fill sets its bounds and clears its map, pushes and pops spans until
 * the stack is empty, and only then hands the finished runs to a target. The span allocator is one
 * shared pointer, so replacing it affects the later allocations of every stack.
 */
#include "paint/fill/seed_fill.h"

#include <cstdlib>
#include <cstring>

#include "paint/base/kv_bad_alloc.h"
#include "paint/picture/pic.h"
#include "paint/base/screen.h"
#include "platform/win32_time.h"

namespace paint {

namespace {

constexpr int kBusyCursor = 2;
constexpr int32_t kFirstSpans = 10000;

span_stack_alloc_fn g_span_alloc = nullptr;

void* alloc_spans(size_t bytes)
{
    return g_span_alloc ? g_span_alloc(bytes) : std::malloc(bytes);
}

}  // namespace

c_set_cursor::c_set_cursor(int timeout) : timeout_ms(timeout), start_ms(timeGetTime())
{
    if (TScreen* screen = get_toolkit_screen())
        saved_cursor = screen->cursor_id;
}

c_set_cursor::~c_set_cursor()
{
    if (TScreen* screen = get_toolkit_screen())
        screen->cursor_id = saved_cursor;
}

uint32_t c_set_cursor::poll()
{
    TScreen* screen = get_toolkit_screen();
    if (busy) {
        if (screen)
            screen->cursor_id = kBusyCursor;
        return 0;
    }
    // Unsigned subtraction keeps the elapsed time right even when the millisecond counter wraps
    // past zero between the two readings.
    const uint32_t elapsed = timeGetTime() - start_ms;
    if (elapsed <= static_cast<uint32_t>(timeout_ms))
        return elapsed;
    if (screen)
        screen->cursor_id = kBusyCursor;
    busy = true;
    return elapsed;
}

span_stack_alloc_fn set_span_stack_allocator(span_stack_alloc_fn alloc)
{
    const span_stack_alloc_fn old = g_span_alloc;
    g_span_alloc = alloc;
    return old;
}

seed_fill_stack::seed_fill_stack()
{
    // A failed first allocation does not throw here: capacity stays 0, so the first push tries
    // again and throws if that fails too.
    items = static_cast<seed_span*>(alloc_spans(sizeof(seed_span) * kFirstSpans));
    capacity = items ? kFirstSpans : 0;
}

seed_fill_stack::~seed_fill_stack()
{
    // Blocks are released with the C library's free, so a replacement allocator must return memory
    // that free accepts.
    std::free(items);
}

void seed_fill_stack::push(seed_span span)
{
    if (count == capacity) {
        // Twice the room (at least the first size); the spans on the stack move over.
        if (capacity > (INT32_MAX / 2) / int32_t(sizeof(seed_span)))
            throw kv_bad_alloc();
        const int32_t grown = capacity ? capacity * 2 : kFirstSpans;
        auto* bigger = static_cast<seed_span*>(alloc_spans(sizeof(seed_span) * size_t(grown)));
        // Throwing before items is touched leaves the stack and its spans intact.
        if (!bigger)
            throw kv_bad_alloc();
        if (count)
            std::memcpy(bigger, items, sizeof(seed_span) * size_t(count));
        std::free(items);
        items = bigger;
        capacity = grown;
    }
    items[count++] = span;
}

bool seed_fill_stack::pop(seed_span& span)
{
    if (count == 0)
        return false;
    span = items[--count];
    return true;
}

void make_col_range(int32_t out[8], int alpha, int red, int green, int blue, int t)
{
    const int spread = 256 * t;
    const int channel[3] = {blue, green, red};
    for (int i = 0; i < 3; ++i) {
        out[2 * i] = std::max(0, channel[i] - spread);
        out[2 * i + 1] = std::min(65535, channel[i] + spread);
    }
    // The lower bound of 1 keeps fully transparent pixels out: alpha 2000 with t = 10 gives 1 to
    // 4560, not 0 to 4560.
    out[6] = std::max(1, alpha - spread);
    out[7] = std::min(65535, alpha + spread);
    if (alpha != 0)
        return;
    for (int i = 0; i < 3; ++i) {
        out[2 * i] = 0;
        out[2 * i + 1] = INT32_MAX;
    }
    out[6] = 0;
    out[7] = std::min(65535, spread);
}

void c_fill_bitmap_obj::write(int row, int a, int b) const
{
    std::memset(bitmap->row(row) + a, 255, size_t(b - a));
}

void c_fill_select_obj::write(int row, int a, int b) const
{
    picture->has_selection = 1;
    // The tiles under the span are saved before memset overwrites them. As b is exclusive, the
    // last column comes from b - 1: a span 60 to 128 touches columns 0 and 1, not 2.
    for (int col = a / 64; col <= (b - 1) / 64; ++col)
        picture->save_selection_tile(col, row / 64);
    std::memset(selection->row(row) + a, value, size_t(b - a));
}

seed_fill_core::seed_fill_core(int w, int h)
    : width(w), height(h), visited(std::make_unique<c_bitmap<unsigned char>>(w, h)), bottom(h), right(w)
{
}

bool seed_fill_core::set_bounds(int x, int y, bool use_size, int size)
{
    if (use_size) {
        // The square is half-open and clipped to the picture: x = 100 with size 20 covers columns
        // 80 to 119. Size 0 leaves it empty, so the seed test below fails.
        top = std::max(y - size, 0);
        bottom = std::min(y + size, height);
        left = std::max(x - size, 0);
        right = std::min(x + size, width);
    }
    if (x < left || x >= right || y < top || y >= bottom)
        return false;
    visited->fill_rect(left, top, right - left, bottom - top, 0);
    return true;
}

}  // namespace paint
