/*
 * Pins which pixel kernel a blend name selects, given as Shift-JIS bytes or an English keyword,
 * alone and together with mix mode 5.
 */
#include "paint/brush/brush_kernels.h"

#include <gtest/gtest.h>

namespace {

using namespace paint;

TEST(BrushKernelsTest, KernelByName) {
    // The literal is split because E is a hex digit and would otherwise be read into the \x8a
    // escape.
    EXPECT_EQ(kernel_by_name("\x8b\xab\x8a" "E"), brush_px_border);  // 境界
    EXPECT_EQ(kernel_by_name("border"), brush_px_border);
    EXPECT_EQ(kernel_by_name("\x8f\xe6\x8eZ"), brush_px_multiply);   // 乗算
    EXPECT_EQ(kernel_by_name("multi"), brush_px_multiply);
    // An unknown word falls back to normal, as an empty name does.
    EXPECT_EQ(kernel_by_name("Multiply"), brush_px_normal);
    EXPECT_EQ(kernel_by_name("\x82\xc8\x82\xb5"), brush_px_none);     // なし
    EXPECT_EQ(kernel_by_name(""), brush_px_normal);
    EXPECT_NE(brush_px_border, brush_px_normal);
}

TEST(BrushKernelsTest, MixModeFiveHasKernelsOfItsOwn) {
    EXPECT_EQ(mix_kernel_by_name("\x8f\xe6\x8eZ", 5), brush_px_mix_multiply);
    EXPECT_EQ(mix_kernel_by_name("screen", 5), brush_px_mix_screen);
    EXPECT_EQ(mix_kernel_by_name("\x8b\xab\x8a" "E", 5), brush_px_mix_normal);
    EXPECT_EQ(mix_kernel_by_name("\x8f\xe6\x8eZ", 1), brush_px_multiply);
}

}  // namespace
