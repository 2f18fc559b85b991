#include "paint/bitmap/be_bitmap.h"

#include <cstdlib>
#include <string>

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
    cells = static_cast<be_cell*>(std::calloc(bytes / sizeof(be_cell), sizeof(be_cell)));
    if (!cells) {
        trace_failed_size(w, h);
        throw kv_bad_alloc();
    }
    stride = static_cast<int32_t>(w + 2);
    data = cells + stride + 1;
}

be_bitmap::~be_bitmap()
{
    std::free(cells);
}

}  // namespace paint
