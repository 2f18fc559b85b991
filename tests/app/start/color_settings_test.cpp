// The colour manager's settings through a real "kv.cfg": written at exit, read at the next start
// (also by an independent reader), and damaged values that still let the program start.
#include <gtest/gtest.h>

#include <QProcess>

#include "app/app_fixture.h"
#include "paint/color/color_mgr.h"

namespace {

using namespace paint;

std::string rgb_text(Rgb c) { return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b); }

TEST(ColorSettingsTest, TheColoursComeBackAfterARestart) {
    AppFixture fixture;
    fixture.start();
    ASSERT_EQ(get_color_mgr(), fixture.app->color_mgr.get());
    set_select_color_rgb(Rgb{255, 128, 0});
    set_back_color_hsv(Hsv{200, 128, 200});
    get_color_mgr()->set_layer_mask_color(90);
    // Swapping moves the index from 0 to 1 and leaves both slots in place: the file read below
    // still has the orange in color[0].
    swap_colors();
    fixture.stop();
    EXPECT_EQ(get_color_mgr(), nullptr);

    // An independent reader finds the eight keys as the program wrote them.
    QProcess python;
    // Latin-1 maps every byte to a character, so text in another encoding cannot stop the reader.
    // A missing key raises KeyError, which leaves standard output empty and fails the comparison.
    python.start("python3", {"-c",
                             "import sys\n"
                             "d = dict(l.split('=', 1) for l in open(sys.argv[1], encoding='latin-1').read().splitlines()"
                             " if '=' in l and not l.startswith('#'))\n"
                             "keys = ['color[0].h', 'color[0].s', 'color[0].v', 'color[1].h', 'color[1].s', 'color[1].v',"
                             " 'color_index', 'layer_mask_color']\n"
                             "print(' '.join(d[k] for k in keys))\n",
                             QString::fromStdString(fixture.native("config/kv.cfg"))});
    ASSERT_TRUE(python.waitForFinished(10000));
    EXPECT_EQ(python.readAllStandardOutput().trimmed().toStdString(), "30 255 255 200 128 200 1 90");

    fixture.start();
    // The manager went away with stop(), so it has to be fetched again after the second start.
    const ColorMgr& mgr = *get_color_mgr();
    EXPECT_EQ(mgr.index, 1);
    // The file keeps HSV, so the trip loses a little: 255,128,0 is stored as hue 30, and 255 * 30
    // / 60 = 127.5 is cut to 127.
    EXPECT_EQ(rgb_text(mgr.get_rgb(0)), "255,127,0");
    EXPECT_EQ(rgb_text(mgr.get_rgb(1)), "99,166,200");
    EXPECT_EQ(mgr.mask_grey, 90);
    EXPECT_FALSE(mgr.transparent);
}

TEST(ColorSettingsTest, DamagedValuesStartWithTheDefaultOrAWrappedHue) {
    // A value that is not wholly a number gives the default: 0x10 taken as 0 would turn slot 1
    // black instead of white. Hues wrap by full turns, -60 to 300 and 400 to 40; an index of 7
    // ends as 1 and -3 as 0.
    struct {
        const char* settings;
        const char* slot0;
        const char* slot1;
        int index;
    } cases[] = {
        {"color[0].h=abc\r\ncolor[0].s=255\r\ncolor[0].v=255\r\ncolor[1].v=\r\n", "255,0,0", "255,255,255", 0},
        {"color[0].h=-60\r\ncolor[0].s=255\r\ncolor[0].v=255\r\ncolor_index=7\r\n", "255,0,255", "255,255,255", 1},
        {"color[0].h=400\r\ncolor[0].s=255\r\ncolor[0].v=255\r\ncolor_index=-3\r\n", "255,170,0", "255,255,255", 0},
        {"color[1].h=99999999999\r\ncolor[1].s=1e3\r\ncolor[1].v=0x10\r\n", "0,0,0", "255,255,255", 0},
    };
    for (const auto& c : cases) {
        AppFixture fixture;
        // The settings are read during the start, so the damaged file must be in place before it.
        fixture.write("config/kv.cfg", c.settings);
        fixture.start();
        ASSERT_NE(fixture.app, nullptr) << c.settings;
        const ColorMgr& mgr = *get_color_mgr();
        EXPECT_EQ(rgb_text(mgr.get_rgb(0)), c.slot0) << c.settings;
        EXPECT_EQ(rgb_text(mgr.get_rgb(1)), c.slot1) << c.settings;
        EXPECT_EQ(mgr.index, c.index) << c.settings;
        for (int slot : {0, 1}) {
            EXPECT_GE(mgr.get_hsv(slot).hue, 0);
            EXPECT_LT(mgr.get_hsv(slot).hue, 360);
        }
        EXPECT_TRUE(fixture.messages.empty());
    }
}

}  // namespace
