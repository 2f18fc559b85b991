#pragma once
// Buffers for copies of a tile's pixels, 128 to a block of memory aligned to a large page and
// advised to take one: fresh memory would otherwise cost a page fault on every 4 KiB, hundreds of
// them at one undo, each far dearer than the copy. The system gets a block back when its last
// buffer is given back.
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
    static constexpr int kPerBlock = 128;
    static constexpr size_t kBlockBytes = kPerBlock * kBytes;
    struct block {
        uint8_t* base;
        uint64_t used[2];   // bit k of word w: buffer 64 w + k is taken
    };
    std::vector<block> blocks;
};

}  // namespace paint
