// Copy, cut and paste through the clipboard inside the program: the paste in the window that
// copied gives back the kept pixels exactly, another window reads the 24-bit bitmap, and a
// damaged bitmap from outside leaves the picture unchanged.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <cstring>

#include "app/clipboard/clipboard.h"
#include "app/window/main_window.h"
#include "app/window/window_manager.h"
#include "app/app_fixture.h"
#include "paint/layer/layer.h"
#include "paint/layer/layer_image.h"
#include "paint/picture/pic.h"
#include "paint/tiles/tile_mgr.h"
#include "paint/tiles/tile_views.h"
#include "paint/tiles/tiles.h"
#include "platform/win32_clipboard.h"

namespace {

using namespace paint;

// The tile comes from dividing by 64, the pixel inside it from the remainder, and each pixel takes
// four bytes: blue, green, red, alpha. Pixel (70, 10) is in tile (1, 0) at byte (10 * 64 + 6) * 4
// = 2584. An empty view reads as four zeros, so a tile without a buffer compares equal to a
// transparent one.
std::vector<uint8_t> bgra_at(const Layer* layer, int x, int y) {
    const c_tile_rgba_read view(layer->base_tile(x / 64, y / 64));
    if (view.empty()) return {0, 0, 0, 0};
    const uint8_t* p = view.pixels() + ((y % 64) * 64 + x % 64) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// Writes straight into the tile's buffer. The position must lie inside the picture and bgra must
// hold at least four values, since neither is checked.
void put(Pic& pic, Layer* layer, int x, int y, std::vector<uint8_t> bgra) {
    Tile* tile = layer->base_tile(x / 64, y / 64);
    if (!tile->has_data()) {
        pic.tile_mgr->alloc_tile_buffer(tile);
        // The copied area is expected to shrink to the pixels that were put, so the rest of the
        // new buffer has to start transparent.
        std::memset(tile->data, 0, Tile::kFullBytes);
    }
    std::memcpy(tile->data + ((y % 64) * 64 + x % 64) * 4, bgra.data(), 4);
}

// Puts raw bytes on the clipboard as another program's bitmap would arrive.
void place_foreign(const std::vector<uint8_t>& bytes) {
    // The clipboard takes ownership of the object in setMimeData, so it is not deleted here.
    auto* data = new QMimeData;
    // QByteArray copies the bytes, so the caller may go on changing its vector and place it again.
    data->setData("application/x-kovral-dib", QByteArray(reinterpret_cast<const char*>(bytes.data()), int(bytes.size())));
    QGuiApplication::clipboard()->setMimeData(data);
}

// The window is opened before the picture is made, and both need the running application. The two
// pixels put on the layer span x 70 to 72 and y 10 to 11, which is where the 3 by 2 size in the
// tests comes from, although the whole picture is selected.
class ClipboardAppTest : public testing::Test {
protected:
    void SetUp() override {
        fixture.start();
        fixture.app->ui_mgr->new_main_form(-1);
        pic = fixture.app->new_picture(200, 100, 72, "a");
        ASSERT_NE(pic, nullptr);
        source = pic->current_layer();
        put(*pic, source, 70, 10, {0, 0, 255, 128});   // half-transparent red
        put(*pic, source, 72, 11, {1, 2, 3, 255});
        pic->select_all();
    }
    // The clipboard belongs to the Qt application and outlives the fixture, so one test's image
    // would otherwise be there for the next.
    void TearDown() override { QGuiApplication::clipboard()->clear(); }

    AppFixture fixture;
    Pic* pic = nullptr;
    Layer* source = nullptr;
};

TEST_F(ClipboardAppTest, ThePasteInTheWindowThatCopiedKeepsEveryPixelAndItsPlace) {
    fixture.app->copy_to_clipboard(pic);
    ASSERT_NE(fixture.app->clip_source, nullptr);
    // The size packs the height in the upper 32 bits and the width in the lower ones: 2 rows, 3
    // columns.
    EXPECT_EQ(clipboard_image_size(), (uint64_t{2} << 32) + 3);
    EXPECT_TRUE(clipboard_has_image());
    // Other programs see the copy composited on white.
    const QImage image = QGuiApplication::clipboard()->image();
    ASSERT_EQ(image.size(), QSize(3, 2));
    // Red with alpha 128 over white keeps red at 255 and leaves green and blue at 255 * (255 -
    // 128) / 255 = 127.
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 127, 127));
    EXPECT_EQ(image.pixel(2, 1), qRgb(3, 2, 1));

