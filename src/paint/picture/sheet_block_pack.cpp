#include "paint/picture/sheet_block_pack.h"

#include <cstring>

namespace paint {

namespace {

constexpr int kSide = 64;
constexpr int kWordsPerCell = int(sizeof(be_cell) / sizeof(uint32_t));
static_assert(sizeof(be_cell) % sizeof(uint32_t) == 0, "a cell is whole 32-bit words");

// The cell's words XOR those of the cell before it in the block (row by row; zero before the
// first): a run of equal cells becomes a run of zero words.
struct cell_words {
    uint32_t w[kWordsPerCell];
};

cell_words words_of(const be_cell& cell)
{
    cell_words out;
    std::memcpy(out.w, &cell, sizeof cell);
    return out;
}

void put_word(std::vector<uint8_t>& out, uint32_t word)
{
    const size_t at = out.size();
    out.resize(at + sizeof word);
    std::memcpy(out.data() + at, &word, sizeof word);
}

uint32_t get_word(const uint8_t*& in)
{
    uint32_t word;
    std::memcpy(&word, in, sizeof word);
    in += sizeof word;
    return word;
}

}  // namespace

// The record is a run of tokens over the block's 64 x 64 x 3 difference words: a token word
// holds the count of zero words (high half) and of the words that follow it as they are (low
// half). An empty record is a block of zeros.
std::vector<uint8_t> pack_sheet_block(const be_cell* cells, int32_t stride)
{
    constexpr int kWords = kSide * kSide * kWordsPerCell;
    uint32_t diff[kWords];
    cell_words prev{};
    bool any = false;
    int n = 0;
    for (int y = 0; y < kSide; ++y) {
        const be_cell* row = cells + int64_t(y) * stride;
        for (int x = 0; x < kSide; ++x) {
            const cell_words now = words_of(row[x]);
            for (int k = 0; k < kWordsPerCell; ++k) {
                diff[n + k] = now.w[k] ^ prev.w[k];
                any = any || now.w[k] != 0;
            }
            n += kWordsPerCell;
            prev = now;
        }
    }
    std::vector<uint8_t> out;
    if (!any)
        return out;
    for (int i = 0; i < kWords;) {
        int zeros = 0;
        while (i + zeros < kWords && diff[i + zeros] == 0)
            ++zeros;
        int literal = 0;
        while (i + zeros + literal < kWords && diff[i + zeros + literal] != 0)
            ++literal;
        put_word(out, uint32_t(zeros) << 16 | uint32_t(literal));
        for (int k = 0; k < literal; ++k)
            put_word(out, diff[i + zeros + k]);
        i += zeros + literal;
    }
    out.shrink_to_fit();
    return out;
}

void unpack_sheet_block(be_cell* cells, int32_t stride, const std::vector<uint8_t>& packed)
{
    constexpr int kWords = kSide * kSide * kWordsPerCell;
    uint32_t diff[kWords] = {};
    const uint8_t* in = packed.data();
    const uint8_t* end = in + packed.size();
    for (int i = 0; in < end;) {
        const uint32_t token = get_word(in);
        i += int(token >> 16);
        for (uint32_t k = 0; k < (token & 0xffff); ++k)
            diff[i++] = get_word(in);
    }
    cell_words prev{};
    int n = 0;
    for (int y = 0; y < kSide; ++y) {
        be_cell* row = cells + int64_t(y) * stride;
        for (int x = 0; x < kSide; ++x) {
            for (int k = 0; k < kWordsPerCell; ++k)
                prev.w[k] ^= diff[n + k];
            std::memcpy(&row[x], prev.w, sizeof(be_cell));
            n += kWordsPerCell;
        }
    }
}

}  // namespace paint
