/*
 * Checks floating image objects, which carry their own tile grid and an origin in picture pixels,
 * and the list of such objects in a layer. The first group places object pixels at chosen origins
 * and checks how picture tiles and points map back into the object's grid. The second group adds
 * objects to a layer and follows the effects on the current object, tile versions, cached
 * composites and used bounds. Tiles are 64 pixels square and store blue, green, red and alpha in
 * that order, so most expected values follow from subtracting the origin and dividing by 64.
 */
#include "paint/layer/image_object.h"
#include "paint/tiles/tile_mgr.h"

#include <gtest/gtest.h>

#include "paint/layer/layer.h"
#include "paint/layer/layer_image.h"
#include "paint/layer/layer_tiles_info.h"
#include "paint/picture/pic.h"
#include "paint/picture/pic_tiles.h"
#include "paint/tiles/scratch_tile.h"
#include "paint/tiles/tile_views.h"
#include "paint/tiles/tiles.h"

namespace {

using namespace paint;

// Fills a whole grid tile with one BGRA colour.
void fill_grid_tile(Tiles* grid, int col, int row, uint8_t b, uint8_t g, uint8_t r, uint8_t a)
{
    // A grid starts with tiles that hold no pixel data, so the tile is allocated before it is
    // written.
    grid->alloc_tile(col, row);
    c_tile_rgba_view view(grid->tile(col, row));
    for (int i = 0; i < Tile::kPixels; ++i) {
        uint8_t* p = view.pixels() + 4 * i;
        p[0] = b, p[1] = g, p[2] = r, p[3] = a;
    }
}

// Writes one pixel given in grid coordinates. For (104, 40) the tile is (1, 0) and the pixel
// inside it is (40, 40), at byte 4 * (40 * 64 + 40) = 10400. Coordinates must not be negative,
// because / and % round toward zero. Allocating a tile that already has data keeps its pixels,
// which the first test relies on.
void put_tile_pixel(Tiles* grid, int u, int v, uint8_t b, uint8_t g, uint8_t r, uint8_t a)
{
    grid->alloc_tile(u / 64, v / 64);
    c_tile_rgba_view view(grid->tile(u / 64, v / 64));
    uint8_t* p = view.pixels() + 4 * ((v % 64) * 64 + u % 64);
    p[0] = b, p[1] = g, p[2] = r, p[3] = a;
}

// Returns the stored bytes, so index 0 is blue, 2 is red and 3 is alpha. The tile must have data.
const uint8_t* tile_pixel(const Tile* t, int x, int y)
{
    return t->data + 4 * (y * 64 + x);
}

struct ImageObjectTest : testing::Test {
    // The last column and row of tiles reach past the picture, to 320 by 256 pixels, and object
    // grids of this picture have the same shape.
    Pic pic{get_tile_mgr(), 300, 200};   // 5 x 4 tiles
    Layer* layer = pic.layers.insert_new_layer(0);
};

TEST_F(ImageObjectTest, NegativeOriginMapsPictureTileToTwoObjectTiles) {
    ImageObject object(&pic);
    object.x = -10;
    object.y = 70;
    fill_grid_tile(object.tiles, 0, 0, 10, 20, 30, 255);
    put_tile_pixel(object.tiles, 10, 0, 1, 2, 3, 255);
    fill_grid_tile(object.tiles, 1, 0, 40, 50, 60, 255);
    scratch_tile out(pic.tile_mgr);
    // Picture tile (0, 1) spans x 0..63 and y 64..127. Less the origin (-10, 70) this is object
    // columns 10..73 and rows -6..57, so two object tiles contribute side by side. With a null
    // source the object is composed over nothing.
    Tile* result = compose_image_object(pic.tile_mgr, out.get(), nullptr, 0, 1, &object);
    ASSERT_EQ(result, out.get());
    // The top six rows lie above the object and stay clear.
    EXPECT_EQ(tile_pixel(result, 0, 5)[3], 0);
    // Object pixel (10, 0) lands on picture pixel (0, 70), row 6 of the tile.
    EXPECT_EQ(tile_pixel(result, 0, 6)[0], 1);
    EXPECT_EQ(tile_pixel(result, 53, 6)[0], 10);   // object column 63 of tile (0, 0)
    EXPECT_EQ(tile_pixel(result, 54, 6)[0], 40);   // object column 64: tile (1, 0)
    // Object row 63 at picture row 133 lies below this tile: rows 6..63 hold object rows 0..57.
    EXPECT_EQ(tile_pixel(result, 54, 63)[3], 255);
    uint8_t pixel[4];
    // pixel_at takes picture coordinates and swaps the channel order of the tiles: the blue 1
    // stored in the grid comes back at index 2.
    object.pixel_at(pixel, 0, 70);
    EXPECT_EQ(pixel[0], 3);   // red first
    EXPECT_EQ(pixel[2], 1);
}

TEST_F(ImageObjectTest, PixelAtReadsTheObjectTileUnderThePoint) {
    ImageObject object(&pic);
    object.x = 5;
    object.y = 7;
    put_tile_pixel(object.tiles, 104, 40, 9, 8, 7, 200);
    uint8_t pixel[4];
    object.pixel_at(pixel, 5 + 104, 7 + 40);
    EXPECT_EQ(pixel[0], 7);
    EXPECT_EQ(pixel[1], 8);
    EXPECT_EQ(pixel[2], 9);
    EXPECT_EQ(pixel[3], 200);
    // One point lies just outside each side: left of x 5, above y 7, at object column 320 past
    // five tiles, and at object row 256 past four. The buffer still holds the earlier pixel, so
    // pixel_at has to write zeros rather than leave it alone.
    const int outside[][2] = {{4, 50}, {50, 6}, {5 + 64 * 5, 10}, {5 + 104, 7 + 64 * 4}};
    for (const auto& point : outside) {
        object.pixel_at(pixel, point[0], point[1]);
        EXPECT_EQ(pixel[3] | pixel[0], 0) << point[0] << "," << point[1];
        EXPECT_FALSE(object.has_data_at(point[0], point[1]));
    }
}

TEST_F(ImageObjectTest, CoversTileByItsCorners) {
    ImageObject object(&pic);
    object.x = 100;
    object.y = 0;
    fill_grid_tile(object.tiles, 0, 0, 1, 1, 1, 255);   // picture pixels 100..163, rows 0..63
    // Picture tile 0 ends at x 63, before the object starts. Tiles 1 and 2 share the filled pixels
    // 100..163. Tile 3 and the row below do fall inside the object's grid, but on object tiles
    // without data, which do not count as cover.
    EXPECT_FALSE(object.covers_tile(0, 0));
    EXPECT_TRUE(object.covers_tile(1, 0));
    EXPECT_TRUE(object.covers_tile(2, 0));
    EXPECT_FALSE(object.covers_tile(3, 0));
    EXPECT_FALSE(object.covers_tile(1, 1));
}

TEST_F(ImageObjectTest, ComposeReturnsSourceWithoutOverlapAndComposesInPlace) {
    ImageObject object(&pic);
    object.x = 64;
    fill_grid_tile(object.tiles, 0, 0, 0, 0, 255, 128);
    // The tile is fetched before it has pixels; filling it later changes the same Tile, so the
    // pointer stays usable.
    Tile* base = layer->image->base->tile(0, 0);
    fill_grid_tile(layer->image->base, 0, 0, 255, 0, 0, 255);
    scratch_tile out(pic.tile_mgr);
    // The object starts at x 64, so tile (0, 0) gets the source pointer back, and the output tile
    // is not even allocated.
    EXPECT_EQ(compose_image_object(pic.tile_mgr, out.get(), base, 0, 0, &object), base);
    EXPECT_FALSE(out.get()->has_data());
    Tile* next = layer->image->base->tile(1, 0);
    fill_grid_tile(layer->image->base, 1, 0, 255, 0, 0, 255);
    // Source and destination are the same tile. Red at alpha 128 over opaque blue gives roughly
    // 128 red and 127 blue, and the loose limits below leave room for rounding.
    EXPECT_EQ(compose_image_object(pic.tile_mgr, next, next, 1, 0, &object), next);
    const uint8_t* p = tile_pixel(next, 3, 3);
    EXPECT_EQ(p[3], 255);
    EXPECT_GT(p[2], 100);
    EXPECT_LT(p[0], 150);
}

TEST_F(ImageObjectTest, ClearTilesKeepsTheGridShape) {
    FloatObject object(&pic);
    fill_grid_tile(object.tiles, 1, 1, 1, 1, 1, 255);
    // Pixel data is released, but the 5 by 4 grid remains, so tile coordinates stay valid
    // afterwards.
    object.clear_tiles();
    EXPECT_EQ(object.tiles->cols(), 5);
    EXPECT_EQ(object.tiles->rows(), 4);
    EXPECT_FALSE(object.tiles->tile(1, 1)->has_data());
    EXPECT_EQ(object.target, nullptr);
}

// The layer's object list.
struct LayerObjectsTest : ImageObjectTest {
    // Adds a red object with one filled tile. Note that col and row address the object's own grid,
    // while x and y place that grid in the picture. The layer holds the object from then on; a
    // test that removes it deletes it itself.
    c_vec_object* add_object(int x, int y, int col, int row, uint8_t alpha)
    {
        auto* object = new c_vec_object(&pic);
        object->x = x;
        object->y = y;
        fill_grid_tile(object->tiles, col, row, 0, 0, 200, alpha);
        layer->add_vec_object(object);
        return object;
    }
};

TEST_F(LayerObjectsTest, AddingMarksCoveredTilesAndMakesCurrent) {
    // With its origin at (64, 64), object tile (0, 0) falls exactly on picture tile (1, 1), so one
    // version goes up by one and the neighbour stays at 0.
    const uint32_t before = pic.tile_version(1, 1);
    c_vec_object* object = add_object(64, 64, 0, 0, 255);
    EXPECT_EQ(layer->image->current_object, object);
    EXPECT_EQ(pic.tile_version(1, 1), before + 1);
    EXPECT_EQ(pic.tile_version(0, 0), 0u);
    EXPECT_TRUE(layer->tiles_info->item(1, 1).touched);
    EXPECT_TRUE(layer->has_content_at_tile(1, 1));
    EXPECT_FALSE(layer->has_content_at_tile(0, 0));
}

TEST_F(LayerObjectsTest, ObjectTileFreesItsCacheWhenNothingCovers) {
    c_vec_object* object = add_object(64, 64, 0, 0, 255);
    fill_grid_tile(layer->image->base, 1, 1, 255, 0, 0, 128);
    // Where an object covers the tile, base and objects are merged into the composite grid, and
    // that cached tile is returned. Blue at alpha 128 over red 200 gives about 128 blue and 100
    // red.
    Tile* shown = layer->object_tile(1, 1);
    ASSERT_EQ(shown, layer->image->composite->tile(1, 1));
    // Base pixels lie over the objects.
    EXPECT_GT(tile_pixel(shown, 0, 0)[0], 100);
    EXPECT_GT(tile_pixel(shown, 0, 0)[2], 50);
    layer->remove_vec_object(object);
    // Removal takes the object off the list without destroying it, which makes the delete the
    // caller's task.
    delete object;
    // With no object left there is nothing to merge: the base tile itself is returned and the
    // cached one gives up its pixels.
    EXPECT_EQ(layer->object_tile(1, 1), layer->image->base->tile(1, 1));
    EXPECT_FALSE(layer->image->composite->tile(1, 1)->has_data());
}

TEST_F(LayerObjectsTest, PickKeepsCurrentOnTransparentPoint) {
    c_vec_object* low = add_object(0, 0, 0, 0, 255);
    c_vec_object* high = add_object(0, 0, 1, 0, 255);
    // Both origins are (0, 0), but low fills columns 0..63 and high 64..127. High is current after
    // being added, and at (10, 10) it is transparent, so the pick goes through to low.
    layer->pick_vec_object_at(10, 10);
    EXPECT_EQ(layer->image->current_object, low);
    layer->pick_vec_object_at(250, 150);
    EXPECT_EQ(layer->image->current_object, low);
    layer->pick_vec_object_at(70, 10);
    EXPECT_EQ(layer->image->current_object, high);
}

TEST_F(LayerObjectsTest, NewObjectFromTilesTakesTheBase) {
    fill_grid_tile(layer->image->base, 2, 1, 1, 2, 3, 255);
    Tiles* old_base = layer->image->base;
    c_vec_object* object = layer->new_vec_object_from_tiles();
    // The grid is handed over rather than copied: the object holds the very pointer that was the
    // base, and the layer continues with an empty one. The content still counts as the layer's.
    EXPECT_EQ(object->tiles, old_base);
    EXPECT_FALSE(layer->image->base->tile(2, 1)->has_data());
    EXPECT_EQ(layer->image->current_object, object);
    EXPECT_TRUE(layer->has_content_at_tile(2, 1));
}

TEST_F(LayerObjectsTest, SwapTradesOriginsAndGrids) {
    c_vec_object* a = add_object(0, 0, 0, 0, 255);
    c_vec_object* b = add_object(128, 64, 0, 0, 255);
    Tiles* grid_a = a->tiles;
    layer->swap_vec_object_contents(a, b);
    EXPECT_EQ(a->x, 128);
    EXPECT_EQ(b->tiles, grid_a);
    // After the swap a has origin (128, 64) and the other grid, whose filled tile (0, 0) now lies
    // on picture tile (2, 1).
    EXPECT_TRUE(a->covers_tile(2, 1));
}

TEST_F(LayerObjectsTest, UsedBoundsCombineBaseAndObjects) {
    fill_grid_tile(layer->image->base, 1, 1, 1, 1, 1, 255);
    add_object(192, 128, 0, 0, 255);   // tiles (3, 2)
    // The used counts are the highest used index plus one, here 3 + 1 and 2 + 1 from the object,
    // while the first indices come from base tile (1, 1). Filling (4, 0) then widens the range on
    // two sides.
    EXPECT_EQ(layer->image->used_cols(), 4);
    EXPECT_EQ(layer->image->used_rows(), 3);
    EXPECT_EQ(layer->image->first_used_col(), 1);
    EXPECT_EQ(layer->image->first_used_row(), 1);
    fill_grid_tile(layer->image->base, 4, 0, 1, 1, 1, 255);
    EXPECT_EQ(layer->image->used_cols(), 5);
    EXPECT_EQ(layer->image->first_used_row(), 0);
}

TEST_F(LayerObjectsTest, EmptyLayerHasNoBounds) {
    // An empty layer answers -1, which keeps it apart from a layer whose first used tile is 0.
    EXPECT_EQ(layer->image->used_cols(), -1);
    EXPECT_EQ(layer->image->first_used_row(), -1);
}

}  // namespace
