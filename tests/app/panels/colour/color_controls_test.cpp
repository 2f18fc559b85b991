// The colour controls against the real colour manager: the ring-and-triangle pickers (geometry,
// images, drags), the value bars and the front/back swatch.
#include <QTest>

#include "app/panels/colour/color_controls.h"
#include "app/panels/colour/color_fixture.h"
#include "paint/base/hsv.h"

namespace {

using paint::Hsv;
using paint::Rgb;

class PickerTest : public ColorPanelTest {
protected:
    PickerTest() { colours.set_select_hsv(Hsv{200, 100, 150}); }
    Hsv front() const { return colours.get_select_hsv(); }
};

TEST_F(PickerTest, TheRingGivesTheHueOfThePointAndKeepsSaturationAndValue)
{
    FHsvCtrl picker;  // 150 x 150
    const struct {
        int x, y, hue;
    } cases[] = {{75, 5, 60}, {145, 75, 150}, {75, 145, 240}, {5, 75, 330}, {130, 30, 111}};
    for (const auto& c : cases) {
        QTest::mouseClick(&picker, Qt::LeftButton, Qt::NoModifier, QPoint(c.x, c.y));
        EXPECT_EQ(front().hue, c.hue) << c.x << "," << c.y;
        EXPECT_EQ(front().saturation, 100);
        EXPECT_EQ(front().value, 150);
        EXPECT_EQ(picker.drag_mode, 0);  // cleared at the release
    }
    // Outside the ring (a corner) nothing changes.
    QTest::mouseClick(&picker, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    EXPECT_EQ(front().hue, 111);
}

TEST_F(PickerTest, TheTriangleGivesSaturationAndValueAndClampsPointsIntoItself)
{
    FHsvCtrl picker;
    // The exact centre is inside the triangle test: saturation and value from the point.
    QTest::mouseClick(&picker, Qt::LeftButton, Qt::NoModifier, QPoint(75, 75));
    const Hsv centre = picker.sv_at(75, 75);
    EXPECT_EQ(front().hue, 200);
    EXPECT_EQ(front().saturation, centre.saturation);
    EXPECT_EQ(front().value, centre.value);
    EXPECT_NEAR(centre.saturation, 128, 1);  // B straight below, the point level with it: half
    EXPECT_NEAR(centre.value, 170, 1);       // two thirds of the way from B up to the edge AQ

    // Corners (R = 56.25 around 75): A (46.9, 26.3) white, B (46.9, 123.7) black, Q (131.25, 75);
    // -1 leaves a component unchecked.
    const struct {
        int x, y, saturation, value, tolerance;
    } cases[] = {
        {20, 130, 0, 0, 0},      // left of the triangle, below its lower-left corner: black
        {140, 75, 255, 255, 0},  // right of the hue corner: the pure hue
        {48, 28, 0, 255, 8},     // by the white corner
        {48, 121, -1, 0, 10},     // by the black corner
        {20, 75, 0, 128, 2},     // left of the left edge: onto it
        {100, 10, -1, 255, 1},   // above the upper edge: onto it, full value
        {100, 140, 255, -1, 0},  // below the lower edge: full saturation
    };
    for (const auto& c : cases) {
        const Hsv sv = picker.sv_at(c.x, c.y);
        if (c.saturation >= 0) {
            EXPECT_NEAR(sv.saturation, c.saturation, c.tolerance) << c.x << "," << c.y;
        }
        if (c.value >= 0) {
            EXPECT_NEAR(sv.value, c.value, c.tolerance) << c.x << "," << c.y;
        }
    }
}

TEST_F(PickerTest, TheDragModeIsFixedAtThePress)
{
    FHsvCtrl picker;
    // From the ring across the triangle: only the hue follows.
    QTest::mousePress(&picker, Qt::LeftButton, Qt::NoModifier, QPoint(75, 5));
    drag_to(&picker, QPoint(75, 75));
    drag_to(&picker, QPoint(60, 100));
    EXPECT_EQ(front().hue, picker.hue_at(60, 100));
    EXPECT_EQ(front().saturation, 100);
    EXPECT_EQ(front().value, 150);
    QTest::mouseRelease(&picker, Qt::LeftButton, Qt::NoModifier, QPoint(60, 100));
    const int hue = front().hue;
    // From the triangle out onto the ring: only saturation and value.
    QTest::mousePress(&picker, Qt::LeftButton, Qt::NoModifier, QPoint(75, 75));
    drag_to(&picker, QPoint(145, 75));
    EXPECT_EQ(front().hue, hue);
    EXPECT_EQ(front().saturation, 255);
    EXPECT_EQ(front().value, 255);
    QTest::mouseRelease(&picker, Qt::LeftButton, Qt::NoModifier, QPoint(145, 75));
    // Without a press a move changes nothing.
    QMouseEvent hover(QEvent::MouseMove, QPoint(75, 5), picker.mapToGlobal(QPoint(75, 5)), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&picker, &hover);
    EXPECT_EQ(front().hue, hue);
}

TEST_F(PickerTest, TheGrabShowsTheRingItsEdgesAndTheRecolouredTriangle)
{
    colours.set_select_hsv(Hsv{200, 255, 255});  // the marker by the hue corner, away from the pixels read
    FHsvCtrl picker;
    const Rgb face = paint::button_face_color();
    QImage image = picker.grab().toImage();
    ASSERT_EQ(image.width(), 150);
    const auto at = [&](int x, int y) { return image.pixel(x, y) & 0xFFFFFF; };
    EXPECT_EQ(at(75, 5), rgb(paint::hsv_to_rgb(Hsv{60, 255, 255})));
    EXPECT_EQ(at(0, 0), rgb(face));
    EXPECT_EQ(at(149, 149), rgb(face));
    EXPECT_EQ(at(75, 0), rgb(face));  // on the outer circle itself
    // The outer edge at distance 74: 15 of 16 steps ring colour.
    const Rgb ring = paint::hsv_to_rgb(Hsv{60, 255, 255});
    const Rgb edge{uint8_t((ring.r * 15 + face.r) / 16), uint8_t((ring.g * 15 + face.g) / 16),
                   uint8_t((ring.b * 15 + face.b) / 16)};
    EXPECT_EQ(at(75, 1), rgb(edge));
    // Inside the hole, beside the triangle: background.
    EXPECT_EQ(at(30, 75), rgb(face));

    // The triangle shows the current hue through the map; a new hue recolours it on the next paint.
    const auto triangle_pixel = [&](int hue) {
        const uchar* e = picker.triangle_map->constScanLine(75) + 3 * 60;
        return rgb(paint::hsv_to_rgb_approx(Hsv{hue, e[0], e[1]}));
    };
    EXPECT_EQ(at(60, 75), triangle_pixel(200));
    colours.set_select_hsv(Hsv{10, 255, 255});
    EXPECT_TRUE(picker.dirty);
    image = picker.grab().toImage();
    EXPECT_EQ(at(60, 75), triangle_pixel(10));
    EXPECT_FALSE(picker.dirty);

    // A resize drops both images; the next paint makes them at the new width.
    picker.show();
    picker.resize(200, 200);
    EXPECT_FALSE(picker.ring_image);
    EXPECT_FALSE(picker.triangle_map);
    image = picker.grab().toImage();
    EXPECT_EQ(picker.ring_image->width(), 200);
    EXPECT_EQ(at(100, 5), rgb(paint::hsv_to_rgb(Hsv{60, 255, 255})));
}

TEST_F(PickerTest, TheSaturationValueMarkerIsTheNearestMapPixelFirstFound)
{
    FHsvCtrl picker;
    const QPoint white = picker.sv_marker(Hsv{0, 0, 255});
    const QPoint black = picker.sv_marker(Hsv{0, 0, 0});
    const QPoint pure = picker.sv_marker(Hsv{0, 255, 255});
    EXPECT_NEAR(white.x(), 47, 2);
    EXPECT_NEAR(white.y(), 27, 2);
    EXPECT_NEAR(black.x(), 47, 2);
    EXPECT_NEAR(black.y(), 123, 2);
    EXPECT_NEAR(pure.x(), 131, 2);
    EXPECT_NEAR(pure.y(), 75, 2);
    // Of equal pixels the first in row order wins: no pixel above it in the same column or to its
    // left in its row matches as well.
    const uchar* e = picker.triangle_map->constScanLine(black.y()) + 3 * black.x();
    EXPECT_EQ(e[2], 1);
    for (int y = 0; y < black.y(); ++y)
        for (int x = 0; x < 150; ++x) {
            const uchar* o = picker.triangle_map->constScanLine(y) + 3 * x;
            if (o[2] == 1) {
                EXPECT_GT(o[0] * o[0] + o[1] * o[1], e[0] * e[0] + e[1] * e[1]);
            }
        }
}

TEST_F(PickerTest, TheBackPickerEditsTheBackColourAndBothWriteTheirColourBackWhenBuilt)
{
    struct Counter : paint::QColorListener {
        std::vector<int> slots_told;
        void on_color(paint::Color, int slot) override { slots_told.push_back(slot); }
    } counter;
    colours.set_back_hsv(Hsv{30, 40, 50});
    counter.slots_told.clear();
    FHsvCtrl front_picker;
    BHsvCtrl back_picker;
    EXPECT_EQ(counter.slots_told, (std::vector<int>{0, 1}));
    EXPECT_EQ(front().hue, 200);
    EXPECT_EQ(colours.get_back_hsv().hue, 30);

    CRSlider red;
    CSSlider saturation;
    const double red_before = red.value, saturation_before = saturation.value;
    QTest::mouseClick(&back_picker, Qt::LeftButton, Qt::NoModifier, QPoint(145, 75));
    EXPECT_EQ(colours.get_back_hsv().hue, 150);
    EXPECT_EQ(front().hue, 200);
    EXPECT_EQ(red.value, red_before);
    EXPECT_EQ(saturation.value, saturation_before);
    // Both pickers are marked for recolouring by any colour change.
    front_picker.dirty = back_picker.dirty = false;
    colours.set_select_hsv(Hsv{1, 2, 3});
    EXPECT_TRUE(front_picker.dirty);
    EXPECT_TRUE(back_picker.dirty);
}

class BarTest : public ColorPanelTest {};

TEST_F(BarTest, BarsShowTheFrontColourFromTheStartAndFollowIt)
{
    colours.set_select_rgb(Rgb{255, 0, 0});
    CRSlider r;
    CGSlider g;
    CBSlider b;
    CHSlider h;
    CSSlider s;
    CVSlider v;
    EXPECT_EQ(r.value, 255);
    EXPECT_EQ(g.value, 0);
    EXPECT_EQ(s.value, 255);
    const struct {
        CSlider* bar;
        QString caption;
        double maximum, shown_max;
        unsigned char colour[3];
    } cases[] = {{&r, "R", 255, 255, {255, 100, 100}}, {&g, "G", 255, 255, {100, 255, 100}},
                 {&b, "B", 255, 255, {100, 100, 255}}, {&h, "H", 359, 359, {180, 180, 255}},
                 {&s, "S", 255, 100, {180, 180, 255}}, {&v, "V", 255, 100, {180, 180, 255}}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.bar->caption, c.caption);
        EXPECT_EQ(c.bar->minimum, 0);
        EXPECT_EQ(c.bar->maximum, c.maximum);
        EXPECT_EQ(c.bar->shown_max, c.shown_max);
        EXPECT_EQ(c.bar->bar_color[0], c.colour[0]) << c.caption.toStdString();
        EXPECT_EQ(c.bar->bar_color[1], c.colour[1]);
        EXPECT_EQ(c.bar->bar_color[2], c.colour[2]);
    }
    // A change of the front colour moves every bar; a change of the back colour moves none.
    colours.set_select_hsv(Hsv{120, 128, 200});
    EXPECT_EQ(h.value, 120);
    EXPECT_EQ(s.value, 128);
    EXPECT_EQ(v.value, 200);
    EXPECT_EQ(g.value, colours.get_select_rgb().g);
    colours.set_back_hsv(Hsv{300, 10, 10});
    EXPECT_EQ(h.value, 120);
    // Switching the active slot shows the other colour.
    colours.set_index(1);
    EXPECT_EQ(h.value, 300);
}

TEST_F(BarTest, UserValuesAreTruncatedStoredAndReadBack)
{
    colours.set_select_hsv(Hsv{40, 200, 200});
    CSSlider s;
    s.set_value_notify(127.9);
    EXPECT_EQ(colours.get_select_hsv().saturation, 127);
    EXPECT_EQ(s.value, 127);
    CHSlider h;
    h.set_value_notify(359.99);
    EXPECT_EQ(colours.get_select_hsv().hue, 359);
    CRSlider r;
    CBSlider b;
    const Rgb before = colours.get_select_rgb();
    r.set_value_notify(10.7);
    EXPECT_EQ(colours.get_select_rgb().r, 10);
    EXPECT_EQ(colours.get_select_rgb().g, before.g);
    EXPECT_EQ(colours.get_select_hsv().hue, paint::rgb_to_hsv(colours.get_select_rgb()).hue);
    EXPECT_EQ(b.value, before.b);
    EXPECT_EQ(h.value, colours.get_select_hsv().hue);  // every bar follows
}

TEST_F(BarTest, TheMaskBarSetsTheGreyAndEndsTheTransparentMode)
{
    colours.set_layer_mask_color(77);
    LayerMaskColorSlider grey;
    EXPECT_EQ(grey.value, 77);
    EXPECT_EQ(grey.caption, QString::fromUtf8("LM色"));
    colours.set_transparent(true);
    grey.set_value_notify(200.6);
    EXPECT_EQ(colours.mask_grey, 200);
    EXPECT_EQ(grey.value, 200);
    EXPECT_FALSE(colours.transparent);
    colours.set_layer_mask_color(5);
    EXPECT_EQ(grey.value, 5);
    // Colour changes leave it alone.
    colours.set_select_rgb(Rgb{1, 2, 3});
    EXPECT_EQ(grey.value, 5);
}

TEST_F(BarTest, TheGrabbedRedBarFollowsADragInTheTriangle)
{
    colours.set_select_hsv(Hsv{0, 255, 255});
    FHsvCtrl picker;
    CRSlider red;
    red.resize(200, 20);
    QTest::mousePress(&picker, Qt::LeftButton, Qt::NoModifier, QPoint(75, 75));
    drag_to(&picker, QPoint(60, 90));
    QTest::mouseRelease(&picker, Qt::LeftButton, Qt::NoModifier, QPoint(60, 90));
    const Hsv sv = picker.sv_at(60, 90);
    EXPECT_EQ(colours.get_select_hsv().saturation, sv.saturation);
    EXPECT_EQ(colours.get_select_hsv().value, sv.value);
    const int new_red = colours.get_select_rgb().r;
    EXPECT_LT(new_red, 200);
    EXPECT_EQ(red.value, new_red);
    const int d = red.bar_length();
    EXPECT_EQ(d, new_red * 200 / 255);
    const QImage image = red.grab().toImage();
    EXPECT_EQ(image.pixel(d - 1, 19) & 0xFFFFFF, 0xFF6464u);
    EXPECT_EQ(image.pixel(d + 1, 19) & 0xFFFFFF, 0xE6E6E6u);
}

class SwatchCtrlTest : public ColorPanelTest {
protected:
    // A click where a person would click: on the child under the point.
    static void click_at(QWidget& parent, QPoint at)
    {
        QWidget* target = parent.childAt(at);
        ASSERT_NE(target, nullptr);
        QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->mapFrom(&parent, at));
    }
};

