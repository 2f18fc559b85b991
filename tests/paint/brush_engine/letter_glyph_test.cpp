#include "paint/brush_engine/letter_glyph.h"

#include <gtest/gtest.h>

#include "paint/brush/brush_bitmap.h"

namespace {

using namespace paint;

int64_t ink(const BrushBitmap& tip) {
    int64_t sum = 0;
    for (int y = 0; y < tip.side; ++y)
        for (int x = 0; x < tip.side; ++x) sum += tip.row(y)[x];
    return sum;
}

TEST(LetterGlyphTest, CharactersInTurn) {
    const letter_font font{"Sans", false, false};
    int32_t pos = 0;
    const auto a = next_glyph_tip("AB", pos, 41, font, false);
    ASSERT_TRUE(a);
    EXPECT_EQ(pos, 1);
    EXPECT_EQ(a->side, 41);
    EXPECT_GT(ink(*a), 0);
    EXPECT_LT(ink(*a), int64_t{255} * 41 * 41 / 2);  // ink on a white ground
    const auto b = next_glyph_tip("AB", pos, 41, font, false);
    ASSERT_TRUE(b);
    EXPECT_EQ(pos, 2);
    bool differ = false;
    for (int y = 0; y < 41 && !differ; ++y)
        for (int x = 0; x < 41; ++x) differ = differ || a->row(y)[x] != b->row(y)[x];
    EXPECT_TRUE(differ) << "A and B draw different tips";
    // Without repeat the used-up text draws nothing; with it the text starts again.
    EXPECT_FALSE(next_glyph_tip("AB", pos, 41, font, false));
    EXPECT_EQ(pos, 2);
    pos = 1;
    EXPECT_TRUE(next_glyph_tip("AB", pos, 41, font, true));
    EXPECT_EQ(pos, 0);
}

TEST(LetterGlyphTest, DoubleByteCharactersAndBadSizes) {
    const letter_font font{"Sans", true, true};
    int32_t pos = 0;
    const std::string text = "\x82\xa0" "A";  // あ, then A
    ASSERT_TRUE(next_glyph_tip(text, pos, 30, font, false));
    EXPECT_EQ(pos, 2);
    pos = 0;
    EXPECT_FALSE(next_glyph_tip(text, pos, 0, font, false));
    EXPECT_EQ(pos, 0);
    // A lone lead byte at the end is one character.
    pos = 0;
    EXPECT_TRUE(next_glyph_tip("\x82", pos, 10, font, true));
    EXPECT_EQ(pos, 0);
}

}  // namespace
