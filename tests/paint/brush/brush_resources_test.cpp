/*
 * Checks how the brush manager lists tip and texture images from a temporary settings folder,
 * loads their pixels on demand and keeps thumbnails in cache files. Tests that need images write
 * them before constructing PublishedBrushMgr, so that its scan finds them. The image loaders and
 * the engine's tip receiver are replaceable hooks shared by the whole process, so a test that
 * swaps one puts the previous one back. File times decide whether a thumbnail comes from its cache
 * or from the source image.
 */
#include "paint/brush/brush_resources.h"

#include "paint/bitmap/dib.h"
#include "paint/brush/brush_bitmap.h"
#include "paint/brush/brush_image_files.h"
#include "paint/brush/brush_image_support.h"
#include "paint/brush/brush_test_support.h"
#include "paint/seams/engine_tip_source.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace paint;

// Counts the image reads of the brush library while it lives.
class ImageReadCounter {
public:
    // Wraps the loaders in force with ones that note the path and then do the real read. The
    // lambdas hold this, so the counter must stay where it was built while they are installed.
    ImageReadCounter() {
        // Captured by value in both lambdas, since they run long after this local variable is
        // gone.
        const c_brush_image_files standard = brush_image_files();
        previous_ = set_brush_image_files({
            [this, standard](const std::string& path, c_dib24& out) {
                // Noted before the load, so a read that fails counts too.
                reads.push_back(path);
                return standard.load(path, out);
            },
            [this, standard](const std::string& path, int size, c_dib24& out) {
                reads.push_back(path);
                return standard.load_fit(path, size, out);
            },
            nullptr,
            nullptr,
        });
    }
    // Without this the installed hooks would go on writing to a destroyed object.
    ~ImageReadCounter() { set_brush_image_files(previous_); }

    // Paths in the order of the reads, full-size and fitted alike, with repeats kept.
    std::vector<std::string> reads;

private:
    c_brush_image_files previous_;
};

// Joins each tip as name@folder in list order, so one comparison covers order, names and folders.
// The top folder shows as "/", as in "tip@/".
std::vector<std::string> names_and_folders(const c_brush_mgr& mgr) {
    std::vector<std::string> out;
    for (int i = 0; i < mgr.bitmap_sources.size(); ++i)
        out.push_back(mgr.bitmap_sources[i]->name + "@" + mgr.bitmap_sources[i]->folder);
    return out;
}

TEST(BrushResourcesTest, ScanListsBmpBeforePngAndOneLevelOfSubFolders) {
    SettingsFolder folder;
    write_plain_image(folder, "/brush_bitmap/b.png", 4, 4);
    write_plain_image(folder, "/brush_bitmap/z.bmp", 4, 4);
    write_plain_image(folder, "/brush_bitmap/tip.bmp", 4, 4);
    write_plain_image(folder, "/brush_bitmap/D/tip.bmp", 4, 4);
    // Two levels down, so this one must stay out of the list, as must the text file below.
    write_plain_image(folder, "/brush_bitmap/D/deeper/x.bmp", 4, 4);
    folder.write("/brush_bitmap/notes.txt", "not an image");
    write_plain_image(folder, "/texture/paper.png", 4, 4);
    write_plain_image(folder, "/texture/E/felt.bmp", 4, 4);
    PublishedBrushMgr mgr;

    // The files were written as b, z, tip, yet the top folder gives tip and z (bmp, by name), then
    // b (png). Sub-folder D follows, although its image is a bmp.
    const std::vector<std::string> expected = {"tip@/", "z@/", "b@/", "tip@D"};
    EXPECT_EQ(names_and_folders(*mgr), expected);
    EXPECT_EQ(mgr->bitmap_sources[3]->path, folder.path("\\brush_bitmap\\D\\tip.bmp"));
    // The folder lists are text with one folder per line, the top folder first.
    EXPECT_EQ(mgr->bitmap_folders.get_text(), "/\r\nD");
    EXPECT_EQ(mgr->texture_folders.get_text(), "/\r\nE");
    ASSERT_EQ(mgr->textures.size(), 2);
    EXPECT_EQ(mgr->textures[1]->name, "felt");

    // The same name in two folders: the folder decides, any other folder gives the first.
    EXPECT_EQ(mgr->find_bitmap_source("tip", "D"), mgr->bitmap_sources[3]);
    EXPECT_EQ(mgr->find_bitmap_source("tip", "/"), mgr->bitmap_sources[0]);
    EXPECT_EQ(mgr->find_bitmap_source("tip", ""), mgr->bitmap_sources[0]);
    EXPECT_EQ(mgr->find_bitmap_source("tip", "other"), mgr->bitmap_sources[0]);
    // Names are compared with case, and a name that matches nothing gives null.
    EXPECT_EQ(mgr->find_bitmap_source("TIP", "/"), nullptr);
    EXPECT_EQ(mgr->find_texture("felt", ""), mgr->textures[1]);

    // Every tool brush starts with the first tip; nothing was read to list them.
    EXPECT_EQ(mgr->tool_brushes[5]->tip(), mgr->bitmap_sources[0]);
    EXPECT_EQ(mgr->bitmap_sources[1]->bitmap, nullptr);
}