TEST_F(SwatchCtrlTest, SquaresShowTheSlotsAndTheActiveOneLiesOnTop)
{
    colours.set_slot_rgb(0, Rgb{200, 10, 10});
    colours.set_slot_rgb(1, Rgb{10, 10, 200});
    CFBColorCtrl swatch;
    EXPECT_EQ(swatch.size(), QSize(40, 40));
    EXPECT_EQ(swatch.squares[0]->geometry(), QRect(4, 4, 20, 20));
    EXPECT_EQ(swatch.squares[1]->geometry(), QRect(18, 18, 20, 20));
    EXPECT_EQ(swatch.toggle->geometry(), QRect(0, 26, 12, 12));
    EXPECT_EQ(pixel(swatch, 20, 20), 0xC80A0Au);  // the overlap: slot 0, active
    EXPECT_EQ(pixel(swatch, 30, 30), 0x0A0AC8u);
    colours.set_index(1);
    EXPECT_EQ(pixel(swatch, 20, 20), 0x0A0AC8u);
    colours.set_slot_rgb(1, Rgb{0, 255, 0});
    EXPECT_EQ(pixel(swatch, 20, 20), 0x00FF00u);
    // Built while slot 1 is active, slot 1 is on top from the start.
    CFBColorCtrl second;
    EXPECT_EQ(pixel(second, 20, 20), 0x00FF00u);
}

