/*
 * Spreads strong mask values over a disc and merges masks into a picture's selection, both block
 * by block. Growing and shrinking share one kernel: the comparison passed in decides whether the
 * larger or the smaller value wins. The blocks with content are flagged first, then each block
 * near a flagged one is stamped from the untouched source into a second bitmap, which the in-place
 * forms copy back at the end. The selection merges skip tiles that cannot change and save each
 * remaining tile before writing to it.
 */
#include "paint/fill/mask_ops.h"

#include <algorithm>
#include <functional>

#include "paint/base/int_grid.h"
#include "paint/picture/pic.h"
#include "paint/tiles/tiles.h"

namespace paint {

namespace {

using mask = c_bitmap<unsigned char>;

struct block_range {
    int col0, col1, row0, row1;   // inclusive start, exclusive end
};

// Rounds up, so a partly covered last block counts: 130 pixels make 3 blocks.
int block_count(int size)
{
    return (size + kTileSide - 1) / kTileSide;
}

std::unique_ptr<mask> make_disc(int r)
{
    // A larger radius could carry a value past the adjacent blocks, which are all that
    // block_near_content looks at. The side 2r + 1 puts the disc's centre at (r, r).
    if (r < 0 || r > kMaxMaskRadius)
        throw "error";
    auto disc = std::make_unique<mask>(2 * r + 1, 2 * r + 1);
    disc->fill_disc(r);
    return disc;
}

// The value at (x, y) spreads into `out` over the disc, inside the box the runs of weaker values
// through its row and column span. `weaker` (a, b) is true when a gives way to b.
template <class Weaker>
void stamp_pixel(const mask& src, mask& out, const mask& disc, int r, int x, int y, Weaker weaker)
{
    const unsigned char t = src.row(y)[x];
    const unsigned char* line = src.row(y);
    // Each run stops at the first pixel that is not weaker, equal values included, or at the
    // radius or the bitmap's edge. Inside an area of one value the box is therefore the pixel
    // alone, and large flat areas cost little.
    int left = x - 1;
    while (left >= std::max(0, x - r) && weaker(line[left], t))
        --left;
    int right = x + 1;
    while (right <= std::min(x + r, src.width - 1) && weaker(line[right], t))
        ++right;
    int top = y - 1;
    while (top >= std::max(0, y - r) && weaker(src.row(top)[x], t))
        --top;
    // The upward run stopped one row too far, and the row loop starts at top itself; left stays
    // exclusive because the column loop starts at left + 1.
    ++top;
    int bottom = y + 1;
    while (bottom <= std::min(y + r, src.height - 1) && weaker(src.row(bottom)[x], t))
        ++bottom;
    for (int v = top; v < bottom; ++v) {
        // Shifted so that d can be indexed by the picture column: with x = 10 and r = 3, d[7] is
        // the disc's column 0 and d[10] its centre.
        const unsigned char* d = disc.row(v - y + r) + r - x;
        unsigned char* o = out.row(v);
        for (int u = left + 1; u < right; ++u)
            if (d[u] && weaker(o[u], t))
                o[u] = t;
    }
}

// The kernel over block (col, row) from src into out. `spent` is the value that spreads nowhere
// (0 for the maximum, 255 for the minimum).
template <class Weaker>
void stamp_block(const mask& src, mask& out, const mask& disc, int r, int col, int row, unsigned char spent,
                 Weaker weaker)
{
    // Only the source pixels are limited to the block. A stamp is limited by the bitmap, so it can
    // write into the neighbouring blocks too.
    const int x1 = std::min(col * kTileSide + kTileSide, src.width), y1 = std::min(row * kTileSide + kTileSide, src.height);
    for (int y = row * kTileSide; y < y1; ++y)
        for (int x = col * kTileSide; x < x1; ++x)
            if (src.row(y)[x] != spent)
                stamp_pixel(src, out, disc, r, x, y, weaker);
}

// Flags each block of the range that has content in src.
void flag_blocks(const mask& src, const block_range& range, c_int_grid& flags)
{
    // The grid spans the whole bitmap so that absolute block positions index it, but only blocks
    // inside the range are examined and flagged.
    flags.init(block_count(src.width), block_count(src.height));
    for (int row = range.row0; row < range.row1; ++row)
        for (int col = range.col0; col < range.col1; ++col)
            if (!src.is_block_empty(col, row))
                flags.set(col, row, 1);
}

// Tests the block and its neighbours, up to nine, cut at the grid's edge. One block each way is
// enough because the radius is at most a block's side.
bool block_near_content(const c_int_grid& flags, int cols, int rows, int col, int row)
{
    for (int r = std::max(0, row - 1); r <= std::min(rows - 1, row + 1); ++r)
        for (int c = std::max(0, col - 1); c <= std::min(cols - 1, col + 1); ++c)
            if (flags.get(c, r))
                return true;
    return false;
}

// Grow (maximum) or shrink (minimum) in place through work.
void morph(mask& bitmap, int r, mask& work, int x0, int y0, int x1, int y1, bool grow)
{
    if (work.width != bitmap.width || work.height != bitmap.height)
        throw "error";
    const auto disc = make_disc(r);
    // The start value is the one that loses every comparison: 0 when the larger value wins, 255
    // when the smaller does. Blocks that are never visited keep it.
    work.fill_rect(0, 0, work.width, work.height, grow ? 0 : 255);
    const int cols = block_count(bitmap.width), rows = block_count(bitmap.height);
    // x1 and y1 are exclusive, hence the - 1: x1 = 128 ends with block column 1, x1 = 129 takes in
    // column 2.
    const block_range range{std::max(0, x0 / kTileSide), std::min(cols - 1, (x1 - 1) / kTileSide) + 1,
                            std::max(0, y0 / kTileSide), std::min(rows - 1, (y1 - 1) / kTileSide) + 1};
    c_int_grid flags;
    flag_blocks(bitmap, range, flags);
    for (int row = range.row0; row < range.row1; ++row)
        for (int col = range.col0; col < range.col1; ++col) {
            if (block_near_content(flags, cols, rows, col, row)) {
                if (grow)
                    stamp_block(bitmap, work, *disc, r, col, row, 0, std::less<unsigned char>());
                else
                    stamp_block(bitmap, work, *disc, r, col, row, 255, std::greater<unsigned char>());
            } else if (!grow) {
                // Shrinking started from 255, so an area without content has to be set to 0 here.
                // Stamps from neighbouring blocks cannot undo it, since no value is smaller than
                // 0.
                work.fill_rect(col * kTileSide, row * kTileSide, kTileSide, kTileSide, 0);
            }
        }
    flags.release();
    // The source must stay intact until the last block is stamped, or spread values would spread
    // again. The copy takes the whole bitmap, so pixels outside the range receive the start value.
    for (int y = 0; y < bitmap.height; ++y)
        std::copy(work.row(y), work.row(y) + bitmap.width, bitmap.row(y));
}

unsigned char merge_pixel(unsigned char s, unsigned char m, int v, selection_merge mode)
{
    // The factor 257 / 65536 stands for a division by 255, and the added 255 lets full values
    // through: opacity 255 with mask 255 gives 255, opacity 128 gives 128. Replacing divides by
    // 256 instead, so the same inputs give 254 and 127.
    const int scaled = v >= 256 ? m : (v * m * 257 + 255) >> 16;
    switch (mode) {
    case selection_merge::add:
        return static_cast<unsigned char>(std::min(255, s + scaled));
    case selection_merge::replace:
        return static_cast<unsigned char>(v >= 256 ? m : v * m / 256);
    case selection_merge::subtract:
        return static_cast<unsigned char>(std::max(0, s - scaled));
    }
    return s;
}

}  // namespace

void grow_mask(mask& bitmap, int r, mask& work, int x0, int y0, int x1, int y1)
{
    morph(bitmap, r, work, x0, y0, x1, y1, true);
}

void shrink_mask(mask& bitmap, int r, mask& work, int x0, int y0, int x1, int y1)
{
    morph(bitmap, r, work, x0, y0, x1, y1, false);
}

void expand_mask(mask& out, const mask& in, int r, int x0, int y0, int x1, int y1)
{
    if (out.width < in.width || out.height < in.height)
        throw "error";
    const auto disc = make_disc(r);
    const int cols = block_count(in.width), rows = block_count(in.height);
    const block_range range{std::max(0, x0 / kTileSide), std::min(cols, x1 / kTileSide + 1), std::max(0, y0 / kTileSide),
                            std::min(rows, y1 / kTileSide + 1)};
    // Everything is cleared before the first stamp, because stamps cross block borders and a later
    // clear would cut them off. It also means that in and out must be different bitmaps. Outside
    // the range, out keeps its old values except where a stamp reaches over the edge.
    out.fill_rect(range.col0 * kTileSide, range.row0 * kTileSide, (range.col1 - range.col0) * kTileSide,
                  (range.row1 - range.row0) * kTileSide, 0);
    c_int_grid flags;
    flag_blocks(in, range, flags);
    for (int row = range.row0; row < range.row1; ++row)
        for (int col = range.col0; col < range.col1; ++col)
            if (block_near_content(flags, cols, rows, col, row))
                stamp_block(in, out, *disc, r, col, row, 0, std::less<unsigned char>());
    flags.release();
}

void selection_merge_mask(Pic* pic, const c_bitmap_shift<unsigned char>* m, int x0, int y0, int x1, int y1,
                          int opacity, selection_merge mode)
{
    if (!pic || !m || !pic->selection_mask())
        return;
    c_bitmap_shift<unsigned char>& s = *pic->selection_mask();
    const bool replace = mode == selection_merge::replace;
    // Replacing ignores the rectangle, so that an old selection beyond the new mask is cleared as
    // well.
    const int left = replace ? 0 : std::max(x0, 0), right = replace ? pic->width : std::min(pic->width, x1);
    const int top = replace ? 0 : std::max(y0, 0), bottom = replace ? pic->height : std::min(pic->height, y1);
    // An empty range still visits the tiles it names: a mask with content there marks the
    // selection as present and records its tiles, though no pixel changes.
    for (int row = top / kTileSide; row < std::min(pic->rows, bottom / kTileSide + 1); ++row)
        for (int col = left / kTileSide; col < std::min(pic->cols, right / kTileSide + 1); ++col) {
            // An empty mask tile changes nothing when adding or subtracting. When replacing, it
            // still has to wipe a tile that holds old selection.
            if (!m->is_block_set(col, row) && !(replace && s.is_block_set(col, row)))
                continue;
            pic->has_selection = 1;
            // Saved before the first write, since undo needs the tile's old pixels.
            pic->save_selection_tile(col, row);
            const int ya = std::max(top, row * kTileSide), yb = std::min(bottom, row * kTileSide + kTileSide);
            const int xa = std::max(left, col * kTileSide), xb = std::min(right, col * kTileSide + kTileSide);
            for (int y = ya; y < yb; ++y) {
                const unsigned char* mv = m->row(y);
                unsigned char* sv = s.row(y);
                for (int x = xa; x < xb; ++x)
                    sv[x] = merge_pixel(sv[x], mv[x], opacity, mode);
            }
        }
}

void selection_add_mask(Pic* pic, const c_bitmap_shift<unsigned char>* m, int x0, int y0, int x1, int y1,
                        int opacity, bool replace)
{
    selection_merge_mask(pic, m, x0, y0, x1, y1, opacity, replace ? selection_merge::replace : selection_merge::add);
}

void selection_add_bitmap(Pic* pic, c_bitmap<unsigned char>* bitmap, int x0, int y0, int x1, int y1, int opacity,
                          bool replace)
{
    if (!bitmap)
        return;
    // A window at offset 0 over the whole bitmap lets both mask types share one merge.
    const c_bitmap_shift<unsigned char> view(bitmap, 0, 0, bitmap->width, bitmap->height, false);
    selection_add_mask(pic, &view, x0, y0, x1, y1, opacity, replace);
}

void selection_subtract_mask(Pic* pic, const c_bitmap_shift<unsigned char>* m, int x0, int y0, int x1, int y1,
                             int opacity)
{
    selection_merge_mask(pic, m, x0, y0, x1, y1, opacity, selection_merge::subtract);
}

void selection_subtract_bitmap(Pic* pic, const c_bitmap<unsigned char>* bitmap)
{
    if (!pic || !bitmap)
        return;
    if (bitmap->width < pic->width || bitmap->height < pic->height)
        throw "error";
    c_bitmap_shift<unsigned char>* s = pic->selection_mask();
    for (int row = 0; row < pic->rows; ++row)
        for (int col = 0; col < pic->cols; ++col) {
            if (bitmap->is_block_empty(col, row))
                continue;
            pic->has_selection = 1;
            pic->save_selection_tile(col, row);
            // Without a selection mask the tile is still flagged and saved; only the pixel work is
            // left out.
            if (!s)
                continue;
            const int yb = std::min(pic->height, row * kTileSide + kTileSide), xb = std::min(pic->width, col * kTileSide + kTileSide);
            for (int y = row * kTileSide; y < yb; ++y)
                for (int x = col * kTileSide; x < xb; ++x) {
                    unsigned char& v = s->row(y)[x];
                    const unsigned char b = bitmap->row(y)[x];
                    // Comparing first keeps the unsigned value from wrapping: 200 less 60 gives
                    // 140, 60 less 200 gives 0.
                    v = b < v ? static_cast<unsigned char>(v - b) : 0;
                }
        }
}

}  // namespace paint
