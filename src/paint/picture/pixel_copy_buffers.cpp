/*
 * Hands out 16 KiB buffers cut from 2 MiB blocks, tracking the taken ones in two 64-bit words per
 * block. take() searches the blocks in order and maps a new one only when all are full; give()
 * finds the owner by address range and unmaps a block once both its words are 0. The object takes
 * no lock, so calls on it must not overlap.
 */
#include "paint/picture/pixel_copy_buffers.h"

#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#else
#include <cstdlib>
#endif

namespace paint {

namespace {

// A block of `bytes` (a multiple of the large page) aligned to its size: mapped twice as long,
// the ends cut off.
uint8_t* map_block(size_t bytes)
{
#if defined(__linux__)
    void* mapping = mmap(nullptr, 2 * bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED)
        return nullptr;
    auto* const begin = static_cast<uint8_t*>(mapping);
    // Rounds up to a multiple of `bytes`, which must be a power of two for the mask to work. With
    // 0x200000 bytes and a mapping at 0x7f0000123000 the block starts at 0x7f0000200000; 0xdd000
    // bytes are cut before it and 0x123000 after.
    auto* const block = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(begin) + bytes - 1) & ~uintptr_t(bytes - 1));
    if (block > begin)
        munmap(begin, size_t(block - begin));
    if (block + bytes < begin + 2 * bytes)
        munmap(block + bytes, size_t(begin + 2 * bytes - block - bytes));
#if defined(MADV_HUGEPAGE)
    madvise(block, bytes, MADV_HUGEPAGE);
#endif
    return block;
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
    // Unmaps blocks that still have taken buffers too, so no buffer may be used after the object
    // is gone.
    for (const block& b : blocks)
        unmap_block(b.base, kBlockBytes);
}

uint8_t* pixel_copy_buffers::take()
{
    for (block& b : blocks)
        for (int w = 0; w < 2; ++w) {
            // Must come before the bit search, since __builtin_ctzll is undefined for 0.
            if (b.used[w] == ~uint64_t{0})
                continue;
            const int slot = __builtin_ctzll(~b.used[w]);
            b.used[w] |= uint64_t{1} << slot;
            return b.base + size_t(64 * w + slot) * kBytes;
        }
    blocks.reserve(blocks.size() + 1);   // before the block, so that it is never lost
    uint8_t* base = map_block(kBlockBytes);
    if (!base)
        throw std::bad_alloc();
    blocks.push_back({base, {1, 0}});
    return base;
}

void pixel_copy_buffers::give(uint8_t* buffer)
{
    for (size_t i = 0; i < blocks.size(); ++i) {
        block& b = blocks[i];
        if (buffer < b.base || buffer >= b.base + kBlockBytes)
            continue;
        // Address 1097728 bytes into the block is slot 67: word 1, bit 3.
        const size_t slot = size_t(buffer - b.base) / kBytes;
        b.used[slot / 64] &= ~(uint64_t{1} << slot % 64);
        if (!b.used[0] && !b.used[1]) {
            unmap_block(b.base, kBlockBytes);
            blocks.erase(blocks.begin() + std::ptrdiff_t(i));
        }
        return;
    }
}

}  // namespace paint
