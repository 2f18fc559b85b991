/*
 * Checks four-character blend keys: packing text into a 32-bit value and back, the key table
 * behind the layer panel, and the lookup from key to names. The name checks start from text, so
 * they pass through the packing before they reach the lookup. Japanese names are held as Shift_JIS
 * bytes and decoded before they are compared.
 */
#include "paint/blend/blend_keys.h"

#include <QString>
#include <QTextCodec>
#include <gtest/gtest.h>
#include <set>

namespace {

using paint::make_blend_key;

std::string utf8_from_cp932(const char* text)
{
    return QTextCodec::codecForName("Shift_JIS")->toUnicode(text).toStdString();
}

TEST(BlendKeysTest, TextAndKeyConvertByteForByte) {
    EXPECT_EQ(paint::blend_key_from_text("norm"), make_blend_key("norm"));
    // The first character lands in the lowest byte: ff, 80, 61 and 62 give 0x626180ff. Bytes above
    // 0x7f must not be sign-extended, or ff would fill the higher bytes with ones. The literal is
    // split because the hex escape would otherwise take in the letters a and b.
    EXPECT_EQ(paint::blend_key_from_text("\xff\x80" "ab"), 0x626180ffu);
    EXPECT_EQ(paint::blend_key_from_text("normal"), make_blend_key("norm"));
    char text[5];
    paint::blend_key_to_text(make_blend_key("mul "), text);
    EXPECT_STREQ(text, "mul ");
}

TEST(BlendKeysTest, PanelListsEighteenDistinctKeysFromNormalToColor) {
    const auto& keys = paint::layer_panel_blend_keys;
    EXPECT_EQ(keys[0].key, make_blend_key("norm"));
    EXPECT_EQ(keys[paint::layer_panel_blend_key_count - 1].key, make_blend_key("colr"));
    // A set drops repeats, so one duplicate among eighteen entries would leave 17.
    std::set<uint32_t> seen;
    for (const auto& k : keys) {
        seen.insert(k.key);
        EXPECT_NE(k.key, paint::blend_keys::pass);
        EXPECT_NE(k.key, paint::blend_keys::soft_light);
    }
    EXPECT_EQ(seen.size(), 18u);
}

TEST(BlendKeysTest, NamesInBothLanguages) {
    struct Case {
        const char* key;
        const char* english;
        const char* japanese_utf8;
    };
    const Case cases[] = {
        {"pass", "pass", "通過"},
        {"norm", "normal", "通常"},
        {"lddg", "add", "加算"},
        {"div ", "color dodge", "覆い焼きカラー"},
        {"lbrn", "linear burn", "焼き込み（リニア)"},
        {"dark", "darken", "比較(暗)"},
        {"smud", "exclusion", "除外"},
        {"sLit", "soft light", "ソフトライト"},
    };
    for (const Case& c : cases) {
        const paint::BlendKeyName* name = paint::find_blend_key_name(paint::blend_key_from_text(c.key));
        ASSERT_NE(name, nullptr) << c.key;
        EXPECT_STREQ(name->english, c.english);
        EXPECT_EQ(utf8_from_cp932(name->japanese), c.japanese_utf8) << c.key;
    }
    EXPECT_EQ(paint::find_blend_key_name(paint::blend_keys::plugin), nullptr);
    EXPECT_EQ(paint::find_blend_key_name(make_blend_key("xxxx")), nullptr);
}

} // namespace
