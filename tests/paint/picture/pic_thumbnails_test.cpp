#include "paint/picture/pic_thumbnails.h"

#include <gtest/gtest.h>

#include "common/fake_clock.h"

#include <memory>

#include "paint/bitmap/dib.h"
#include "paint/layer/layer.h"
#include "paint/layer/layer_image.h"
#include "paint/layer/layer_mask.h"
#include "paint/layer/layer_thumbnail.h"
#include "paint/layer/layer_tiles_info.h"
#include "paint/picture/pic.h"
#include "paint/tiles/tile_mgr.h"
#include "paint/tiles/tiles.h"
#include "paint/tiles/tile_views.h"
#include "platform/test_hooks.h"

namespace {

using namespace paint;


class ThumbnailCounter : public PicListener {
public:
    void layer_thumbnail_updated(Layer*) override { ++layers; }
    void mask_thumbnail_updated(Layer*) override { ++masks; }
    int layers = 0;
    int masks = 0;
};

class ThumbnailTest : public testing::Test {
protected:
    ThumbnailTest() { previous_clock_ = kvplatform::set_time_source(fake_clock); }
    ~ThumbnailTest() override { kvplatform::set_time_source(previous_clock_); }

    // A picture of cols x rows tiles with one layer.
    void make_picture(int cols, int rows)
    {
        pic = std::make_unique<Pic>(get_tile_mgr(), cols * 64, rows * 64);
        layer = pic->layers.insert_new_layer(0);
        pic->rebuild_tree();
        pic->add_listener(&counter);
    }

    // Every pixel of the layer's tile from the function of its position.
    template <class Pixel>
    void fill(int col, int row, Pixel pixel)
    {
        Tiles& base = *layer->image->base;
        base.alloc_tile(col, row);
        c_tile_rgba_view view(base.tile(col, row));
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                pixel(x, y, view.pixels() + (y * 64 + x) * 4);
        view.commit();
        layer->mark_tile_changed(col, row, true);
    }

    // Runs a refresh at level 2; returns the done flag.
    uint8_t refresh(int32_t budget = 1000)
    {
        uint8_t done = 1;
        update_thumbnails(pic.get(), &budget, &done, 2);
        return done;
    }

    static const unsigned char* at(const c_dib24* dib, int x, int y) { return dib->pixel_ptr(x, y); }

