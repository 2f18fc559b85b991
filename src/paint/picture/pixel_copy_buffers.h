#pragma once
// Buffers for copies of a tile's pixels, 64 to a block of memory that the system maps whole when
// the block is made (fresh memory would otherwise cost a page fault on every 4 KiB, hundreds of
// them at one undo) and gets back when the block's last buffer is given back.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace paint {

class pixel_copy_buffers {
public:
    static constexpr size_t kBytes = 64 * 64 * 4;

    pixel_copy_buffers() = default;
    ~pixel_copy_buffers();
    pixel_copy_buffers(const pixel_copy_buffers&) = delete;
    pixel_copy_buffers& operator=(const pixel_copy_buffers&) = delete;

    // A buffer of kBytes; std::bad_alloc when no memory can be had.
    uint8_t* take();
    void give(uint8_t* buffer);

private:
    static constexpr int kPerBlock = 64;
    static constexpr size_t kBlockBytes = kPerBlock * kBytes;
    struct block {
        uint8_t* base;
        uint64_t used;   // bit k: buffer k is taken
    };
    std::vector<block> blocks;
};

}  // namespace paint
