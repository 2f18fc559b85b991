// The bucket's and the wand's regions on a picture of line art: the result bitmap and box, gap
// closing (and Shift forcing it), the wand into the selection (Alt clearing), boundary maps, and
// results that never depend on what the work bitmaps held.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "paint/fill/picture_view.h"
#include "../picture/layer_pixels.h"
#include "paint/brush/brush.h"
#include "paint/brush/brush_mgr.h"
#include "paint/brush/brush_resources.h"
#include "paint/brush/published_brush_mgr.h"
#include "paint/brush/tool_textures.h"
#include "paint/fill/fill_regions.h"
#include "paint/picture/pic_tiles.h"
#include "paint/seams/fill_engine.h"
#include "paint/seams/paint_kinds.h"
#include "paint/base/modifier_keys.h"
#include "paint/settings/config.h"
#include "paint/settings/config_file.h"
#include "paint/settings/config_params.h"
#include "paint/settings/settings_folder.h"
#include "paint/tiles/tile_mgr.h"

namespace {

using namespace paint;
using mask = c_bitmap<unsigned char>;

constexpr uint32_t kBlack = 0xff000000;

class FillRegionsTest : public testing::Test {
protected:
    // Some tests read bytes such as (5, 5), which lie outside the result's box, where the region
    // isn't vouched for; that's why both work bitmaps start at 0.
    FillRegionsTest()
    {
        layer = pic.layers.insert_new_layer(0);
        pic.rebuild_tree();
        pic.set_current_layer(layer);
        m.fill_rect(0, 0, m.width, m.height, 0);
        k.fill_rect(0, 0, k.width, k.height, 0);
    }
    // The held keys are shared by the whole process and tests set them by hand; without this reset
    // a Shift or Alt would carry over into the next test.
    ~FillRegionsTest() override { held_modifiers() = modifier_state{}; }

    // A ring of line art, 4 pixels thick, radius 27 to 31 around (64, 48), open at the top over
    // `gap` columns.
    void draw_ring(int gap)
    {
        for (int y = 0; y < pic.height; ++y)
            for (int x = 0; x < pic.width; ++x) {
                const double d = std::hypot(x - 64 + 0.5, y - 48 + 0.5);
                // The condition on y keeps the bottom of the ring closed. A gap of 4 opens columns
                // 62..65 and a gap of 3 opens 63..65; with 0 both bounds are 64, no column passes,
                // and the ring is closed.
                const bool in_gap = y < 48 && x >= 64 - gap / 2 && x < 64 + (gap + 1) / 2;
                if (d >= 27 && d <= 31 && !in_gap)
                    put_pixel(pic, layer, x, y, kBlack);
            }
        composite();
    }
    void composite()
    {
        for (int row = 0; row < pic.rows; ++row)
            for (int col = 0; col < pic.cols; ++col)
                pic.tile_info(col, row).dirty = TILE_DIRTY_VIEW;
        pic.update_all_tiles(TILE_DIRTY_VIEW);
    }
    // The result points at one of the two work bitmaps or is null, so the next call overwrites it.
    // The box comes back through options, which also keeps its settings from call to call.
    mask* region(int x, int y) { return seed_fill_mask(nullptr, &pic, x, y, m, k, options); }

