// The tip and texture pickers with the tips and textures the build draws: each cell shows its
// image's thumbnail, ink dark on a light ground, made from the image and kept under "config".
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "app/app_fixture.h"
#include "app/panels/brush/texture_picker.h"
#include "app/panels/brush/tip_picker.h"
#include "common/program_images.h"
#include "paint/brush/brush_mgr.h"
#include "paint/brush/brush_resources.h"

namespace program_tips_picker_test {

using namespace paint;

// The generated tip and texture images are copied into the fixture's folder before the application
// starts, and both pickers are then shown over the manager's lists. Each cell is grabbed and
// judged by its grey levels, and two thumbnail files are looked for on disk.
class ProgramTipsPickerTest : public testing::Test {
protected:
    ProgramTipsPickerTest()
    {
        copy_program_images(fixture.native(""));
        fixture.start();
    }

    static int grey(const QImage& image, int x, int y) { return qGray(image.pixel(x, y)); }

    AppFixture fixture;
};

TEST_F(ProgramTipsPickerTest, EveryTipAndTextureCellShowsItsThumbnail)
{
    c_brush_mgr& mgr = *get_brush_mgr();
    QBrushBitmapCtrl2 tips;
    tips.resize(200, 800);
    tips.show();
    // An empty list would let the loop below pass without checking a cell.
    ASSERT_GT(mgr.bitmap_sources.size(), 0);
    ASSERT_EQ(tips.grid->items.size(), mgr.bitmap_sources.size());
    for (int i = 0; i < tips.grid->items.size(); ++i) {
        const QImage cell = tips.grid->items[i]->grab().toImage();
        const int side = tip_thumbnail_side;
        int darkest = 255;
        // The outer two pixels are skipped because a chosen cell has a red frame, and pure red has
        // a grey level of 87, which would pass for ink.
        for (int y = 2; y < side - 2; ++y)
            for (int x = 2; x < side - 2; ++x)
                darkest = std::min(darkest, grey(cell, x, y));
        EXPECT_LT(darkest, 128) << "ink in cell " << i;
        EXPECT_GT(grey(cell, 3, 3), 200) << "a light corner in cell " << i;
    }
    // The hard circle, first in the list: ink in the middle.
    EXPECT_LT(grey(tips.grid->items[0]->grab().toImage(), 16, 16), 40);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(fixture.native("config/bitmap_thumbnail/円.bmp"))));

    QTextureCtrl2 textures;
    textures.resize(200, 800);
    textures.show();
    ASSERT_GT(mgr.textures.size(), 0);
    ASSERT_EQ(textures.grid->items.size(), mgr.textures.size());
    for (int i = 0; i < textures.grid->items.size(); ++i) {
        const QImage cell = textures.grid->items[i]->grab().toImage();
        // Textures may be light or dark overall, so the spread between extremes is measured.
        // Starting from 0 and 255, the first pixel sets both.
        int lightest = 0, darkest = 255;
        for (int y = 2; y < texture_thumbnail_side - 2; ++y)
            for (int x = 2; x < texture_thumbnail_side - 2; ++x) {
                lightest = std::max(lightest, grey(cell, x, y));
                darkest = std::min(darkest, grey(cell, x, y));
            }
        EXPECT_GT(lightest - darkest, 40) << "a pattern in cell " << i;
    }
    // The thumbnail's file carries the texture's name.
    EXPECT_TRUE(QFile::exists(QString::fromStdString(fixture.native("config/texture_thumbnail/迷彩柄.png"))));
}

}  // namespace program_tips_picker_test
