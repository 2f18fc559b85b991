#pragma once
// Operations on the 8-bit coverage masks of the fill and selection tools: growing and shrinking
// by a disc over 64-pixel blocks (blocks with no content nearby cost only a test), and merging a
// mask into the picture's selection tile by tile, each touched tile saved for undo first.
// Rectangles are x0, y0 inclusive to x1, y1 exclusive, in picture pixels; opacity 256 is full.
#include "paint/bitmap/bitmap.h"

namespace paint {

class Pic;

// The largest radius the block neighbourhood supports.
constexpr int kMaxMaskRadius = 64;

// Dilation of the bitmap in place by the disc of radius r over the blocks that meet the
// rectangle; everything outside those blocks ends 0. `work` (the bitmap's size) ends holding the
// result too. "error" for a radius outside 0..64 or a work bitmap of another size; kv_bad_alloc
// (before anything changes) when the disc cannot be made.
void grow_mask(c_bitmap<unsigned char>& bitmap, int r, c_bitmap<unsigned char>& work, int x0, int y0, int x1,
               int y1);
// Erosion the same way; blocks with no content nearby end 0, everything outside the block range
// 255.
void shrink_mask(c_bitmap<unsigned char>& bitmap, int r, c_bitmap<unsigned char>& work, int x0, int y0, int x1,
                 int y1);
// Dilation of `in` into `out` over the blocks of the rectangle (cleared first); `in` stays.
void expand_mask(c_bitmap<unsigned char>& out, const c_bitmap<unsigned char>& in, int r, int x0, int y0, int x1,
                 int y1);

enum class selection_merge { add, replace, subtract };

// Merges the mask (a window of the picture's size) into the selection over the rectangle (the
// whole picture when replacing): add saturates, replace writes, subtract takes away, each scaled
// by the opacity below 256. Only tiles where the mask (or, replacing, the selection) has content
// are touched. Nothing for a null picture or mask, or a picture without a selection mask.
void selection_merge_mask(Pic* pic, const c_bitmap_shift<unsigned char>* mask, int x0, int y0, int x1, int y1,
                          int opacity, selection_merge mode);
void selection_add_mask(Pic* pic, const c_bitmap_shift<unsigned char>* mask, int x0, int y0, int x1, int y1,
                        int opacity, bool replace);
void selection_add_bitmap(Pic* pic, c_bitmap<unsigned char>* bitmap, int x0, int y0, int x1, int y1, int opacity,
                          bool replace);
void selection_subtract_mask(Pic* pic, const c_bitmap_shift<unsigned char>* mask, int x0, int y0, int x1, int y1,
                             int opacity);
// Takes a bitmap of at least the picture's size off the selection at full strength, tile by
// tile where it has content.
void selection_subtract_bitmap(Pic* pic, const c_bitmap<unsigned char>* bitmap);

}  // namespace paint
