#include "paint/picture/compositor.h"
#include "paint/tiles/tile_mgr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "paint/bitmap/dib.h"
#include "paint/blend/blend_func_data.h"
#include "paint/blend/blend_kernels.h"
#include "paint/layer/image_object.h"
#include "paint/layer/layer.h"
#include "paint/layer/layer_image.h"
#include "paint/layer/layer_mask.h"
#include "paint/layer/layer_node.h"
#include "paint/layer/layer_tiles_info.h"
#include "paint/picture/pic.h"
#include "paint/picture/pic_tiles.h"
#include "paint/seams/app_registry.h"
#include "paint/tiles/tile_views.h"
#include "paint/tiles/tiles.h"

namespace {

using namespace paint;

// One element of a level of the layer tree, bottom first: a raster layer or a folder with its
// contents, pass-through folders already dissolved into their level. The effective opacity,
// visibility and clipping are worked out here, apart from what the tree build writes.
struct item {
    Layer* layer;
    int opacity;
    bool visible;
    bool clipping;
    std::vector<item> contents;
};

// The flat list read from the top down into levels: pass-through folders fold their opacity,
// visibility and clipping into their contents; a stray end marker at top level ends the list.
class level_reader {
public:
    explicit level_reader(const Pic& pic) : pic_(pic), cursor_(pic.layer_count() - 1) {}

    std::vector<item> read(bool top = true, int opacity = 255, bool visible = true, bool clipping = false)
    {
        std::vector<item> level;   // top first while reading
        while (cursor_ >= 0) {
            Layer* layer = pic_.layer_at(cursor_--);
            if (layer->is_end_marker()) {
                if (top)
                    cursor_ = -1;
                break;
            }
            item it{layer, opacity * layer->opacity / 255, visible && layer->visible, clipping || layer->clipping, {}};
            if (layer->is_folder() && layer->pass_through) {
                std::vector<item> inner = read(false, it.opacity, it.visible, it.clipping);
                level.insert(level.end(), inner.rbegin(), inner.rend());
            } else {
                if (layer->is_folder())
                    it.contents = read(false);
                level.push_back(std::move(it));
            }
        }
        std::reverse(level.begin(), level.end());
        return level;
    }

private:
    const Pic& pic_;
    int cursor_;
};

// Wires the level into nodes under parent by hand, with the layers' effective values: the
// bottom one and every unclipped one are children, a clipping one hangs on the nearest child
// below it.
void wire(LayerNode* parent, const std::vector<item>& level)
{
    LayerNode* base = nullptr;
    for (const item& it : level) {
        Layer* l = it.layer;
        l->eff_opacity = static_cast<uint8_t>(it.opacity);
        l->eff_visible = it.visible;
        l->eff_clipping = it.clipping;
        l->update_opacity_table();
        auto* node = new LayerNode;
        node->layer = l;
        l->node = node;
        parent->owned.push_back(node);
        if (base && it.clipping) {
            node->parent = base;
            base->clipped.push_back(node);
        } else {
            node->parent = parent;
            parent->children.push_back(node);
            base = node;
        }
        wire(node, it.contents);
    }
}

// The straightforward compositor, one tile at a time, one pixel at a time with the reference
// kernels. A layer without pixels on a tile is left out: its pixels would all weigh 0.
class reference {
public:
    using pixels = std::vector<uint8_t>;   // a tile's BGRA pixels; empty: nothing there

    explicit reference(const Pic& pic) : pic_(pic) {}

    // Picture tile (col, row) over the white background.
    pixels composite(const std::vector<item>& top, int col, int row)
    {
        pixels out(4 * kPixels, 255);
        for_each_group(top, col, row, [&](const item& it, const pixels& src) {
            const std::vector<uint8_t> weights = weights_of(it, src);
            blend_reference::blend_row_by_key(out.data(), src.data(), weights.data(), 1, kPixels, it.layer->blend_key);
        });
        return out;
    }

private:
    static constexpr int kPixels = Tile::kPixels;

