#include "paint/compositor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "paint/app_registry.h"
#include "paint/blend_kernels.h"
#include "paint/dib.h"
#include "paint/image_object.h"
#include "paint/layer.h"
#include "paint/layer_image.h"
#include "paint/layer_mask.h"
#include "paint/layer_node.h"
#include "paint/layer_tiles_info.h"
#include "paint/pic.h"
#include "paint/pic_tiles.h"
#include "paint/tile_views.h"
#include "paint/tiles.h"

namespace {

using namespace paint;

// One element of a level of the layer tree, bottom first: a raster layer or a folder with its
// contents, pass-through folders already dissolved into their level with the effective values.
struct item {
    Layer* layer;
    std::vector<item> contents;
};

// The flat list read from the top down into levels, as the tree build shapes them: pass-through
// folders fold their opacity, visibility and clipping into their contents; a stray end marker at
// top level ends the list. Sets the layers' effective values and opacity tables.
class level_reader {
public:
    explicit level_reader(Pic& pic) : pic_(pic), cursor_(pic.layer_count() - 1) {}

    std::vector<item> read(bool top, int opacity, bool visible, bool clipping)
    {
        std::vector<item> level;   // top first while reading
        while (cursor_ >= 0) {
            Layer* layer = pic_.layer_at(cursor_--);
            if (layer->is_end_marker()) {
                if (top)
                    cursor_ = -1;
                break;
            }
            layer->eff_opacity = static_cast<uint8_t>(opacity * layer->opacity / 255);
            layer->eff_visible = visible && layer->visible;
            layer->eff_clipping = clipping || layer->clipping;
            layer->update_opacity_table();
            if (layer->is_folder() && layer->pass_through) {
                std::vector<item> inner = read(false, layer->eff_opacity, layer->eff_visible, layer->eff_clipping);
                level.insert(level.end(), inner.rbegin(), inner.rend());
            } else if (layer->is_folder()) {
                level.push_back({layer, read(false, 255, true, false)});
            } else {
                level.push_back({layer, {}});
            }
        }
        std::reverse(level.begin(), level.end());
        return level;
    }

private:
    Pic& pic_;
    int cursor_;
};

// Wires the level into nodes under parent: the bottom one and every unclipped one are children,
// a clipping one hangs on the nearest child below it.
void wire(LayerNode* parent, const std::vector<item>& level)
{
    LayerNode* base = nullptr;
    for (const item& it : level) {
        auto* node = new LayerNode;
        node->layer = it.layer;
        it.layer->node = node;
        parent->owned.push_back(node);
        if (base && it.layer->eff_clipping) {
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

// The straightforward compositor: whole-picture pixel arrays, one pixel at a time with the
// reference kernels.
class reference {
public:
    explicit reference(Pic& pic) : pic_(pic), w_(pic.cols * 64), h_(pic.rows * 64) {}

    using image = std::vector<uint8_t>;

    image composite(const std::vector<item>& top)
    {
        image out(4 * w_ * h_);
        for (size_t i = 0; i < out.size(); i += 4)
            out[i] = out[i + 1] = out[i + 2] = out[i + 3] = 255;
        for_each_group(top, [&](const item& it, const image& src) {
            const Layer* l = it.layer;
            for (size_t i = 0; i < out.size(); i += 4) {
                const uint8_t weight = l->opacity_table[src[i + 3]];
                blend_reference::blend_row_by_key(&out[i], &src[i], &weight, 1, 1, l->blend_key);
            }
        });
        return out;
    }

private:
    // Calls f with each visible group of the level, bottom first: the base's pixels with the
    // layers clipped to it, then the floating objects on the base and its mask.
    template <class F>
    void for_each_group(const std::vector<item>& level, F&& f)
    {
        for (size_t k = 0; k < level.size();) {
            const item& base = level[k];
            size_t end = k + 1;
            while (end < level.size() && level[end].layer->eff_clipping)
                ++end;
            if (base.layer->eff_visible) {
                image pixels = raw(base);
                for (size_t c = k + 1; c < end; ++c) {
                    const Layer* l = level[c].layer;
                    if (!l->eff_visible)
                        continue;
                    const image src = with_floats_and_mask(l, raw(level[c]));
                    for (size_t i = 0; i < pixels.size(); i += 4) {
                        const uint8_t weight = l->opacity_table[src[i + 3]];
                        blend_reference::blend_row_by_key(&pixels[i], &src[i], &weight, 1, 1, l->blend_key);
                    }
                }
                f(base, with_floats_and_mask(base.layer, pixels));
            }
            k = end;
        }
    }

    // A raster layer's own pixels, or a folder's contents group-blended over transparency.
    image raw(const item& it)
    {
        image out(4 * w_ * h_, 0);
        if (it.layer->is_folder()) {
            for_each_group(it.contents, [&](const item& child, const image& src) {
                blend_reference::blend_tile_by_key(out.data(), out.data(), src.data(), w_ * h_,
                                                   identity_alpha_table, child.layer->opacity_table,
                                                   child.layer->blend_key);
            });
            return out;
        }
        for (int row = 0; row < pic_.rows; ++row)
            for (int col = 0; col < pic_.cols; ++col) {
                const c_tile_rgba_read in(it.layer->base_tile(col, row));
                if (in.empty())
                    continue;
                for (int y = 0; y < 64; ++y)
                    std::memcpy(&out[4 * ((row * 64 + y) * w_ + col * 64)], in.pixels() + 256 * y, 256);
            }
        return out;
    }

    image with_floats_and_mask(const Layer* l, image pixels)
    {
        for (const FloatObject* object : {static_cast<FloatObject*>(pic_.float_object),
                                          static_cast<FloatObject*>(pic_.clip_object)}) {
            if (!object || object->target != l)
                continue;
            for (int y = 0; y < h_; ++y)
                for (int x = 0; x < w_; ++x) {
                    uint8_t rgba[4];
                    object->pixel_at(rgba, x, y);
                    const uint8_t bgra[4] = {rgba[2], rgba[1], rgba[0], rgba[3]};
                    uint8_t* p = &pixels[4 * (y * w_ + x)];
                    blend_reference::blend_normal_row(p, p, bgra, 1);
                }
        }
        if (!l->mask)
            return pixels;
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) {
                const c_tile8_read m(l->mask->tiles->tile(x / 64, y / 64));
                const int value = m.empty() ? l->mask->default_value : m.pixels()[(y % 64) * 64 + x % 64];
                uint8_t& a = pixels[4 * (y * w_ + x) + 3];
                a = static_cast<uint8_t>((a * value * 257 + 255) >> 16);
            }
        return pixels;
    }

    Pic& pic_;
    int w_, h_;
};

// A picture of several raster layers with every blend key, a normal folder, a half-opaque
// pass-through folder, a clipping group, a layer mask and a floating object.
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
            paint_random(l->image->base);
        return l;
    }

    // Random tiles: some empty, some opaque, some with mixed alpha.
    void paint_random(Tiles* grid)
    {
        for (int row = 0; row < grid->rows(); ++row)
            for (int col = 0; col < grid->cols(); ++col) {
                const int kind = rng() % 4;
                if (kind == 0)
                    continue;
                grid->alloc_tile(col, row);
                c_tile_rgba_view view(grid->tile(col, row));
                for (int i = 0; i < Tile::kFullBytes; ++i)
                    view.pixels()[i] = static_cast<uint8_t>(rng());
                if (kind == 1)
                    for (int i = 3; i < Tile::kFullBytes; i += 4)
                        view.pixels()[i] = 255;
                if (kind == 2)
                    for (int i = 3; i < Tile::kFullBytes; i += 4)
                        view.pixels()[i] = static_cast<uint8_t>(rng() % 3 == 0 ? 0 : view.pixels()[i]);
            }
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
        Layer* masked = add(SECTION_LAYER, key());
        masked->mask = new LayerMask(masked);
        masked->mask->default_value = 0;
        for (int col = 0; col < pic.cols; ++col) {
            masked->mask->tiles->alloc_tile(col, 1, 0);
            c_tile8_view m(masked->mask->tiles->tile(col, 1));
            for (int i = 0; i < ScTile::kFullBytes; ++i)
                m.pixels()[i] = static_cast<uint8_t>(rng());
        }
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
        pic.float_object = new FloatObject(&pic);
        pic.float_object->target = target;
        pic.float_object->x = -37;
        pic.float_object->y = 21;
        paint_random(pic.float_object->tiles);
    }

    void build_tree()
    {
        level_reader reader(pic);
        levels = reader.read(true, 255, true, false);
        pic.root = new LayerNode;
        wire(pic.root, levels);
    }

    // Every tile through the whole-picture update (many tiles per worker batch).
    void composite_all()
    {
        for (int row = 0; row < pic.rows; ++row)
            for (int col = 0; col < pic.cols; ++col)
                pic.tile_info(col, row).dirty = TILE_DIRTY_VIEW;
        pic.update_all_tiles(TILE_DIRTY_VIEW);
    }

    // Every tile through the view's one-tile update (one worker batch per tile).
    void composite_each()
    {
        for (int row = 0; row < pic.rows; ++row)
            for (int col = 0; col < pic.cols; ++col) {
                pic.tile_info(col, row).dirty = TILE_DIRTY_VIEW;
                pic.update_tile(col, row, TILE_DIRTY_VIEW);
            }
    }

    // Forgets what the caches and the composite hold, so that the next composite refills them.
    void cold_caches()
    {
        pic.rebuild_composite_buffers();
        for (int i = 0; i < pic.layer_count(); ++i) {
            Layer* l = pic.layer_at(i);
            for (int64_t t = 0; t < l->tiles_info->count(); ++t)
                l->tiles_info->items()[t].composed = 0;
        }
    }

    // Compares the picture's composite with the reference inside the picture.
    void expect_matches_reference()
    {
        reference ref(pic);
        const reference::image expected = ref.composite(levels);
        const int w = pic.cols * 64;
        int mismatches = 0;
        for (int y = 0; y < kHeight && mismatches < 5; ++y)
            for (int x = 0; x < kWidth && mismatches < 5; ++x) {
                uint8_t rgb[3];
                pic.composite_pixel(rgb, x, y);
                const uint8_t* e = &expected[4 * (y * w + x)];
                if (rgb[0] != e[2] || rgb[1] != e[1] || rgb[2] != e[0]) {
                    ++mismatches;
                    ADD_FAILURE() << "pixel " << x << "," << y << ": " << int(rgb[0]) << " " << int(rgb[1]) << " "
                                  << int(rgb[2]) << " expected " << int(e[2]) << " " << int(e[1]) << " "
                                  << int(e[0]);
                }
            }
    }

    std::vector<uint8_t> composite_bytes() const
    {
        const c_dib24& dib = *pic.composite;
        return std::vector<uint8_t>(dib.pixel_ptr(0, dib.height - 1),
                                    dib.pixel_ptr(0, dib.height - 1) + static_cast<size_t>(dib.stride) * dib.height);
    }

    std::vector<item> levels;
};

TEST_F(CompositorTest, MatchesTheReferenceOnTheCallingThreadAndWithWorkers) {
    build_picture();
    build_tree();
    set_blend_task_mgr(nullptr);
    composite_all();
    expect_matches_reference();
    const std::vector<uint8_t> single = composite_bytes();
    // Again through eight threads, from cold caches: whole tiles per task and runs of one tile.
    static c_task_mgr* const workers = new c_task_mgr(7);
    set_blend_task_mgr(workers);
    cold_caches();
    composite_all();
    EXPECT_TRUE(composite_bytes() == single);
    cold_caches();
    composite_each();
    EXPECT_TRUE(composite_bytes() == single);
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
    Layer* folder = add(SECTION_OPEN_FOLDER);
    build_tree();
    composite_all();
    const std::vector<uint8_t> cached(folder->image->base->tile(0, 0)->data,
                                      folder->image->base->tile(0, 0)->data + Tile::kFullBytes);
    pic.float_object = new FloatObject(&pic);
    pic.float_object->target = folder;
    paint_random(pic.float_object->tiles);
    pic.float_object->tiles->alloc_tile(0, 0);
    // A change below the folder while the object floats over it leaves the cache alone.
    c_tile_rgba_view(inside->image->base->tile(0, 0)).pixels()[3] ^= 0x55;
    pic.mark_tile_changed(inside, 0, 0);
    composite_all();
    EXPECT_TRUE(std::equal(cached.begin(), cached.end(), folder->image->base->tile(0, 0)->data));
}

}  // namespace
