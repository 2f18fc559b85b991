/*
 * Sizes and frees the flag words, 64 cells to a word.
 */
#include "paint/base/bit_grid.h"

#include <new>

#include "paint/base/kv_bad_alloc.h"

void c_bit_grid::init(int32_t new_cols, int32_t new_rows)
{
    if (new_cols < 0 || new_rows < 0)
        throw "error";
    const uint64_t cells = static_cast<uint64_t>(new_cols) * static_cast<uint64_t>(new_rows);
    std::vector<uint64_t> words;
    try {
        // Rounds up to whole words: 65 cells take 2.
        words.assign(static_cast<size_t>((cells + 63) / 64), 0);
    } catch (const std::bad_alloc&) {
        throw paint::kv_bad_alloc();
    }
    // Past the last throw, so a failed init changes no member.
    words_.swap(words);
    cols = new_cols;
    rows = new_rows;
}

void c_bit_grid::release()
{
    std::vector<uint64_t>().swap(words_);
    cols = 0;
    rows = 0;
}