    // Each pixel's alpha scaled by the element's effective opacity.
    static std::vector<uint8_t> weights_of(const item& it, const pixels& src)
    {
        std::vector<uint8_t> weights(kPixels);
        for (int i = 0; i < kPixels; ++i)
            weights[i] = static_cast<uint8_t>(src[4 * i + 3] * it.opacity / 255);
        return weights;
    }

    // Calls f with each visible group of the level that shows something, bottom first: the
    // base's pixels with the layers clipped to it, then the floating objects on the base and
    // its mask.
    template <class F>
    void for_each_group(const std::vector<item>& level, int col, int row, F&& f)
    {
        for (size_t k = 0; k < level.size();) {
            const item& base = level[k];
            size_t end = k + 1;
            while (end < level.size() && level[end].clipping)
                ++end;
            if (base.visible) {
                pixels group = own_pixels(base, col, row);
                for (size_t c = k + 1; c < end && !group.empty(); ++c) {
                    const item& clipped = level[c];
                    if (!clipped.visible)
                        continue;
                    const pixels src = with_floats_and_mask(clipped.layer, own_pixels(clipped, col, row), col, row);
                    if (src.empty())
                        continue;
                    const std::vector<uint8_t> weights = weights_of(clipped, src);
                    blend_reference::blend_row_by_key(group.data(), src.data(), weights.data(), 1, kPixels,
                                                      clipped.layer->blend_key);
                }
                const pixels shown = with_floats_and_mask(base.layer, std::move(group), col, row);
                if (!shown.empty())
                    f(base, shown);
            }
            k = end;
        }
    }

    // A raster layer's own pixels, or a folder's contents group-blended over transparency.
    pixels own_pixels(const item& it, int col, int row)
    {
        if (it.layer->is_folder()) {
            pixels out;
            for_each_group(it.contents, col, row, [&](const item& child, const pixels& src) {
                std::vector<uint8_t> table(256);
                for (int a = 0; a < 256; ++a)
                    table[a] = static_cast<uint8_t>(a * child.opacity / 255);
                out.resize(4 * kPixels);
                blend_reference::blend_tile_by_key(out.data(), out.data(), src.data(), kPixels, identity_alpha_table,
                                                   table.data(), child.layer->blend_key);
            });
            return out;
        }
        const c_tile_rgba_read in(it.layer->base_tile(col, row));
        if (in.empty())
            return {};
        return pixels(in.pixels(), in.pixels() + 4 * kPixels);
    }

    pixels with_floats_and_mask(const Layer* l, pixels px, int col, int row)
    {
        for (const FloatObject* object : {static_cast<FloatObject*>(pic_.float_object),
                                          static_cast<FloatObject*>(pic_.clip_object)}) {
            if (!object || object->target != l)
                continue;
            for (int i = 0; i < kPixels; ++i) {
                uint8_t rgba[4];
                object->pixel_at(rgba, col * 64 + i % 64, row * 64 + i / 64);
                if (rgba[3] == 0)
                    continue;
                px.resize(4 * kPixels);
                const uint8_t bgra[4] = {rgba[2], rgba[1], rgba[0], rgba[3]};
                blend_reference::blend_normal_row(&px[4 * i], &px[4 * i], bgra, 1);
            }
        }
        if (!l->mask || px.empty())
            return px;
        const c_tile8_read m(l->mask->tiles->tile(col, row));
        for (int i = 0; i < kPixels; ++i) {
            const int value = m.empty() ? l->mask->default_value : m.pixels()[i];
            uint8_t& a = px[4 * i + 3];
            a = static_cast<uint8_t>((a * value * 257 + 255) >> 16);
        }
        return px;
    }

