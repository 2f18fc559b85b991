// The letter type through the engine: one character of its text per dab, and the texts of the
// application's letter-text list one stroke after another.
#include "paint/brush_engine/brush_type_letter.h"

#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "paint/brush/brush_bitmap.h"
#include "paint/brush/brush_test_support.h"
#include "paint/brush_engine/dab_placement.h"
#include "paint/brush_engine/letter_glyph.h"
#include "paint/seams/letter_settings.h"
#include "paint/settings/config_params.h"

namespace {

using namespace paint;

class LetterTypeTest : public EngineTest {
protected:
    LetterTypeTest() {
        set(18, 0);
        set(22, 4);
        set(3, 512);  // dabs 4 radii apart
        brush().set_size(30, false);
        stamp_first_dab = 1;
        for (auto& type : engine.brush_types)
            if (type->type_id == 4) letter = static_cast<c_bt_letter*>(type.get());
    }
    ~LetterTypeTest() override {
        params::letter_repeat = repeat_was;
        letter_settings().texts = nullptr;
    }

    // How many cells of the 30-pixel square at (left, top) differ from the character drawn
    // directly at that size (ink against paint, each at a quarter).
    int64_t difference(int left, int top, const char* character) const {
        int32_t pos = 0;
        const auto glyph = next_glyph_tip(character, pos, 30, letter_font{}, false);
        int64_t differ = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 30; ++x) differ += (glyph->row(y)[x] > 64) != (pixel(left + x, top + y)[3] > 64);
        return differ;
    }
    bool anything_in(int left, int top) const {
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 30; ++x)
                if (pixel(left + x, top + y)[3]) return true;
        return false;
    }

    const bool repeat_was = params::letter_repeat;
    c_bt_letter* letter = nullptr;
};

// "AB" without repeat: the first dab draws A, the second B, the later ones nothing.
TEST_F(LetterTypeTest, DrawsAThenBThenNothing) {
    ASSERT_NE(letter, nullptr);
    letter->text = "AB";
    params::letter_repeat = false;
    stroke({{30, 100, 4096}, {250, 100, 4096}});
    EXPECT_LT(difference(15, 85, "A"), difference(15, 85, "B"));
    EXPECT_LT(difference(75, 85, "B"), difference(75, 85, "A"));
    EXPECT_TRUE(anything_in(15, 85) && anything_in(75, 85));
    EXPECT_FALSE(anything_in(135, 85) || anything_in(195, 85));
    // The next stroke starts at the beginning of the text again; with repeat it goes round.
    params::letter_repeat = true;
    stroke({{30, 150, 4096}, {250, 150, 4096}});
    EXPECT_LT(difference(135, 135, "A"), difference(135, 135, "B"));
    EXPECT_LT(difference(195, 135, "B"), difference(195, 135, "A"));
}

// The border blend draws each dab twice, its inner pass first, and a 2 x 2 division of the
// picture repeats the dab in every cell. Every one of these draws takes the character, none the
// brush's own tip.
TEST_F(LetterTypeTest, EveryDrawOfADabTakesTheCharacter) {
    ASSERT_NE(letter, nullptr);
    letter->text = "A";
    params::letter_repeat = false;
    brush().set_blend(sjis("境界"), false);
    division_mode = 1;
    stroke({{30, 100, 4096}, {40, 100, 4096}});
    division_mode = 0;
    int32_t pos = 0;
    const auto glyph = next_glyph_tip("A", pos, 30, letter_font{}, false);
    int64_t ink = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) ink += glyph->row(y)[x] > 64;
    // The dab at (30, 100) and its copy in the next cell, at (158, 100).
    for (int left : {15, 143}) EXPECT_LT(difference(left, 85, "A"), ink / 4) << left;
}

// The letter-text list gives each stroke its next text; an empty list gives the product's name
// six times; without a list the text stays. No glyph stays lent once its dab is drawn.
TEST_F(LetterTypeTest, TextsOfTheLetterTextListInTurn) {
    ASSERT_NE(letter, nullptr);
    EXPECT_EQ(letter->text, product_name_text());
    const std::vector<std::string> texts = {"X", "YZ"};
    letter_settings().texts = &texts;
    for (const char* expected : {"X", "YZ", "X"}) {
        stroke({{30, 100, 4096}, {40, 100, 4096}});
        EXPECT_EQ(letter->text, expected);
        EXPECT_EQ(engine.tip_factories.current_factory()->lent_tip, nullptr);
    }
    const std::vector<std::string> none;
    letter_settings().texts = &none;
    stroke({{30, 100, 4096}, {40, 100, 4096}});
    std::string six;
    for (int k = 0; k < 6; ++k) six += product_name_text();
    EXPECT_EQ(letter->text, six);
    letter_settings().texts = nullptr;
    letter->text = "Q";
    stroke({{30, 100, 4096}, {40, 100, 4096}});
    EXPECT_EQ(letter->text, "Q");
}

}  // namespace