    Pic pic{get_tile_mgr(), 128, 96};
    Layer* layer = nullptr;
    mask m{128, 96}, k{128, 96};
    seed_fill_options options;
};

TEST_F(FillRegionsTest, DefaultOptionsGiveTheWorkBitmapWithTheBoxGrownByOne)
{
    draw_ring(0);
    mask* r = region(64, 48);
    ASSERT_EQ(r, &k);
    EXPECT_EQ(r->row(48)[64], 255);
    EXPECT_EQ(r->row(5)[5], 0);
    // The inside of the ring: pixel centres nearer than 27 to the centre (64, 48), columns 37..90.
    EXPECT_EQ(options.x0, 37 - 1);
    EXPECT_EQ(options.x1, 91 + 1);

    options.expand = 2;
    EXPECT_EQ(region(64, 48), &m) << "anti-alias and expand: the mask again";
}

// The first call shows the fill escaping through columns 62..65. The second runs on the same
// picture with a closing size well above 4 and must give the same columns, 36 to 92, as the
// unbroken ring.
TEST_F(FillRegionsTest, AFourPixelGapLeaksUnlessGapsAreClosed)
{
    draw_ring(4);
    EXPECT_EQ(region(64, 48)->row(5)[5], 255) << "leaks through the gap";
    options.close_gaps = true;
    options.gap_size = 10;
    mask* r = region(64, 48);
    ASSERT_NE(r, nullptr);
    // The region (valid inside its box) stays inside the ring.
    EXPECT_EQ(std::vector<int>({options.x0, options.x1}), std::vector<int>({36, 92}));
    // The ring's outer edge is at row 17, so the bound leaves some room at the gap but rules out a
    // fill that ran on to the top of the picture.
    EXPECT_GE(options.y0, 13);
    EXPECT_EQ(r->row(48)[64], 255);
    EXPECT_EQ(r->row(21)[64], 255) << "the fill reaches into the gap";
}

// close_gaps stays off in options, so only the held key can stop the leak through the gap. The
// wand then runs on the same picture with the key still down and has to leak.
TEST_F(FillRegionsTest, ShiftForcesGapClosingForTheBucketOnly)
{
    draw_ring(4);
    held_modifiers().shift = true;
    EXPECT_EQ(region(64, 48)->row(5)[5], 0);

    // These are globals that the fixture doesn't restore, so the test sets the ones its result
    // depends on and relies on nothing left by an earlier test.
    params::wand_all_layers = true;
    params::wand_tolerance = 32;
    params::wand_contiguous = true;
    params::wand_size_limit = false;
    pic.begin_paint(nullptr, PAINT_MAGIC_WAND);
    magic_wand_select(&pic, 64, 48);
    pic.end_paint();
    EXPECT_EQ(pic.selection_mask()->row(5)[5], 255) << "the direct wand ignores Shift";
}

// The selection starts at 200 everywhere, so a cleared pixel (0), a selected one (255) and an
// untouched one (200) can be told apart afterwards.
TEST_F(FillRegionsTest, TheWandWithAltClearsTheRegion)
{
    draw_ring(0);
    params::wand_all_layers = true;
    params::wand_tolerance = 32;
    params::wand_contiguous = true;
    params::wand_size_limit = false;
    for (int y = 0; y < pic.height; ++y)
        std::memset(pic.selection_mask()->row(y), 200, size_t(pic.width));
    held_modifiers().alt = true;
    pic.begin_paint(nullptr, PAINT_MAGIC_WAND);
    magic_wand_select(&pic, 64, 48);
    pic.end_paint();
    EXPECT_EQ(pic.selection_mask()->row(48)[64], 0);
    EXPECT_EQ(pic.selection_mask()->row(5)[5], 200);
    EXPECT_EQ(pic.has_selection, 1);
}

// Two runs with the same seed and options differ only in what the bitmaps hold beforehand, zeros
// against junk. Box and bytes must match, which fails if a result byte depends on old contents.
TEST_F(FillRegionsTest, ASizeLimitedAntiAliasedRegionIgnoresWhatTheBitmapsHeld)
{
    draw_ring(4);
    options.use_size = true;
    options.size = 20;
    options.close_gaps = true;
    mask* clean = region(64, 40);
    ASSERT_NE(clean, nullptr);
    // The bytes are copied out now because the second run reuses the same two bitmaps and would
    // overwrite what clean points at.
    std::vector<unsigned char> first;
    const int g = 1;
    for (int y = options.top - g; y < options.bottom + g; ++y)
        first.insert(first.end(), clean->row(y) + options.left - g, clean->row(y) + options.right + g);
    const std::vector<int> box{options.x0, options.x1, options.y0, options.y1};

    // The two fillers differ and neither is 0 or 255, so a leftover byte can't pass for an empty
    // or full mask value.
    m.fill_rect(0, 0, m.width, m.height, 0xab);
    k.fill_rect(0, 0, k.width, k.height, 0x5c);
    mask* junk = region(64, 40);
    std::vector<unsigned char> second;
    for (int y = options.top - g; y < options.bottom + g; ++y)
        second.insert(second.end(), junk->row(y) + options.left - g, junk->row(y) + options.right + g);
    EXPECT_EQ(first, second);
    EXPECT_EQ(box, (std::vector<int>{options.x0, options.x1, options.y0, options.y1}));
}

// Null is the answer for a seed left of the picture, for row 96, one past the last row, for a
// picture with no layer and for no picture, so callers must check before reading the mask.
TEST_F(FillRegionsTest, NoRegionWithoutALayerOrForASeedOutside)
{
    EXPECT_EQ(region(-1, 10), nullptr);
    EXPECT_EQ(region(10, 96), nullptr);
    Pic bare(get_tile_mgr(), 128, 96);
    EXPECT_EQ(seed_fill_mask(nullptr, &bare, 5, 5, m, k, options), nullptr);
    EXPECT_EQ(seed_fill_mask(nullptr, nullptr, 5, 5, m, k, options), nullptr);

    Pic one(get_tile_mgr(), 1, 1);
    one.set_current_layer(one.layers.insert_new_layer(0));
    mask a(1, 1), b(1, 1);
    seed_fill_options o;
    mask* r = seed_fill_mask(nullptr, &one, 0, 0, a, b, o);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->row(0)[0], 255);
}