    const Pic& pic_;
};

// Eight threads: the calling one and seven workers.
c_task_mgr* eight_threads()
{
    static c_task_mgr* const workers = new c_task_mgr(7);
    return workers;
}

// A manager whose workers never come, as on a machine with no processor to spare: the calling
// thread composites every tile of a batch itself.
c_task_mgr* no_free_worker()
{
    static c_task_mgr* const none = new c_task_mgr(0);
    return none;
}

// Compares the composite of tile (col, row) with the reference; reports the first few pixels
// that differ, and returns their count.
int expect_tile_matches(const Pic& pic, const reference::pixels& expected, int col, int row)
{
    int mismatches = 0;
    for (int i = 0; i < Tile::kPixels && mismatches < 3; ++i) {
        const int x = col * 64 + i % 64, y = row * 64 + i / 64;
        if (x >= pic.width || y >= pic.height)
            continue;
        uint8_t rgb[3];
        pic.composite_pixel(rgb, x, y);
        const uint8_t* e = &expected[4 * i];
        if (rgb[0] == e[2] && rgb[1] == e[1] && rgb[2] == e[0])
            continue;
        ++mismatches;
        ADD_FAILURE() << "pixel " << x << "," << y << ": " << int(rgb[0]) << " " << int(rgb[1]) << " " << int(rgb[2])
                      << " expected " << int(e[2]) << " " << int(e[1]) << " " << int(e[0]);
    }
    return mismatches;
}

// The composite's bytes, border included.
std::vector<uint8_t> composite_bytes(const Pic& pic)
{
    const c_dib24& dib = *pic.composite;
    const uint8_t* first = dib.pixel_ptr(0, dib.height - 1);
    return std::vector<uint8_t>(first, first + static_cast<size_t>(dib.stride) * dib.height);
}

// Every tile through the whole-picture update (many tiles per worker batch).
void composite_all(Pic& pic)
{
    for (int row = 0; row < pic.rows; ++row)
        for (int col = 0; col < pic.cols; ++col)
            pic.tile_info(col, row).dirty = TILE_DIRTY_VIEW;
    pic.update_all_tiles(TILE_DIRTY_VIEW);
}

// Forgets what the caches and the composite hold, so that the next composite refills them.
void cold_caches(Pic& pic)
{
    pic.rebuild_composite_buffers();
    for (int i = 0; i < pic.layer_count(); ++i) {
        Layer* l = pic.layer_at(i);
        for (int64_t t = 0; t < l->tiles_info->count(); ++t)
            l->tiles_info->items()[t].composed = 0;
    }
}

// Random BGRA tiles over the tile rows first_row .. end_row - 1: some empty, some opaque, some
// with mixed alpha, some of one half-opaque colour (which compress well).
void paint_random(Tiles* grid, std::mt19937& rng, int first_row, int end_row)
{
    for (int row = first_row; row < end_row; ++row)
        for (int col = 0; col < grid->cols(); ++col) {
            const int kind = rng() % 5;
            if (kind == 0)
                continue;
            grid->alloc_tile(col, row);
            c_tile_rgba_view view(grid->tile(col, row));
            uint8_t* p = view.pixels();
            if (kind == 4) {
                const uint32_t bits = rng();
                for (int i = 0; i < Tile::kFullBytes; i += 4)
                    std::memcpy(p + i, &bits, 4);
                for (int i = 3; i < Tile::kFullBytes; i += 4)
                    p[i] = 200;
                continue;
            }
            for (int i = 0; i < Tile::kFullBytes; i += 4) {
                const uint32_t bits = rng();
                p[i] = static_cast<uint8_t>(bits);
                p[i + 1] = static_cast<uint8_t>(bits >> 8);
                p[i + 2] = static_cast<uint8_t>(bits >> 16);
                const uint8_t alpha = static_cast<uint8_t>(bits >> 24);
                p[i + 3] = kind == 1 ? 255 : kind == 2 && bits % 3 == 0 ? 0 : alpha;
            }
        }
}

// A mask of random values over the tile row, 0 elsewhere.
void add_random_mask(Layer* l, std::mt19937& rng, int row)
{
    l->mask = new LayerMask(l);
    l->mask->default_value = 0;
    for (int col = 0; col < l->mask->tiles->cols(); ++col) {
        l->mask->tiles->alloc_tile(col, row, 0);
        c_tile8_view m(l->mask->tiles->tile(col, row));
        for (int i = 0; i < ScTile::kFullBytes; ++i)
            m.pixels()[i] = static_cast<uint8_t>(rng());
    }
}

// A floating object of random tiles at (x, y) over the tile rows given, lifted from target.
template <class Object = FloatObject>
Object* random_float(Pic& pic, Layer* target, std::mt19937& rng, int x, int y, int first_row, int end_row)
{
    auto* object = new Object(&pic);
    object->target = target;
    object->x = x;
    object->y = y;
    paint_random(object->tiles, rng, first_row, end_row);
    return object;
}

// Expects every tile of the picture's composite to match the reference.
void expect_matches_reference(const Pic& pic, const std::vector<item>& levels)
{
    reference ref(pic);
    int mismatches = 0;
    for (int row = 0; row < pic.rows && mismatches < 3; ++row)
        for (int col = 0; col < pic.cols && mismatches < 3; ++col)
            mismatches += expect_tile_matches(pic, ref.composite(levels, col, row), col, row);
}

// A picture of several raster layers with every blend key, a normal folder, a half-opaque
// pass-through folder, a clipping group, a layer mask and a floating object, in a tree wired by
// hand from the reference's reading of the list.
struct CompositorTest : testing::Test {
    static constexpr int kWidth = 300, kHeight = 200;
    Pic pic{get_tile_mgr(), kWidth, kHeight};
    std::mt19937 rng{12345};

