/*
 * Checks how a text sets a layer's blend mode. The text is looked up whole among the registered
 * custom functions; a match binds that function and returns 1, and otherwise its first four
 * characters become the key and the result is 0. The registry is shared by the whole program, so
 * the fixture takes its entry out again.
 */
#include "paint/layer/layer.h"

#include "paint/blend/blend_func_data.h"
#include "paint/blend/blend_keys.h"
#include "paint/picture/pic.h"
#include "paint/tiles/tile_mgr.h"

#include <gtest/gtest.h>

namespace {

using paint::make_blend_key;

struct SetBlendModeTest : testing::Test {
    // The registry holds a pointer to a member of this fixture, which would dangle after the test.
    // Tests that registered nothing pass through here as well.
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
    // The first character goes into the lowest byte, so e9 80 ff 81 becomes 0x81ff80e9. Characters
    // after the fourth are ignored, which turns "normal" into "norm".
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

    // The registry refers to the object itself, so the new name counts at once. "glow" matches no
    // whole name and is taken as a plain four-character key.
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
    // Three characters cannot fill a key. The layer must still have its initial "norm" after the
    // refusals.
    EXPECT_THROW(paint::set_blend_mode_from_key(layer, "mul"), const char*);
    EXPECT_THROW(paint::set_blend_mode_from_key(layer, nullptr), const char*);
    EXPECT_THROW(paint::set_blend_mode_from_key(nullptr, "norm"), const char*);
    EXPECT_EQ(layer->blend_key, make_blend_key("norm"));
}

}  // namespace