TEST(BrushResourcesTest, RepeatMasks) {
    // Pairs of side and mask. The mask is the next power of two at or above the side, less one:
    // 100 goes up to 128 and gives 127, while 64 is one already and gives 63. Side 0 gives 0, and
    // so does 16385, just past the largest accepted side of 16384.
    const int cases[][2] = {{0, 0}, {1, 0}, {2, 1}, {3, 3}, {64, 63}, {100, 127}, {16384, 16383}, {16385, 0}};
    for (const auto& c : cases) EXPECT_EQ(texture_repeat_mask(c[0]), c[1]) << c[0];
}

TEST(BrushResourcesTest, TexturePlanesMasksAndCoverage) {
    SettingsFolder folder;
    write_test_image(folder, "/texture/wide.bmp", 100, 64, [](int x, int y) { return (x + 2 * y) & 255; });
    write_plain_image(folder, "/texture/square.png", 64, 64);
    PublishedBrushMgr mgr;
    c_texture_bitmap* wide = mgr->find_texture("wide", "/");
    ASSERT_NE(wide, nullptr);
    EXPECT_TRUE(wide->pow2);  // nothing loaded yet
    c_brush* brush = mgr->current_brush();
    EXPECT_EQ(brush->texture_coverage(), nullptr);
    brush->set_texture(wide, false);  // loads the planes
    // Width 100 is masked as if it were 128, though the plane itself stays 100 wide. One side that
    // is not a power of two is enough to clear pow2.
    EXPECT_EQ(wide->mask_x, 127);
    EXPECT_EQ(wide->mask_y, 63);
    EXPECT_FALSE(wide->pow2);
    ASSERT_NE(wide->plain, nullptr);
    EXPECT_EQ(wide->plain->width, 100);
    // Pixel x = 5, y = 3 was written as 5 + 2 * 3 = 11. The inverted plane holds 255 - 11 = 244.
    EXPECT_EQ(wide->plain->row(3)[5], 11);
    EXPECT_EQ(wide->inverted->row(3)[5], 244);

    // Parameter 30 switches between the planes of the one loaded texture.
    const c_bitmap<unsigned char>* plain = wide->plain;
    // Compared by address, so planes rebuilt on a switch would fail here.
    EXPECT_EQ(brush->texture_coverage(), plain);
    mgr->set_param(brush, 30, 0);
    EXPECT_EQ(brush->texture_coverage(), wide->inverted);
    mgr->set_param(brush, 30, 1);
    EXPECT_EQ(brush->texture_coverage(), plain);

    c_texture_bitmap* square = mgr->find_texture("square", "/");
    square->load();
    EXPECT_EQ(square->mask_x, 63);
    EXPECT_TRUE(square->pow2);
}

TEST(BrushResourcesTest, TextureThumbnailRepeatsTheTextureAndIsCached) {
    SettingsFolder folder;
    // The largest value is 19 + 20 * 9 = 199, so no pixel overflows a byte.
    write_test_image(folder, "/texture/E/t.bmp", 20, 30, [](int x, int y) { return x + 20 * (y % 10); });
    PublishedBrushMgr mgr;
    c_dib24* thumb = mgr->textures[0]->thumbnail();
    ASSERT_NE(thumb, nullptr);
    EXPECT_EQ(thumb->width, texture_thumbnail_side);
    // The thumbnail is wider than the 20 x 30 texture, which repeats: x = 25 wraps to 5 and y = 33
    // to 3, giving 65.
    EXPECT_EQ(thumb->pixel_ptr(25, 33)[0], 5 + 20 * 3);
    // The cache mirrors the sub-folder, so equal names in different folders don't collide.
    EXPECT_TRUE(folder.exists("/config/texture_thumbnail/E/t.bmp"));
    ASSERT_NE(mgr->textures[0]->plain, nullptr);

    // A later start reads the cache file while it is newer than the source.
    set_file_time(folder, "/texture/E/t.bmp", 1600000000);
    // Closed before the second manager is published, as at a restart.
    mgr.close();
    PublishedBrushMgr again;
    ImageReadCounter counter;
    ASSERT_NE(again->textures[0]->thumbnail(), nullptr);
    // One read, of the cache file. The planes stay unloaded, unlike in the first run, where making
    // the thumbnail loaded them.
    EXPECT_EQ(counter.reads, std::vector<std::string>{folder.path("\\config\\texture_thumbnail\\E\\t.bmp")});
    EXPECT_EQ(again->textures[0]->plain, nullptr);
}