    ~CompositorTest() override { reset_blend_task_mgr(); }

    Layer* add(int section = SECTION_LAYER, uint32_t key = blend_keys::normal, bool paint = true)
    {
        Layer* l = pic.layers.insert_new_layer(pic.layer_count());
        l->section_type = section;
        l->blend_key = key;
        if (paint && section == SECTION_LAYER)
            paint_random(l->image->base, rng, 0, pic.rows);
        return l;
    }

    // Tile (0, 0): left half opaque red, right half transparent; nothing elsewhere.
    void fill_tile_half(Layer* l)
    {
        l->image->base->alloc_tile(0, 0);
        c_tile_rgba_view view(l->image->base->tile(0, 0));
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 32; ++x) {
                uint8_t* p = view.pixels() + 4 * (64 * y + x);
                p[2] = p[3] = 255;
            }
    }

    void build_picture()
    {
        size_t next_key = 0;
        auto key = [&] { return blend_function_keys[next_key++ % 18]; };
        add();                                                  // bottom, normal
        add_random_mask(add(SECTION_LAYER, key()), rng, 1);
        add(SECTION_LAYER, key())->clipping = 1;                // clipped to the masked layer
        Layer* clipped = add(SECTION_LAYER, key());
        clipped->clipping = 1;
        clipped->opacity = 200;
        // A normal folder at 180 with its own key; its bottom layer's clipping flag is ignored.
        add(SECTION_FOLDER_END);
        add(SECTION_LAYER, key())->clipping = 1;
        add(SECTION_LAYER, key());
        add(SECTION_LAYER, key())->visible = 0;
        add(SECTION_LAYER, key())->clipping = 1;
        Layer* folder = add(SECTION_OPEN_FOLDER, key());
        folder->opacity = 180;
        // A half-opaque pass-through folder.
        add(SECTION_FOLDER_END);
        add(SECTION_LAYER, key());
        Layer* inner = add(SECTION_LAYER, key());
        inner->opacity = 77;
        Layer* pass = add(SECTION_OPEN_FOLDER, blend_keys::pass);
        pass->pass_through = 1;
        pass->opacity = 128;
        while (next_key < 18 + 4)
            add(SECTION_LAYER, key())->opacity = static_cast<uint8_t>(100 + 7 * next_key);
        Layer* target = pic.layer_at(pic.layer_count() - 3);
        pic.float_object = random_float(pic, target, rng, -37, 21, 0, pic.rows);
    }

    void build_tree()
    {
        levels = level_reader(pic).read();
        pic.root = new LayerNode;
        wire(pic.root, levels);
    }

    void composite_all() { ::composite_all(pic); }

