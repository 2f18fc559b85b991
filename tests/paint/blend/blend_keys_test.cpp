#include "paint/blend_keys.h"

#include "paint/app_registry.h"
#include "paint/blend_func_data.h"
#include "paint/layer.h"
#include "paint/pic.h"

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

struct SetBlendModeTest : testing::Test {
    ~SetBlendModeTest() override { paint::registered_blend_funcs().remove(&custom); }
    void register_custom(const char* name)
    {
        custom.name = name;
        paint::registered_blend_funcs().push_back(&custom);
    }

    paint::Pic pic{get_tile_mgr(), 64, 64};
    paint::Layer* layer = pic.layers.insert_new_layer(0);
    paint::c_blend_func_data custom;
};

TEST_F(SetBlendModeTest, OnlyTheFirstFourCharactersCountWithoutACustomFunction) {
    const struct {
        const char* text;
        uint32_t key;
    } cases[] = {
        {"normal", make_blend_key("norm")},
        {"mul ", make_blend_key("mul ")},
        {"colr", make_blend_key("colr")},
        {"pass", make_blend_key("pass")},
        {"sLit", make_blend_key("sLit")},
        {"\xe9\x80\xff\x81", 0x81ff80e9u},   // high bytes kept as they are
    };
    for (const auto& c : cases) {
        EXPECT_EQ(paint::set_blend_mode_from_key(layer, c.text), 0) << c.text;
        EXPECT_EQ(layer->blend_key, c.key) << c.text;
        EXPECT_EQ(layer->custom_blend, nullptr);
    }
    EXPECT_EQ(layer->pass_through, 0);   // the caller sets it for "pass"
}

TEST_F(SetBlendModeTest, ARegisteredNameBindsTheFunctionUnderQass) {
    register_custom("norm");   // even a standard key's text, when a function has that name
    EXPECT_EQ(paint::set_blend_mode_from_key(layer, "norm"), 1);
    EXPECT_EQ(layer->blend_key, paint::blend_keys::plugin);
    EXPECT_EQ(layer->custom_blend, &custom);

    custom.name = "glow effect";
    EXPECT_EQ(paint::set_blend_mode_from_key(layer, "glow"), 0);   // exact whole name only
    EXPECT_EQ(paint::set_blend_mode_from_key(layer, "glow effect"), 1);
    EXPECT_EQ(layer->custom_blend, &custom);

    // A standard key lets the function go, or it would go on replacing the kernel.
    EXPECT_EQ(paint::set_blend_mode_from_key(layer, "scrn"), 0);
    EXPECT_EQ(layer->blend_key, make_blend_key("scrn"));
    EXPECT_EQ(layer->custom_blend, nullptr);
}

TEST_F(SetBlendModeTest, ShortOrMissingTextIsRefusedAndChangesNothing) {
    EXPECT_THROW(paint::set_blend_mode_from_key(layer, "mul"), const char*);
    EXPECT_THROW(paint::set_blend_mode_from_key(layer, nullptr), const char*);
    EXPECT_THROW(paint::set_blend_mode_from_key(nullptr, "norm"), const char*);
    EXPECT_EQ(layer->blend_key, make_blend_key("norm"));
}

} // namespace
