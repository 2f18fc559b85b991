/*
 * Checks the ordered layer list of a picture: inserting, default names, searches, hit tests,
 * resized composites and moves. Index 0 is the bottom layer, which decides the outcome throughout:
 * name searches start there, while hit tests start at the top. Folders are stored flat, with the
 * end marker below the contents and the folder's own layer above them, linked through parent
 * pointers. Tests that build folders by hand therefore set the section types and parents
 * themselves before they query the list.
 */
#include "paint/layer/layer_list.h"
#include "paint/tiles/tile_mgr.h"

#include <QTextCodec>
#include <gtest/gtest.h>

#include "paint/layer/layer.h"
#include "paint/layer/layer_image.h"
#include "paint/picture/pic.h"
#include "paint/seams/app_services.h"
#include "paint/tiles/tile_views.h"
#include "paint/tiles/tiles.h"

namespace {

using namespace paint;

struct LayerListTest : testing::Test {
    // The interface language is a global, so it is put back for the tests that follow.
    ~LayerListTest() override { english_ui = saved_language; }

    // Adds on top, so the order of calls in a test is the order from bottom to top.
    Layer* add(const char* name = "")
    {
        Layer* layer = list().insert_new_layer(pic.layer_count());
        layer->name = name;
        return layer;
    }
    c_layer_list& list() { return pic.layers; }

    // Gives the layer alpha a at picture pixel (x, y).
    static void paint(Layer* layer, int x, int y, uint8_t a)
    {
        Tiles* base = layer->image->base;
        base->alloc_tile(x / 64, y / 64);
        c_tile_rgba_view view(base->tile(x / 64, y / 64));
        // Just the alpha byte at offset 3 is written, because the hit tests look at coverage and
        // not at colour.
        view.pixels()[4 * ((y % 64) * 64 + x % 64) + 3] = a;
    }