    // Every tile through the view's one-tile update (one worker batch per tile).
    void composite_each()
    {
        for (int row = 0; row < pic.rows; ++row)
            for (int col = 0; col < pic.cols; ++col) {
                pic.tile_info(col, row).dirty = TILE_DIRTY_VIEW;
                pic.update_tile(col, row, TILE_DIRTY_VIEW);
            }
    }

    void expect_matches_reference() { ::expect_matches_reference(pic, levels); }

    std::vector<item> levels;
};

TEST_F(CompositorTest, MatchesTheReferenceOnTheCallingThreadAndWithWorkers) {
    build_picture();
    build_tree();
    set_blend_task_mgr(nullptr);
    composite_all();
    expect_matches_reference();
    const std::vector<uint8_t> single = composite_bytes(pic);
    // Again through eight threads, from cold caches: whole tiles per task and runs of one tile.
    set_blend_task_mgr(eight_threads());
    cold_caches(pic);
    composite_all();
    EXPECT_TRUE(composite_bytes(pic) == single);
    cold_caches(pic);
    composite_each();
    EXPECT_TRUE(composite_bytes(pic) == single);
    set_blend_task_mgr(no_free_worker());
    cold_caches(pic);
    composite_all();
    EXPECT_TRUE(composite_bytes(pic) == single);
    set_blend_task_mgr(eight_threads());
    // And with the layers' tiles compressed, which the workers read unpacked.
    int compressed = 0;
    for (int i = 0; i < pic.layer_count(); ++i) {
        Tiles* grid = pic.layer_at(i)->image->base;
        for (int64_t t = 0; t < grid->tile_count(); ++t) {
            Tile* tile = grid->tile_at(t);
            if (!tile->has_data())
                continue;
            tile->compress();
            compressed += tile->state == TILE_RLE;
        }
    }
    ASSERT_GT(compressed, 10);
    for (auto composite : {&CompositorTest::composite_each, &CompositorTest::composite_all}) {
        cold_caches(pic);
        (this->*composite)();
        EXPECT_TRUE(composite_bytes(pic) == single);
    }
}

TEST_F(CompositorTest, PassThroughFolderHasNoNodeAndScalesItsContents) {
    build_picture();
    build_tree();
    Layer* pass = nullptr;
    for (int i = 0; i < pic.layer_count(); ++i)
        if (pic.layer_at(i)->pass_through)
            pass = pic.layer_at(i);
    ASSERT_NE(pass, nullptr);
    EXPECT_EQ(pass->node, nullptr);
    const int index = pic.index_of(pass);
    EXPECT_EQ(pic.layer_at(index - 1)->eff_opacity, 128 * 77 / 255);
    EXPECT_EQ(pic.layer_at(index - 2)->eff_opacity, 128);
    EXPECT_EQ(pic.layer_at(index - 1)->node->parent, pic.root);
}

TEST_F(CompositorTest, EmptyFolderHoldsNoBuffer) {
    add();
    add(SECTION_FOLDER_END);
    Layer* folder = add(SECTION_OPEN_FOLDER);
    folder->image->base->alloc_tile(0, 0);
    build_tree();
    composite_all();
    EXPECT_FALSE(folder->image->base->tile(0, 0)->has_data());
    expect_matches_reference();
}

TEST_F(CompositorTest, ClippedLayersShowOnlyWhereTheBaseHasPixels) {
    Layer* base = add(SECTION_LAYER, blend_keys::normal, false);
    fill_tile_half(base);
    add(SECTION_LAYER, blend_keys::multiply)->clipping = 1;
    add(SECTION_LAYER, blend_keys::screen)->clipping = 1;
    build_tree();
    composite_all();
    expect_matches_reference();
    ASSERT_NE(base->clip_tiles, nullptr);
    // The right half of tile (0, 0), where the base is transparent, stays white.
    uint8_t rgb[3];
    pic.composite_pixel(rgb, 40, 10);
    EXPECT_EQ(rgb[0] & rgb[1] & rgb[2], 255);
    EXPECT_FALSE(base->clip_tiles->tile(1, 1)->has_data());
}