// In the map 0 means fillable and 255 boundary. A transparent seed matches on alpha alone, so the
// red at (10, 10) counts as equal although its colour differs; the opaque black seed swaps the
// roles of the two pixels.
TEST_F(FillRegionsTest, LayerBoundaryOfATransparentSeedTakesEveryTransparentPixel)
{
    put_pixel(pic, layer, 10, 10, 0x00ff0000);   // transparent, red
    put_pixel(pic, layer, 11, 10, kBlack);
    // The map isn't cleared first, so the call itself has to write the value at (120, 90),
    // although that pixel lies in tile (1, 1), where nothing was drawn.
    mask map(pic.width, pic.height);
    const uint8_t seed[4] = {0, 0, 0, 0};
    boundary_from_layer(map, pic, *layer, seed, options);
    EXPECT_EQ(map.row(10)[10], 0);
    EXPECT_EQ(map.row(10)[11], 255);
    EXPECT_EQ(map.row(90)[120], 0) << "a tile without data stays fillable";
    const uint8_t opaque[4] = {0, 0, 0, 255};
    boundary_from_layer(map, pic, *layer, opaque, options);
    EXPECT_EQ(map.row(10)[11], 0);
    EXPECT_EQ(map.row(10)[10], 255);
    EXPECT_EQ(map.row(90)[120], 255) << "a tile without data is a boundary for an opaque seed";
}

// Records the mask fill the bucket asks of the brush engine.
class BucketEngine : public c_fill_engine {
public:
    // Installing hands back the engine that was active, and the destructor restores it, so engines
    // that overlap in time must be destroyed in reverse order of creation.
    BucketEngine() { old_ = set_fill_engine(this); }
    ~BucketEngine() override { set_fill_engine(old_); }
    void begin_stroke(CPicture*, void*, int t) override { tool = t; }
    void end_stroke() override { ++ends; }
    void refresh_picture() override {}
    // Keeps the last fill only, and copies two bytes out of the mask instead of holding on to it.
    // Columns 64 and 65 are neighbours so that a texture with a period of two columns shows up.
    void fill_with_mask(const c_bitmap_shift<unsigned char>& m, int x0, int, int x1, int, int o, fill_kernel k) override
    {
        box_x = {x0, x1};
        opacity = o;
        kernel = k;
        centre = m.row(48)[64];
        beside = m.row(48)[65];
        painted_texture = nullptr;
    }
    void fill_with_mask_textured(const c_bitmap_shift<unsigned char>& m, int x0, int, int x1, int, int o,
                                 const c_bitmap<unsigned char>& t, fill_kernel k) override
    {
        // This has to come before the assignment below, because the plain fill sets
        // painted_texture back to null.
        fill_with_mask(m, x0, 0, x1, 0, o, k);
        painted_texture = &t;
    }
    const c_bitmap<unsigned char>* stroke_texture() override { return brush_texture; }
    bool colours_from_texture() override { return textured_colours; }
    void draw_bezier_segment(pos2d, pos2d, pos2d, pos2d, double, double) override {}
    int tool = 0, ends = 0, opacity = 0, centre = 0, beside = 0;
    std::vector<int> box_x;
    fill_kernel kernel = fill_kernel::plain;
    const c_bitmap<unsigned char>* painted_texture = nullptr;   // set by a textured fill
    const c_bitmap<unsigned char>* brush_texture = nullptr;
    bool textured_colours = false;

private:
    c_fill_engine* old_;
};