TEST_F(SwatchCtrlTest, PressesChooseTheSlotAndSwitchTheTransparentMode)
{
    CFBColorCtrl swatch;
    // The back square in transparent-colour mode: the back colour becomes active and the mode ends.
    colours.set_transparent(true);
    click_at(swatch, QPoint(30, 30));
    EXPECT_EQ(colours.index, 1);
    EXPECT_FALSE(colours.transparent);
    EXPECT_EQ(commands(), std::vector<int32_t>{36944});
    // Outside the mode a square press runs no command.
    click_at(swatch, QPoint(6, 6));
    EXPECT_EQ(colours.index, 0);
    EXPECT_EQ(commands().size(), 1u);
    // The toggle runs the command; its grab shows the checkerboard and, in the mode, a red frame.
    click_at(swatch, QPoint(3, 33));
    EXPECT_TRUE(colours.transparent);
    const QImage on = swatch.toggle->grab().toImage();
    EXPECT_EQ(on.pixel(0, 5) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(on.pixel(3, 3) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(on.pixel(8, 3) & 0xFFFFFF, QColor(Qt::gray).rgb() & 0xFFFFFF);
    colours.set_transparent(false);
    EXPECT_EQ(swatch.toggle->grab().toImage().pixel(0, 5) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(SwatchCtrlTest, TheGuiScaleSizesTheSwatch)
{
    CFBColorCtrl swatch;
    swatch.on_gui_scale(150);
    EXPECT_EQ(swatch.size(), QSize(60, 60));
    EXPECT_EQ(swatch.squares[0]->geometry(), QRect(6, 6, 30, 30));
    EXPECT_EQ(swatch.squares[1]->geometry(), QRect(27, 27, 30, 30));
    EXPECT_EQ(swatch.toggle->geometry(), QRect(0, 39, 18, 18));
}

}  // namespace