TEST_F(CompositorTest, FolderUnderAFloatKeepsItsCache) {
    add(SECTION_FOLDER_END);
    Layer* inside = add();
    fill_tile_half(inside);
    Layer* folder = add(SECTION_OPEN_FOLDER);
    build_tree();
    composite_all();
    const std::vector<uint8_t> cached(folder->image->base->tile(0, 0)->data,
                                      folder->image->base->tile(0, 0)->data + Tile::kFullBytes);
    pic.float_object = new FloatObject(&pic);
    pic.float_object->target = folder;
    paint_random(pic.float_object->tiles, rng, 0, pic.rows);
    pic.float_object->tiles->alloc_tile(0, 0);
    // A change below the folder while the object floats over it leaves the cache alone.
    c_tile_rgba_view(inside->image->base->tile(0, 0)).pixels()[3] ^= 0x55;
    pic.mark_tile_changed(inside, 0, 0);
    composite_all();
    EXPECT_TRUE(std::equal(cached.begin(), cached.end(), folder->image->base->tile(0, 0)->data));
}

// Tiles of a layer that hide what lies below (opaque) or change nothing (transparent), at top
// level and in a folder, under keys and opacities that do and do not let them: the compositing
// leaves out and stops early only where the result stays the reference's.
TEST_F(CompositorTest, OpaqueAndTransparentTilesMatchTheReference) {
    // Fills tiles of the layer with random colours at one alpha.
    auto fill = [&](Layer* l, std::initializer_list<tile_pos> tiles, uint8_t alpha) {
        for (const tile_pos& t : tiles) {
            l->image->base->alloc_tile(t.col, t.row);
            c_tile_rgba_view view(l->image->base->tile(t.col, t.row));
            for (int i = 0; i < Tile::kFullBytes; ++i)
                view.pixels()[i] = i % 4 == 3 ? alpha : static_cast<uint8_t>(rng());
        }
    };
    const std::initializer_list<tile_pos> row0 = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}};
    add();
    add(SECTION_LAYER, blend_keys::multiply);
    fill(add(SECTION_LAYER, blend_keys::normal, false), {{0, 0}, {1, 1}}, 255);   // hides what is below
    fill(add(SECTION_LAYER, blend_keys::soft_light, false), {{1, 0}}, 255);      // unchanged under soft light
    fill(add(SECTION_LAYER, blend_keys::plugin, false), {{2, 0}}, 255);          // "qass" without a function: normal
    Layer* faint = add(SECTION_LAYER, blend_keys::normal, false);
    fill(faint, {{3, 0}}, 255);
    faint->opacity = 200;                                                          // shows what is below
    fill(add(SECTION_LAYER, blend_keys::screen, false), row0, 0);                  // transparent everywhere
    add(SECTION_LAYER, blend_keys::overlay);
    // In a folder, soft light composites as normal and so hides what is below too.
    add(SECTION_FOLDER_END);
    add(SECTION_LAYER, blend_keys::difference);
    fill(add(SECTION_LAYER, blend_keys::soft_light, false), {{0, 1}, {2, 1}}, 255);
    Layer* half = add(SECTION_LAYER, blend_keys::normal, false);
    fill(half, {{2, 2}}, 255);
    half->opacity = 128;
    fill(add(SECTION_LAYER, blend_keys::lighten, false), row0, 0);
    add(SECTION_LAYER, blend_keys::hard_light);
    add(SECTION_OPEN_FOLDER, blend_keys::multiply);
    build_tree();
    set_blend_task_mgr(nullptr);
    composite_all();
    expect_matches_reference();
    const std::vector<uint8_t> single = composite_bytes(pic);
    set_blend_task_mgr(eight_threads());
    for (auto composite : {&CompositorTest::composite_each, &CompositorTest::composite_all}) {
        cold_caches(pic);
        (this->*composite)();
        EXPECT_TRUE(composite_bytes(pic) == single);
    }
}

int g_plugin_rows = 0;
void count_plugin_row(uint8_t*, const uint8_t*, const uint8_t*, int, int, int, int, int32_t) { ++g_plugin_rows; }