    unsigned char saved_language = english_ui;
    Pic pic{get_tile_mgr(), 128, 128};
};

TEST_F(LayerListTest, InsertPutsTheNewLayerAtTheIndex) {
    Layer* a = add("a");
    Layer* b = add("b");
    // Index 1 is taken by b, which moves up to 2.
    Layer* mid = list().insert_new_layer(1);
    ASSERT_EQ(pic.layer_count(), 3);
    EXPECT_EQ(pic.layer_at(0), a);
    EXPECT_EQ(pic.layer_at(1), mid);
    EXPECT_EQ(pic.layer_at(2), b);
    EXPECT_EQ(mid->pic, &pic);
}

TEST_F(LayerListTest, DefaultNamesSkipContainedLayerNamesAndWholeFolderNames) {
    english_ui = 1;
    EXPECT_EQ(list().new_layer_name(), "layer1");
    EXPECT_EQ(list().new_folder_name(), "group1");
    add("layer12");
    add("layer2");
    add("group12");
    EXPECT_EQ(list().new_layer_name(), "layer3");   // layer1 is inside layer12
    EXPECT_EQ(list().new_folder_name(), "group1");  // folders must match whole
    add("group1");
    EXPECT_EQ(list().new_folder_name(), "group2");
}

TEST_F(LayerListTest, EveryCandidateTakenGivesAnEmptyName) {
    english_ui = 1;
    // Layer names are matched by containment, so one name can use up several candidates. Callers
    // must be ready for the empty result.
    add("layer1 layer2");   // one layer: candidates layer1 and layer2
    EXPECT_EQ(list().new_layer_name(), "");
}

TEST_F(LayerListTest, JapaneseNamesByDefault) {
    english_ui = 0;
    QTextCodec* sjis = QTextCodec::codecForName("Shift_JIS");
    // The names come back as Shift_JIS bytes and are decoded before they are compared with the
    // literal in this source.
    EXPECT_EQ(sjis->toUnicode(list().new_layer_name().c_str()).toStdString(), "レイヤー1");
    EXPECT_EQ(sjis->toUnicode(list().new_folder_name().c_str()).toStdString(), "グループ1");
}

TEST_F(LayerListTest, FindsWalkFromTheBottom) {
    Layer* sky = add("sky line");
    Layer* line = add("line");
    add("line");
    // "sky line" contains the text and lies lowest, so it wins over the exact name above it. The
    // whole-name search passes it by and takes the lower of the two equal names.
    EXPECT_EQ(list().find_layer_containing("line"), sky);
    EXPECT_EQ(list().find_layer_named("line"), line);
    EXPECT_EQ(list().find_layer_named("lin"), nullptr);
    EXPECT_EQ(list().find_layer_containing("cloud"), nullptr);
    EXPECT_EQ(pic.find_layer_by_name("line"), line);
    EXPECT_EQ(pic.find_layer_by_name("none"), nullptr);
}

TEST_F(LayerListTest, PictureIsInsideItsOwnSize) {
    EXPECT_TRUE(pic.is_inside(0, 0));
    // The size is an exclusive limit: 127 is the last valid coordinate of 128.
    EXPECT_TRUE(pic.is_inside(127, 127));
    EXPECT_FALSE(pic.is_inside(128, 0));
    EXPECT_FALSE(pic.is_inside(0, -1));
}

TEST_F(LayerListTest, HitTestTakesTheTopmostShownLayerWithEnoughAlpha) {
    Layer* bottom = add();
    Layer* top = add();
    paint(bottom, 10, 10, 200);
    paint(top, 10, 10, 50);
    // The limit is inclusive: alpha 50 fails against 100 and passes against 50. The unpainted
    // pixel at (11, 10) does not even reach 1.
    EXPECT_EQ(list().topmost_layer_at(10, 10, 100), bottom);
    EXPECT_EQ(list().topmost_layer_at(10, 10, 50), top);
    EXPECT_EQ(list().topmost_layer_at(11, 10, 1), nullptr);

    top->visible = 0;
    EXPECT_EQ(list().topmost_layer_at(10, 10, 50), bottom);
    top->visible = 1;
    // Effective opacity 0 excludes a layer just as a cleared visible flag does, whatever its
    // pixels hold.
    top->eff_opacity = 0;
    EXPECT_EQ(list().topmost_layer_at(10, 10, 50), bottom);
}

TEST_F(LayerListTest, ClippedLayerNeedsItsBaseUnderThePoint) {
    Layer* below = add();
    Layer* base = add();
    Layer* clipped = add();
    Layer* clipped2 = add();
    // Both clipped layers share the nearest unclipped layer beneath them, which is base and not
    // each other.
    clipped->clipping = clipped2->clipping = 1;
    paint(below, 20, 20, 255);
    paint(clipped2, 20, 20, 255);
    // The base has no pixel there: the clipped layers are skipped, the layer below is hit.
    EXPECT_EQ(list().topmost_layer_at(20, 20, 1), below);
    paint(base, 20, 20, 255);
    EXPECT_EQ(list().topmost_layer_at(20, 20, 1), clipped2);
    // Hiding the base takes its clipped layers out of the hit test too, although clipped2 is still
    // visible itself.
    base->visible = 0;
    EXPECT_EQ(list().topmost_layer_at(20, 20, 1), below);

    ptrvector<Layer> hits;
    base->visible = 1;
    list().layers_at(20, 20, 1, hits);
    // Hits are collected from top to bottom. The layer named clipped has no pixel at this point
    // and is left out.
    ASSERT_EQ(hits.size(), 3);
    EXPECT_EQ(hits[0], clipped2);
    EXPECT_EQ(hits[1], base);
    EXPECT_EQ(hits[2], below);
}

TEST_F(LayerListTest, ClippedBottomLayerIsItsOwnBase) {
    Layer* bottom = add();
    // There is no layer beneath to clip to, so its own pixels decide and the flag does not make it
    // unreachable.
    bottom->clipping = 1;
    paint(bottom, 5, 5, 255);
    EXPECT_EQ(list().topmost_layer_at(5, 5, 1), bottom);
}

TEST_F(LayerListTest, NestedHitTestHonoursHiddenFoldersAndSkipsHeaders) {
    Layer* below = add();
    Layer* end = add(folder_end_marker_name);
    Layer* inside = add();
    Layer* folder = add("folder");
    end->section_type = SECTION_FOLDER_END;
    folder->section_type = SECTION_OPEN_FOLDER;
    // The hit tests see nesting through these parent pointers, not through the positions in the
    // list.
    inside->parent = end->parent = folder;
    paint(below, 30, 30, 255);
    paint(inside, 30, 30, 255);
    paint(folder, 30, 30, 255);   // a folder's base grid caches its composite
    EXPECT_EQ(list().topmost_layer_at(30, 30, 1), folder);
    EXPECT_EQ(list().topmost_layer_at_nested(30, 30, 1), inside);
    // The nested test follows parents and skips the contents of the hidden folder. The flat test
    // looks at each layer's own flag, so it passes the hidden folder layer and still hits inside.
    folder->visible = 0;
    EXPECT_EQ(list().topmost_layer_at_nested(30, 30, 1), below);
    EXPECT_EQ(list().topmost_layer_at(30, 30, 1), inside);
}

TEST_F(LayerListTest, ResizeCompositesFollowsTheBaseGrids) {
    Layer* a = add();
    Layer* b = add();
    Tiles* old_a = a->image->composite;
    // The base grids still have the old size: refused, nothing replaced.
    EXPECT_THROW(list().resize_composites(200, 64), const char*);
    EXPECT_EQ(a->image->composite, old_a);

    // The base grids are replaced by hand at the new 4 by 1 size, which resize_composites requires
    // beforehand.
    for (Layer* l : {a, b}) {
        delete l->image->base;
        l->image->base = new Tiles(get_tile_mgr(), 4, 1);
    }
    list().resize_composites(200, 64);
    EXPECT_EQ(a->image->composite->cols(), 4);
    EXPECT_EQ(b->image->composite->rows(), 1);
    Tiles* kept = a->image->composite;
    // 256 by 1 also needs 4 by 1 tiles, so the grid and anything cached in it survive.
    list().resize_composites(256, 1);   // same tile size: kept
    EXPECT_EQ(a->image->composite, kept);
}

TEST_F(LayerListTest, ListedStepsSkipClosedFolderContentsAndEndMarkers) {
    Layer* bottom = add("bottom");
    Layer* end = add(folder_end_marker_name);
    Layer* inside = add("inside");
    Layer* folder = add("folder");
    end->section_type = SECTION_FOLDER_END;
    folder->section_type = SECTION_CLOSED_FOLDER;
    inside->parent = end->parent = folder;
    // The listed state is refreshed after parents and section types are set, because it depends on
    // them.
    for (int i = 0; i < pic.layer_count(); ++i)
        pic.layer_at(i)->refresh_listed();

    // Between the two lie inside, hidden by the closed folder, and the end marker; both are
    // stepped over in either direction. At the ends of the list, or with a null argument, the
    // result is null.
    EXPECT_EQ(find_listed_layer_below(&pic, folder), bottom);
    EXPECT_EQ(find_listed_layer_above(&pic, bottom), folder);
    EXPECT_EQ(find_listed_layer_above(&pic, folder), nullptr);
    EXPECT_EQ(find_listed_layer_below(&pic, bottom), nullptr);
    EXPECT_EQ(find_listed_layer_below(nullptr, folder), nullptr);
    EXPECT_EQ(find_listed_layer_below(&pic, nullptr), nullptr);
}

TEST_F(LayerListTest, MovesAboveAndBelow) {
    Layer* a = add("a");
    Layer* b = add("b");
    Layer* c = add("c");
    // Spells the list from bottom to top, so "bac" means that c is the top layer.
    auto order = [&] {
        std::string s;
        for (int i = 0; i < pic.layer_count(); ++i)
            s += pic.layer_at(i)->name;
        return s;
    };
    move_layer_above(a, b);   // directly below: swapped
    EXPECT_EQ(order(), "bac");
    move_layer_above(a, b);   // already directly above: unchanged
    EXPECT_EQ(order(), "bac");
    // Lifting b out of "bac" leaves "ac", and placing it above c gives "acb".
    move_layer_above(b, c);
    EXPECT_EQ(order(), "acb");
    move_layer_below(b, a);
    EXPECT_EQ(order(), "bac");
    move_layer_below(a, c);   // already directly below
    EXPECT_EQ(order(), "bac");
    // Taking c off the top of "bac" and putting it under b gives "cba".
    move_layer_below(c, b);
    EXPECT_EQ(order(), "cba");

    Pic other(get_tile_mgr(), 64, 64);
    Layer* stranger = other.layers.insert_new_layer(0);
    // A layer of another picture, a layer moved onto itself and a null layer are ignored without
    // an error, and the order stays.
    move_layer_above(stranger, a);
    move_layer_above(a, a);
    move_layer_below(nullptr, a);
    EXPECT_EQ(order(), "cba");
}

}  // namespace