// The engine must get the region with the same box columns as the default run and the bucket's
// opacity unchanged. With Alt the kernel becomes erase and the opacity 256, not the 200 that is
// still set.
TEST_F(FillRegionsTest, TheBucketPaintsItsRegionAndErasesWithAlt)
{
    draw_ring(0);
    params::bucket_all_layers = true;
    params::bucket_antialias = true;
    params::bucket_expand = 0;
    params::bucket_tolerance = 32;
    params::bucket_contiguous = true;
    params::bucket_size_limit = false;
    params::bucket_use_selection = false;
    params::bucket_target = 0;
    params::bucket_opacity = 200;
    params::wand_close_gaps = false;
    BucketEngine engine;
    bucket_fill_at(picture_view(&pic).view(), 64, 48);
    EXPECT_EQ(engine.tool, PAINT_BUCKET);
    EXPECT_EQ(engine.ends, 1);
    EXPECT_EQ(engine.box_x, (std::vector<int>{36, 92}));
    EXPECT_EQ(engine.opacity, 200);
    EXPECT_EQ(engine.kernel, fill_kernel::plain);
    EXPECT_EQ(engine.centre, 255);
    held_modifiers().alt = true;
    bucket_fill_at(picture_view(&pic).view(), 64, 48);
    EXPECT_EQ(engine.kernel, fill_kernel::erase);
    EXPECT_EQ(engine.opacity, 256);
}

// A loaded configuration and a brush manager whose brush tool and bucket carry textures: the
// brush tool's repeats columns of 255 and 0, the bucket's is grey 128.
class FillTexturesTest : public FillRegionsTest {
protected:
    FillTexturesTest()
    {
        set_config(config.get());
        config->load();
        // Repeated across the picture, this gives 255 at the even column 64 and 0 at the odd
        // column 65.
        set_plane(brush_texture, 2, {255, 0});
        set_plane(bucket_texture, 1, {128});
        mgr->tool_brush(tool_brush)->set_texture(&brush_texture, false);
        mgr->tool_brush(tool_bucket)->set_texture(&bucket_texture, false);
        params::bucket_all_layers = true;
        params::bucket_antialias = false;
        params::bucket_expand = 0;
        params::bucket_use_selection = false;
        params::bucket_target = 0;
        params::bucket_opacity = 256;
        params::wand_close_gaps = false;
        draw_ring(0);
    }
    // The brushes were given the addresses of the two textures, which are declared after mgr and
    // so are destroyed before it. Closing the manager here comes ahead of that, and while the
    // configuration still exists.
    ~FillTexturesTest() override
    {
        mgr.close();
        config.reset();
        set_config(nullptr);
    }

    // Both planes alike: whichever the brush's n30 chooses.
    static void set_plane(c_texture_bitmap& texture, int width, const std::vector<unsigned char>& row)
    {
        texture.plain = new mask(width, 1);
        texture.inverted = new mask(width, 1);
        for (int x = 0; x < width; ++x)
            texture.plain->row(0)[x] = texture.inverted->row(0)[x] = row[size_t(x)];
    }

    SettingsFolder folder;
    std::unique_ptr<c_config> config = std::make_unique<c_config>();
    PublishedBrushMgr mgr;
    c_texture_bitmap brush_texture{"b", "", ""};
    c_texture_bitmap bucket_texture{"k", "", ""};
};

// The texture is multiplied into the mask, so the engine still gets a plain fill: 255 by 0 gives
// the 0 at column 65, and 255 by 128 gives 128. An unknown text, here "?", acts like the bucket's
// own texture.
TEST_F(FillTexturesTest, TheBucketsTextureScalesItsRegionOrGivesItsColours)
{
    BucketEngine engine;
    struct texture_case {
        const char* text;   // the setting's text (UTF-8)
        int centre, beside;   // the region's bytes at x = 64 and 65
    };
    for (const texture_case& c : {texture_case{"なし", 255, 255}, texture_case{"ﾌﾞﾗｼﾃｸｽﾁｬ", 255, 0},
                                  texture_case{"ﾊﾞｹﾂﾃｸｽﾁｬ", 128, 128}, texture_case{"?", 128, 128}}) {
        SCOPED_TRACE(c.text);
        config_set_string_by_id(texture_option_bucket, sjis(c.text));
        bucket_fill_at(picture_view(&pic).view(), 64, 48);
        EXPECT_EQ(engine.centre, c.centre);
        EXPECT_EQ(engine.beside, c.beside);
        EXPECT_EQ(engine.painted_texture, nullptr);
    }
    // A brush taking its colours from the texture paints the whole region through it.
    engine.textured_colours = true;
    // The option still holds the loop's last text, so the bucket's texture applies. Now it goes to
    // the engine itself, and the mask stays at 255 where it was 128 before.
    bucket_fill_at(picture_view(&pic).view(), 64, 48);
    EXPECT_EQ(engine.painted_texture, mgr->tool_brush(tool_bucket)->texture_coverage());
    EXPECT_EQ(engine.centre, 255);
    EXPECT_EQ(engine.opacity, 256);
}