    Layer* pasted = fixture.app->paste_clipboard(pic, 0);
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(pic->current_layer(), pasted);
    // The pasted layer goes in directly above the one that was current.
    EXPECT_EQ(pic->index_of(pasted), pic->index_of(source) + 1);
    EXPECT_EQ(bgra_at(pasted, 70, 10), (std::vector<uint8_t>{0, 0, 255, 128}));
    EXPECT_EQ(bgra_at(pasted, 72, 11), (std::vector<uint8_t>{1, 2, 3, 255}));
    EXPECT_EQ(bgra_at(pasted, 0, 0), (std::vector<uint8_t>{0, 0, 0, 0}));
}

// Opening a second window gives it index 1, which the paste names as its target. The kept pixels
// are not used there, so position and transparency are lost.
TEST_F(ClipboardAppTest, AnotherWindowPastesThe24BitBitmapAtTheOrigin) {
    fixture.app->copy_to_clipboard(pic);
    fixture.app->ui_mgr->new_main_form(-1);
    Layer* pasted = fixture.app->paste_clipboard(pic, 1);
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(bgra_at(pasted, 0, 0), (std::vector<uint8_t>{127, 127, 255, 255}));
    // This pixel was empty in the source, so the composite on white makes it opaque white.
    EXPECT_EQ(bgra_at(pasted, 1, 0), (std::vector<uint8_t>{255, 255, 255, 255}));
    EXPECT_EQ(bgra_at(pasted, 2, 1), (std::vector<uint8_t>{1, 2, 3, 255}));
    // Column 3 is the first one outside the 3 pixel wide bitmap and stays transparent.
    EXPECT_EQ(bgra_at(pasted, 3, 0), (std::vector<uint8_t>{0, 0, 0, 0}));
}

TEST_F(ClipboardAppTest, TheCopyWithAlphaKeepsTheBytesAndCutErasesThem) {
    fixture.app->copy_to_clipboard_with_alpha(pic);
    fixture.app->ui_mgr->new_main_form(-1);
    Layer* pasted = fixture.app->paste_clipboard(pic, 1);
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(bgra_at(pasted, 0, 0), (std::vector<uint8_t>{0, 0, 255, 128}));
    EXPECT_EQ(bgra_at(pasted, 1, 0), (std::vector<uint8_t>{0, 0, 0, 0}));
    // In window 0 the same clipboard gives the colour bytes at the origin, but with alpha 255
    // instead of 128.
    EXPECT_EQ(bgra_at(fixture.app->paste_clipboard(pic, 0), 0, 0), (std::vector<uint8_t>{0, 0, 255, 255}));

    // The pastes made new layers current, and the cut is checked on the source layer, so that has
    // to be current again.
    pic->set_current_layer(source);
    fixture.app->cut_to_clipboard(pic);
    EXPECT_EQ(bgra_at(source, 70, 10)[3], 0);
    EXPECT_EQ(bgra_at(source, 72, 11)[3], 0);
    EXPECT_EQ(clipboard_image_size(), (uint64_t{2} << 32) + 3);
}

// The first copy fills the clipboard and sets clip_source. The second, with nothing selected, must
// drop both, or a later paste would bring back the old pixels.
TEST_F(ClipboardAppTest, NothingSelectedPlacesNothing) {
    fixture.app->copy_to_clipboard(pic);
    pic->deselect();
    fixture.app->copy_to_clipboard(pic);
    EXPECT_EQ(fixture.app->clip_source, nullptr);
    EXPECT_FALSE(clipboard_has_image());
    EXPECT_EQ(clipboard_image_size(), 0u);
    EXPECT_EQ(fixture.app->paste_clipboard(pic, 0), nullptr);
    EXPECT_EQ(fixture.app->paste_clipboard(nullptr, 0), nullptr);
}

TEST_F(ClipboardAppTest, ADamagedBitmapFromOutsideChangesNothing) {
    BITMAPINFOHEADER header{40, 4, 4, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    // A row of 4 pixels at 3 bytes is 12 bytes, so a whole bitmap is 40 + 4 * 12 = 88 bytes; this
    // one has 87.
    std::vector<uint8_t> bytes(40 + 12 * 4 - 1, 7);   // rows of 12 bytes, one byte short
    std::memcpy(bytes.data(), &header, 40);
    place_foreign(bytes);
    const int layers = pic->layer_count();
    EXPECT_EQ(clipboard_image_size(), 0u);
    EXPECT_EQ(fixture.app->paste_clipboard(pic, 1), nullptr);
    EXPECT_EQ(pic->layer_count(), layers);
    EXPECT_EQ(pic->current_layer(), source);

    // With the 88th byte the same data is complete, which shows that the length alone caused the
    // refusal.
    bytes.push_back(7);
    place_foreign(bytes);
    EXPECT_EQ(clipboard_image_size(), (uint64_t{4} << 32) + 4);
    ASSERT_NE(fixture.app->paste_clipboard(pic, 1), nullptr);
    EXPECT_EQ(pic->layer_count(), layers + 1);
}

}  // namespace
