// Raster import and export: images opened as one-layer pictures, the layer, flat and scaled
// exports, thumbnails and previews, and exports of pictures too large for an image.
#include <gtest/gtest.h>

#include "paint/formats/format_folder.h"
#include "paint/formats/psd_pixels.h"
#include "paint/codec/cx_image.h"
#include "paint/formats/raster_io.h"
#include "paint/picture/layer_pixels.h"

using namespace paint;

namespace {

struct ImageSize {
    int width, height;
};

// The load check does not stop the test: a failure is reported with the path, and the size held by
// the unloaded image is still returned.
ImageSize image_size(const std::string& path)
{
    cx_image image;
    EXPECT_TRUE(image.load(path)) << path;
    return {image.width, image.height};
}

class RasterIoTest : public testing::Test {
protected:
    // Inserting at layer_count() puts the new layer on top of those already there. The tree is
    // rebuilt afterwards because the list has changed.
    Layer* add_layer(Pic& pic)
    {
        Layer* layer = pic.layers.insert_new_layer(pic.layer_count());
        layer->name = "l";
        pic.rebuild_tree();
        return layer;
    }

    FormatFolder folder;
};

TEST_F(RasterIoTest, ALayerWithTransparencyGoesOutAndComesBackAsLayer1)
{
    Pic pic(get_tile_mgr(), 100, 70);
    Layer* layer = add_layer(pic);
    // Half-transparent colour fills the layer and an opaque 10 by 10 corner replaces part of it,
    // so the round trip has to keep both alpha and colour. The right and bottom edges are
    // exclusive: the corner ends at pixel (99, 69).
    fill_layer_rect(pic, layer, 0, 0, 100, 70, 0x80112233);
    fill_layer_rect(pic, layer, 90, 60, 100, 70, 0xFF445566);
    const std::string png = folder.path("layer.png");
    ASSERT_TRUE(save_layer_image(png, &pic, layer));
    std::unique_ptr<Pic> opened(open_image_file(png));
    ASSERT_TRUE(opened);
    ASSERT_EQ(opened->layer_count(), 1);
    const Layer* one = opened->layer_at(0);
    EXPECT_EQ(one->name, "layer1");
    EXPECT_EQ(opened->current_layer(), one);
    const std::vector<uint32_t> pixels = layer_pixels(*opened, one);
    EXPECT_EQ(pixel(pixels, *opened, 0, 0), 0x80112233u);
    EXPECT_EQ(pixel(pixels, *opened, 99, 69), 0xFF445566u);
    EXPECT_EQ(pixel(pixels, *opened, 100, 69), 0u);   // beyond the image the tile stays empty
    EXPECT_EQ(pixel(pixels, *opened, 99, 70), 0u);

    // A JPEG opens opaque; empty tiles go out as transparent black.
    const std::string jpg = folder.path("flat.jpg");
    ASSERT_TRUE(export_flat_image(jpg, &pic));
    std::unique_ptr<Pic> flat(open_image_file(jpg));
    // The top byte of the pixel is its alpha. Colour is not compared, since JPEG compression may
    // change it.
    EXPECT_EQ(pixel(layer_pixels(*flat, flat->layer_at(0)), *flat, 5, 5) >> 24, 0xFFu);
    // Nothing is painted on this layer, so the export has to supply the zero pixels itself.
    Pic empty(get_tile_mgr(), 10, 10);
    ASSERT_TRUE(save_layer_image(folder.path("empty.png"), &empty, add_layer(empty)));
    std::unique_ptr<Pic> clear(open_image_file(folder.path("empty.png")));
    EXPECT_EQ(pixel(layer_pixels(*clear, clear->layer_at(0)), *clear, 3, 3), 0u);
}

TEST_F(RasterIoTest, MissingAndUnreadableFilesOpenNothing)
{
    std::string error;
    // Both failures return null, but the error text is checked just for the file that exists and
    // cannot be decoded.
    EXPECT_EQ(open_image_file(folder.path("none.png"), &error), nullptr);
    folder.write("broken.png", "not an image at all");
    EXPECT_EQ(open_image_file(folder.path("broken.png"), &error), nullptr);
    EXPECT_FALSE(error.empty());
}

TEST_F(RasterIoTest, ThumbnailsAndPreviewsKeepTheAspect)
{
    Pic pic(get_tile_mgr(), 1000, 500);
    fill_layer_rect(pic, add_layer(pic), 0, 0, 1000, 500, 0xFF808080);
    // The 1000 by 500 picture is reduced ten times, so a width of 100 gives a height of 50.
    save_thumbnail(folder.path("t.jpg"), &pic, 100);
    EXPECT_EQ(image_size(folder.path("t.jpg")).width, 100);
    EXPECT_EQ(image_size(folder.path("t.jpg")).height, 50);
    // Here the requested size equals the picture's own width, the case where no reduction is
    // needed.
    save_thumbnail(folder.path("full.png"), &pic, 1000);
    EXPECT_EQ(image_size(folder.path("full.png")).width, 1000);
    // A size of 300 scales the picture by 0.3, and 500 * 0.3 gives the height of 150.
    save_preview_jpeg(folder.path("p.jpg"), &pic, 300, 50);
    EXPECT_EQ(image_size(folder.path("p.jpg")).height, 150);
    // At its own size the scaled export is the flat export.
    ASSERT_TRUE(export_scaled_image(folder.path("same.bmp"), &pic, 1000, 500, 10));
    ASSERT_TRUE(export_flat_image(folder.path("flat.bmp"), &pic));
    // Whole files are compared, so headers and pixel data must both match byte for byte.
    EXPECT_EQ(folder.read("same.bmp"), folder.read("flat.bmp"));
    // An extension without an exporter and a null picture are both reported by the return value,
    // not by an exception.
    EXPECT_FALSE(export_flat_image(folder.path("x.gif"), &pic));
    EXPECT_FALSE(export_flat_image(folder.path("x.png"), nullptr));
}

TEST_F(RasterIoTest, PicturesTooLargeForAnImageFailBeforeAnyFileIsTouched)
{
    // 9500 by 9500 is 90,250,000 pixels. The layer stays unpainted, so the refusal has to come
    // from the picture's dimensions and not from its content.
    Pic pic(get_tile_mgr(), 9500, 9500);
    Layer* layer = add_layer(pic);
    // Each target already exists with known text, so opening one for writing before the size check
    // would show as lost content.
    for (const char* name : {"flat.png", "scaled.png", "layer.png", "thumb.jpg", "preview.jpg"})
        folder.write(name, "old");
    EXPECT_FALSE(export_flat_image(folder.path("flat.png"), &pic));
    // The output would be just 100 by 100, so it is the source size that makes this export fail.
    EXPECT_FALSE(export_scaled_image(folder.path("scaled.png"), &pic, 100, 100, 90));
    EXPECT_FALSE(save_layer_image(folder.path("layer.png"), &pic, layer));
    // The results of these two calls are not examined; the untouched files below are the evidence
    // that they gave up early.
    save_thumbnail(folder.path("thumb.jpg"), &pic, 100);
    save_preview_jpeg(folder.path("preview.jpg"), &pic, 100, 90);
    for (const char* name : {"flat.png", "scaled.png", "layer.png", "thumb.jpg", "preview.jpg"})
        EXPECT_EQ(folder.read(name), "old") << name;
}

}  // namespace
