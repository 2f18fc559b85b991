#include "paint/picture/pixel_copy_buffers.h"

#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#else
#include <cstdlib>
#endif

namespace paint {

namespace {

uint8_t* map_block(size_t bytes)
{
#if defined(__linux__)
    void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    return block == MAP_FAILED ? nullptr : static_cast<uint8_t*>(block);
#else
    return static_cast<uint8_t*>(std::malloc(bytes));
#endif
}

void unmap_block(uint8_t* block, size_t bytes)
{
#if defined(__linux__)
    munmap(block, bytes);
#else
    (void)bytes;
    std::free(block);
#endif
}

}  // namespace

pixel_copy_buffers::~pixel_copy_buffers()
{
    for (const block& b : blocks)
        unmap_block(b.base, kBlockBytes);
}

uint8_t* pixel_copy_buffers::take()
{
    for (block& b : blocks) {
        if (b.used == ~uint64_t{0})
            continue;
        const int slot = __builtin_ctzll(~b.used);
        b.used |= uint64_t{1} << slot;
        return b.base + size_t(slot) * kBytes;
    }
    blocks.reserve(blocks.size() + 1);   // before the block, so that it is never lost
    uint8_t* base = map_block(kBlockBytes);
    if (!base)
        throw std::bad_alloc();
    blocks.push_back({base, 1});
    return base;
}

void pixel_copy_buffers::give(uint8_t* buffer)
{
    for (size_t i = 0; i < blocks.size(); ++i) {
        block& b = blocks[i];
        if (buffer < b.base || buffer >= b.base + kBlockBytes)
            continue;
        b.used &= ~(uint64_t{1} << size_t(buffer - b.base) / kBytes);
        if (!b.used) {
            unmap_block(b.base, kBlockBytes);
            blocks.erase(blocks.begin() + std::ptrdiff_t(i));
        }
        return;
    }
}

}  // namespace paint