TEST(BrushResourcesTest, TipThumbnailFolderIsMadeAndRemadeWhenTheSourceIsNotOlder) {
    SettingsFolder folder;
    write_plain_image(folder, "/brush_bitmap/D/tip.png", 80, 80);
    const std::string source = "/brush_bitmap/D/tip.png";
    const std::string cache = "/config/bitmap_thumbnail/D/tip.png";
    struct Case {
        qint64 source_time, cache_time;
        bool remade;
    };
    // Cache newer: used. Cache older: remade. Equal times: remade as well, because the order of
    // the two writes can't be told.
    const Case cases[] = {{1600000000, 1600000100, false}, {1600000200, 1600000100, true}, {1600000100, 1600000100, true}};
    {
        // The inner block fills the cache and lets go of the manager before the file times are
        // changed.
        PublishedBrushMgr mgr;
        c_dib24* thumb = mgr->bitmap_sources[0]->thumbnail();
        ASSERT_NE(thumb, nullptr);
        EXPECT_EQ(thumb->width, tip_thumbnail_side);
        EXPECT_EQ(thumb->height, tip_thumbnail_side);
        EXPECT_TRUE(folder.exists(cache));
    }
    for (const Case& c : cases) {
        // Both times are set for each case, so none depends on what the one before left on disk.
        set_file_time(folder, source, c.source_time);
        set_file_time(folder, cache, c.cache_time);
        PublishedBrushMgr mgr;
        ImageReadCounter counter;
        ASSERT_NE(mgr->bitmap_sources[0]->thumbnail(), nullptr);
        // Exactly one read: a stale cache file is not even opened before the source is.
        ASSERT_EQ(counter.reads.size(), 1u);
        EXPECT_EQ(counter.reads[0], folder.path(c.remade ? "\\brush_bitmap\\D\\tip.png" : "\\config\\bitmap_thumbnail\\D\\tip.png"))
            << c.source_time;
    }
}

TEST(BrushResourcesTest, ThumbnailOfTheTipInUseLeavesItsBitmapAlone) {
    SettingsFolder folder;
    write_test_image(folder, "/brush_bitmap/ink.bmp", 400, 400, [](int x, int) { return x & 255; });
    PublishedBrushMgr mgr;
    std::vector<BrushBitmap*> handed;
    const engine_tip_receiver previous = set_engine_tip_receiver([&](BrushBitmap* tip) { handed.push_back(tip); });
    mgr->select_tool_brush(tool_eraser);  // loads the tip and hands it over
    // Put back before the first ASSERT, which may leave the test early while the lambda still
    // refers to the local vector.
    set_engine_tip_receiver(previous);
    BrushBitmapSource* source = mgr->bitmap_sources[0];
    ASSERT_EQ(handed.size(), 1u);
    ASSERT_EQ(handed[0], source->bitmap);
    ASSERT_NE(source->thumbnail(), nullptr);
    source->load();
    // The engine keeps the bare pointer it was handed, so neither the thumbnail nor a second load
    // may replace the bitmap.
    EXPECT_EQ(source->bitmap, handed[0]);
    // The tip the engine holds is still whole (AddressSanitizer checks the reads).
    EXPECT_EQ(handed[0]->side, 400);
    // The tip stores the inverse of the image: column 10 was written as 10 and reads 255 - 10 =
    // 245.
    EXPECT_EQ(handed[0]->row(399)[10], 245);
}

TEST(BrushResourcesTest, UnreadableImagesLeaveNoTipTextureOrThumbnail) {
    SettingsFolder folder;
    // Both files begin with a valid signature but can't be decoded. They are still listed, since
    // the scan doesn't open them.
    folder.write("/brush_bitmap/broken.bmp", "BM not really");
    folder.write("/texture/broken.png", std::string("\x89PNG\r\n\x1a\n", 8) + "cut short");
    // Started before the manager, so that errors raised while it is being published are recorded
    // too.
    TraceRecorder trace;
    PublishedBrushMgr mgr;
    BrushBitmapSource* tip = mgr->bitmap_sources[0];
    c_texture_bitmap* texture = mgr->textures[0];
    mgr->current_brush()->set_texture(texture, false);
    EXPECT_EQ(tip->bitmap, nullptr);
    EXPECT_EQ(tip->thumbnail(), nullptr);
    EXPECT_EQ(texture->thumbnail(), nullptr);
    EXPECT_EQ(mgr->current_brush()->texture_coverage(), nullptr);
    EXPECT_NE(trace.text().find("brush bitmap load error"), std::string::npos);
    EXPECT_NE(trace.text().find("texture load error"), std::string::npos);
}

TEST(BrushResourcesTest, AnImageWithoutPixelsIsUnreadable) {
    SettingsFolder folder;
    write_plain_image(folder, "/texture/empty.bmp", 4, 4);
    PublishedBrushMgr mgr;
    // This loader reports success but leaves the image empty, so the caller has to check the
    // pixels as well as the return value.
    const c_brush_image_files previous = set_brush_image_files({[](const std::string&, c_dib24&) { return true; },
                                                                nullptr, nullptr, nullptr});
    TraceRecorder trace;
    EXPECT_EQ(mgr->textures[0]->thumbnail(), nullptr);
    set_brush_image_files(previous);
    EXPECT_EQ(mgr->textures[0]->plain, nullptr);
    EXPECT_NE(trace.text().find("texture load error"), std::string::npos);
}

}  // namespace