    std::unique_ptr<Pic> pic;
    Layer* layer = nullptr;
    ThumbnailCounter counter;

private:
    kvplatform::time_source previous_clock_;
};

TEST(ThumbnailScale, ShorterSideJustOverEightyPixels)
{
    struct Case {
        int cols, rows, scale;
    };
    const Case cases[] = {{16, 13, 7}, {13, 16, 7}, {1, 1, 32}, {2, 1, 32}, {3, 5, 27},
                          {40, 41, 3}, {80, 80, 2}, {81, 90, 1}, {469, 469, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(thumbnail_scale_for(c.cols, c.rows), c.scale) << c.cols << " x " << c.rows;
}

TEST_F(ThumbnailTest, CellsAreBlockMeansComposedOntoWhite)
{
    make_picture(16, 13);
    // Tile (0, 0): opaque, blue rising with x, green with y, red full. Tile (1, 0): opaque white;
    // tile (2, 0): transparent. Tile (3, 0) has no data.
    fill(0, 0, [](int x, int y, uint8_t* p) {
        p[0] = uint8_t(4 * x);
        p[1] = uint8_t(4 * y);
        p[2] = 255;
        p[3] = 255;
    });
    fill(1, 0, [](int, int, uint8_t* p) { p[0] = p[1] = p[2] = p[3] = 255; });
    fill(2, 0, [](int, int, uint8_t* p) { p[0] = p[1] = p[2] = 9, p[3] = 0; });
    EXPECT_EQ(refresh(), 1);

    const c_dib24* dib = layer_thumbnail_dib(layer);
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(layer->thumbnail_scale, 7);
    EXPECT_EQ(dib->width, 112);
    EXPECT_EQ(dib->height, 91);
    // Step 9, every second pixel sampled: the block at (9, 18) gives blues 36, 44, .. 68 and
    // greens 72, 80, .. 104, each taken as v * 255 / 256.
    int blue = 0, green = 0;
    for (int k = 0; k < 5; ++k) {
        blue += 4 * (9 + 2 * k) * 255 / 256;
        green += 4 * (18 + 2 * k) * 255 / 256;
    }
    EXPECT_EQ(at(dib, 1, 2)[0], blue / 5);
    EXPECT_EQ(at(dib, 1, 2)[1], green / 5);
    EXPECT_EQ(at(dib, 1, 2)[2], 254);
    EXPECT_EQ(at(dib, 7 + 3, 4)[0], 254);   // opaque white
    EXPECT_EQ(at(dib, 14 + 6, 6)[1], 255);  // transparent
    EXPECT_EQ(at(dib, 21 + 2, 5)[2], 255);  // no data
    EXPECT_EQ(counter.layers, 1);
    EXPECT_EQ(layer->thumbnail_version, 0);
    EXPECT_EQ(layer_thumbnail_dib(nullptr), nullptr);
}

TEST_F(ThumbnailTest, LargerCellsAreSampledSparsely)
{
    // Every fourth column is black, the others white.
    make_picture(1, 1);
    fill(0, 0, [](int x, int, uint8_t* p) { p[0] = p[1] = p[2] = uint8_t(x % 4 ? 255 : 0), p[3] = 255; });
    struct Case {
        int scale;   // step 64 / scale
        int value;   // of the first cell pixel
    };
    // Step 2 and 16 take every pixel and every second one (black, white, ..); steps 21 and 64
    // take every fourth, all black.
    const Case cases[] = {{32, 127}, {4, 127}, {3, 0}, {1, 0}};
    for (const Case& c : cases) {
        delete layer->thumbnail;
        layer->thumbnail = new c_dib24;
        ASSERT_TRUE(layer->thumbnail->create(c.scale, c.scale));
        layer->thumbnail_scale = c.scale;
        layer->tiles_info->item(0, 0).thumb_level = 0;
        layer->draw_thumbnail_cell(0, 0, 2);
        EXPECT_EQ(at(layer->thumbnail, 0, 0)[0], c.value) << c.scale;
    }
}

TEST_F(ThumbnailTest, MaskCellsAreGreyMeansAndDefaultWithoutData)
{
    make_picture(3, 2);
    layer->mask = new LayerMask(layer);
    layer->mask->default_value = 77;
    layer->mask->tiles->alloc_tile(1, 0, 200);
    refresh();
    const c_dib24* dib = layer->mask->thumbnail;
    ASSERT_NE(dib, nullptr);
    const int k = layer->mask->thumbnail_scale;
    EXPECT_EQ(k, 32);
    EXPECT_EQ(at(dib, k + 3, 3)[0], 200);
    EXPECT_EQ(at(dib, k + 3, 3)[2], 200);
    EXPECT_EQ(at(dib, 0, k + 1)[1], 77);
    EXPECT_EQ(counter.masks, 1);

    // A new mask gets a new thumbnail with every cell drawn, whatever the old mask's cells were.
    delete layer->mask;
    layer->mask = new LayerMask(layer);
    layer->mask->default_value = 12;
    refresh();
    EXPECT_EQ(at(layer->mask->thumbnail, k + 3, 3)[0], 12);
    EXPECT_EQ(counter.masks, 2);
}

TEST_F(ThumbnailTest, OnlyTheChangedCellIsRedrawnAndAnnouncedOnce)
{
    make_picture(4, 3);
    fill(1, 1, [](int, int, uint8_t* p) { p[0] = p[1] = p[2] = 0, p[3] = 255; });
    refresh();
    ASSERT_EQ(counter.layers, 1);
    const int k = layer->thumbnail_scale;
    // Marks in two cells of the bitmap: only a redraw of a cell can remove its mark.
    layer->thumbnail->pixel_ptr(0, 0)[0] = 1;
    layer->thumbnail->pixel_ptr(k + 1, k + 1)[0] = 1;
    fill(1, 1, [](int, int, uint8_t* p) { p[0] = p[1] = p[2] = 100, p[3] = 255; });
    EXPECT_EQ(refresh(), 1);
    EXPECT_EQ(at(layer->thumbnail, 0, 0)[0], 1);
    EXPECT_EQ(at(layer->thumbnail, k + 1, k + 1)[0], 99);
    EXPECT_EQ(counter.layers, 2);
    EXPECT_EQ(layer->thumbnail_version, 1);
    // Nothing changed: nothing drawn, nobody told.
    refresh();
    EXPECT_EQ(counter.layers, 2);
}

TEST_F(ThumbnailTest, TheBudgetCutsBetweenRowsAndTheRefreshResumes)
{
    make_picture(4, 3);
    layer->mask = new LayerMask(layer);
    EXPECT_EQ(refresh(0), 0);
    EXPECT_EQ(layer->thumbnail, nullptr);
    EXPECT_EQ(counter.layers, 0);

    // Every row takes 10 ms: a budget of 15 draws two rows and stops.
    fake_clock_step = 10;
    EXPECT_EQ(refresh(15), 0);
    EXPECT_EQ(counter.layers, 0);
    const int k = layer->thumbnail_scale;
    EXPECT_EQ(at(layer->thumbnail, 0, k)[0], 255);
    layer->thumbnail->pixel_ptr(0, 0)[0] = 1;   // drawn rows are not drawn again
    fake_clock_step = 0;
    EXPECT_EQ(refresh(), 1);
    EXPECT_EQ(at(layer->thumbnail, 0, 0)[0], 1);
    EXPECT_EQ(at(layer->thumbnail, 0, 2 * k)[0], 255);
    EXPECT_EQ(counter.layers, 1);
    EXPECT_EQ(counter.masks, 1);
}

TEST_F(ThumbnailTest, NothingForAPictureWithoutLayers)
{
    uint8_t done = 1;
    int32_t budget = 10;
    update_thumbnails(nullptr, &budget, &done, 2);
    Pic empty(get_tile_mgr(), 64, 64);
    update_thumbnails(&empty, &budget, &done, 2);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(budget, 10);
}

}  // namespace