TEST_F(CompositorTest, PluginBlendSeesTransparentTiles) {
    // A plug-in's function may change the backdrop where the weights are 0, so a transparent
    // tile still goes to it.
    g_plugin_rows = 0;
    c_blend_func_data f{"counter", count_plugin_row, nullptr, 0};
    add(SECTION_LAYER, blend_keys::normal, false);
    Layer* l = add(SECTION_LAYER, blend_keys::plugin, false);
    l->custom_blend = &f;
    l->image->base->alloc_tile(1, 1);
    build_tree();
    set_blend_task_mgr(nullptr);
    composite_all();
    EXPECT_EQ(g_plugin_rows, 1);
}


// A 4096 x 4096 picture made through the picture's own layer and folder operations and tree
// build; content only in a band of tile rows to keep the reference affordable, but every tile
// of the composite is compared.
struct LargePictureTest : testing::Test {
    static constexpr int kSide = 4096;
    static constexpr int kBandFirst = 30, kBandEnd = 32;
    Pic pic{get_tile_mgr(), kSide, kSide};
    std::mt19937 rng{777};
    size_t next_key = 0;

    ~LargePictureTest() override { reset_blend_task_mgr(); }

    // A painted layer at the top of the folder (of the picture when null) with the next key.
    Layer* add_layer(Layer* folder, uint8_t opacity = 255)
    {
        Layer* l = pic.new_layer(folder ? pic.index_of(folder) : pic.layer_count());
        l->blend_key = blend_function_keys[next_key++ % 18];
        l->opacity = opacity;
        paint_random(l->image->base, rng, kBandFirst, kBandEnd);
        return l;
    }

    Layer* add_folder(Layer* folder, bool pass_through, uint8_t opacity)
    {
        Layer* header = pic.new_folder(folder ? pic.index_of(folder) : pic.layer_count());
        header->pass_through = pass_through ? 1 : 0;
        header->blend_key = pass_through ? blend_keys::pass : blend_function_keys[next_key++ % 18];
        header->opacity = opacity;
        return header;
    }

    void build_picture()
    {
        add_layer(nullptr);
        Layer* masked = add_layer(nullptr);
        add_random_mask(masked, rng, kBandFirst);
        add_layer(nullptr)->clipping = 1;
        Layer* clipped = add_layer(nullptr, 200);
        clipped->clipping = 1;
        // A normal folder with a mask, a clipped bottom layer, a hidden layer and a clipping group.
        Layer* folder = add_folder(nullptr, false, 180);
        add_layer(folder)->clipping = 1;
        add_layer(folder);
        add_layer(folder)->visible = 0;
        add_layer(folder)->clipping = 1;
        add_random_mask(folder, rng, kBandEnd - 1);
        // A half-opaque pass-through folder with a clipping layer of its own.
        Layer* pass = add_folder(nullptr, true, 128);
        add_layer(pass);
        add_layer(pass, 77);
        add_layer(pass)->clipping = 1;
        while (next_key < 18 + 6)
            add_layer(nullptr, static_cast<uint8_t>(90 + 6 * next_key));
        pic.float_object = random_float(pic, pic.layer_at(pic.layer_count() - 2), rng, 1000 - 37, kBandFirst * 64 - 21, 0, 4);
        pic.clip_object = random_float<ClipObject>(pic, clipped, rng, 2000 + 5, kBandFirst * 64 + 40, 0, 1);
        pic.rebuild_tree();
        for (int i = 0; i < pic.layer_count(); ++i)
            pic.invalidate_layer(pic.layer_at(i));
    }
};

TEST_F(LargePictureTest, MatchesTheReferenceOnOneThreadAndOnEight) {
    build_picture();
    const std::vector<item> levels = level_reader(pic).read();
    set_blend_task_mgr(nullptr);
    composite_all(pic);
    expect_matches_reference(pic, levels);
    const std::vector<uint8_t> single = composite_bytes(pic);
    set_blend_task_mgr(eight_threads());
    cold_caches(pic);
    composite_all(pic);
    EXPECT_TRUE(composite_bytes(pic) == single);
}

}  // namespace