// Only the second text, the one for the brush's texture, brings in the plane that the engine
// reports for the stroke; with the first, both columns stay at 255.
TEST_F(FillTexturesTest, TheWandTakesTheStrokeBrushsTextureOnlyWhenAskedTo)
{
    BucketEngine engine;
    engine.brush_texture = brush_texture.plain;
    params::wand_all_layers = true;
    params::wand_antialias = true;   // through the mask
    params::wand_expand = 0;
    params::wand_use_selection = false;
    params::wand_target = 0;
    for (const char* text : {"ﾊﾞｹﾂﾃｸｽﾁｬ", "ﾌﾞﾗｼﾃｸｽﾁｬ"}) {
        SCOPED_TRACE(text);
        pic.deselect();
        config_set_string_by_id(texture_option_wand, sjis(text));
        magic_wand_at(picture_view(&pic).view(), 64, 48);
        EXPECT_EQ(pic.selection_mask()->row(48)[64], 255);
        // The comparison goes through std::string because == on two char pointers compares
        // addresses, not text.
        EXPECT_EQ(pic.selection_mask()->row(48)[65], std::string(text) == "ﾌﾞﾗｼﾃｸｽﾁｬ" ? 0 : 255);
    }
}

// Index 0 is the brush tool's texture and 1 to 3 belong to the tools under test, so own picks both
// the tool and its texture. Only plane addresses are compared, so the masks need no contents.
TEST(ToolTextures, TheOptionChoosesTheBrushWhoseTexturePlaneIsUsed)
{
    SettingsFolder folder;
    std::unique_ptr<c_config> config = std::make_unique<c_config>();
    set_config(config.get());
    config->load();
    PublishedBrushMgr mgr;
    c_texture_bitmap textures[4] = {{"brush", "", ""}, {"lasso", "", ""}, {"lasso fill", "", ""}, {"shape", "", ""}};
    const int tools[4] = {tool_brush, tool_lasso, tool_lasso_fill, tool_shape};
    for (int i = 0; i < 4; ++i) {
        textures[i].plain = new mask(1, 1);
        textures[i].inverted = new mask(1, 1);
        mgr->tool_brush(tools[i])->set_texture(&textures[i], false);
    }
    using getter = c_bitmap<unsigned char>* (*)();
    const std::pair<getter, int> tool_getters[3] = {
        {lasso_tool_texture, 1}, {lasso_fill_tool_texture, 2}, {shape_tool_texture, 3}};
    const int options[3] = {texture_option_lasso, texture_option_lasso_fill, texture_option_shape};
    for (int i = 0; i < 3; ++i) {
        const auto [get, own] = tool_getters[i];
        EXPECT_EQ(get(), nullptr) << "unset: none";
        config_set_string_by_id(options[i], sjis("ﾌﾞﾗｼﾃｸｽﾁｬ"));
        EXPECT_EQ(get(), textures[0].plain);
        config_set_string_by_id(options[i], sjis("投げ縄ﾃｽｸﾁｬ"));
        EXPECT_EQ(get(), textures[own].plain);
        // The parameter changes this tool's brush alone, so the next pass can still expect the
        // plain plane of textures[0].
        mgr->set_param(mgr->tool_brush(tools[own]), 30, 0);   // the inverted plane
        EXPECT_EQ(get(), textures[own].inverted);
        config_set_string_by_id(options[i], sjis("なし"));
        EXPECT_EQ(get(), nullptr);
    }
    mgr.close();
    config.reset();
    set_config(nullptr);
}

// The undo also sets the pixel back to 0, so the 255 after the second call shows that the wand
// selects without anti-aliasing too and isn't left over from the first.
TEST_F(FillRegionsTest, TheWandCommandSelectsThroughTheMaskAndUndoes)
{
    draw_ring(0);
    params::wand_all_layers = true;
    params::wand_antialias = true;
    params::wand_expand = 0;
    params::wand_tolerance = 32;
    params::wand_contiguous = true;
    params::wand_size_limit = false;
    params::wand_close_gaps = false;
    params::wand_use_selection = false;
    params::wand_target = 0;
    magic_wand_at(picture_view(&pic).view(), 64, 48);
    EXPECT_EQ(pic.selection_mask()->row(48)[64], 255);
    EXPECT_EQ(pic.selection_mask()->row(5)[5], 0);
    pic.undo();
    EXPECT_EQ(pic.selection_mask()->row(48)[64], 0);
    params::wand_antialias = false;
    magic_wand_at(picture_view(&pic).view(), 64, 48);
    EXPECT_EQ(pic.selection_mask()->row(48)[64], 255);
}

}  // namespace
