#include <map>

#include "core/vcvcl/hsv_pickers.h"
#include "core/vcvcl/v_hsv_ctrl2.h"
#include "core/vcvcl/toolkit_fixture.h"

class RingPickerTest : public ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        owned_ = std::make_unique<v_hsv_ctrl2>();  // after the colour manager, so that it listens
        owned_->set_parent_window(host());
        colours_.set_select_hsv(paint::Hsv{10, 100, 200});
    }
    void click(int x, int y) {
        SendMessageA(owned_->window, WM_LBUTTONDOWN, MK_LBUTTON, at(x, y));
        SendMessageA(owned_->window, WM_LBUTTONUP, 0, at(x, y));
    }
    paint::Hsv active() { return colours_.get_select_hsv(); }

    void TearDown() override {
        owned_.reset();
        ToolkitTest::TearDown();
    }

    std::unique_ptr<v_hsv_ctrl2> owned_;  // 150 x 150: centre 75, inner radius 56.25
};

TEST_F(RingPickerTest, TheRingGivesHueAroundTheCentre) {
    const struct {
        int x, y, hue;
    } cases[] = {{140, 75, 150}, {75, 140, 240}, {75, 10, 60}, {12, 75, 330}};
    for (const auto& c : cases) {
        click(c.x, c.y);
        EXPECT_EQ(active().hue, c.hue) << c.x << "," << c.y;
        EXPECT_EQ(active().saturation, 100);  // its own saturation and value kept
        EXPECT_EQ(active().value, 200);
    }
    // Exactly on the outer circle, and outside it, nothing happens.
    colours_.set_select_hsv(paint::Hsv{10, 100, 200});
    click(150, 75);
    click(149, 1);
    EXPECT_EQ(active().hue, 10);
}

TEST_F(RingPickerTest, TheTriangleClampsPointsIntoItself) {
    // Left of the left edge: moved onto it.
    const paint::Hsv left = owned_->triangle_lookup(30, 60);
    const paint::Hsv on_edge = owned_->triangle_lookup(46.875, 60);
    EXPECT_EQ(left.saturation, on_edge.saturation);
    EXPECT_EQ(left.value, on_edge.value);
    EXPECT_LE(left.saturation, 3);  // the white-to-black edge
    // Left of the edge and below the black corner: black.
    const paint::Hsv black = owned_->triangle_lookup(30, 130);
    EXPECT_EQ(black.saturation + black.value, 0);
    // Above the top edge: onto it, where value is full.
    EXPECT_GE(owned_->triangle_lookup(80, 30).value, 250);
    // At or below the bottom edge: full saturation.
    EXPECT_EQ(owned_->triangle_lookup(80, 110).saturation, 255);
    // Right of the apex: the pure hue.
    const paint::Hsv apex = owned_->triangle_lookup(140, 75);
    EXPECT_EQ(apex.saturation, 255);
    EXPECT_EQ(apex.value, 255);
    // A press inside the ring but outside the triangle takes the clamped point, keeping the hue.
    click(30, 60);
    EXPECT_EQ(active().hue, 10);
    EXPECT_EQ(active().saturation, left.saturation);
    EXPECT_EQ(active().value, left.value);
    // A drag goes on in the triangle.
    SendMessageA(owned_->window, WM_LBUTTONDOWN, MK_LBUTTON, at(75, 75));
    SendMessageA(owned_->window, WM_MOUSEMOVE, MK_LBUTTON, at(80, 110));
    EXPECT_EQ(active().saturation, 255);
    SendMessageA(owned_->window, WM_LBUTTONUP, 0, at(80, 110));
    EXPECT_EQ(owned_->drag_mode, 0);
}

TEST_F(RingPickerTest, AClickOnAFreshlyResizedPickerBuildsWhatItNeeds) {
    InvalidateRect(owned_->window, nullptr, FALSE);
    UpdateWindow(owned_->window);
    owned_->set_size(200);
    ASSERT_EQ(owned_->ring, nullptr);
    ASSERT_EQ(owned_->triangle_map, nullptr);
    click(190, 100);  // the ring's right side at the new size
    EXPECT_EQ(active().hue, 150);
    ASSERT_NE(owned_->ring, nullptr);
    EXPECT_EQ(owned_->ring->width, 200);
    owned_->set_size(180);
    click(90, 90);  // the triangle, before any paint
    EXPECT_EQ(owned_->triangle_map->width, 180);
}

TEST_F(RingPickerTest, PaintingDrawsTheRingAndTheTriangleInTheActiveHue) {
    InvalidateRect(owned_->window, nullptr, FALSE);
    UpdateWindow(owned_->window);
    EXPECT_FALSE(owned_->redraw);
    HDC dc = GetDC(owned_->window);
    const paint::Rgb right = paint::hsv_to_rgb(paint::Hsv{150, 255, 255});
    EXPECT_EQ(GetPixel(dc, 146, 75), RGB(right.r, right.g, right.b));
    const paint::Rgb bg = paint::button_face_color();
    EXPECT_EQ(GetPixel(dc, 2, 2), RGB(bg.r, bg.g, bg.b));
    // Near the apex the triangle shows the active hue at full strength.
    const paint::Rgb apex = paint::hsv_to_rgb_approx(paint::Hsv{10, owned_->triangle_map->at(128, 75)[2],
                                                               owned_->triangle_map->at(128, 75)[1]});
    EXPECT_EQ(GetPixel(dc, 128, 75), RGB(apex.r, apex.g, apex.b));
    // A colour change from elsewhere recolours the triangle with the new hue.
    colours_.set_select_hsv(paint::Hsv{200, 50, 50});
    UpdateWindow(owned_->window);
    const paint::Rgb recoloured = paint::hsv_to_rgb_approx(paint::Hsv{200, owned_->triangle_map->at(128, 75)[2],
                                                                     owned_->triangle_map->at(128, 75)[1]});
    EXPECT_EQ(GetPixel(dc, 128, 75), RGB(recoloured.r, recoloured.g, recoloured.b));
    ReleaseDC(owned_->window, dc);
}

class SquarePickerTest : public ToolkitTest {};

TEST_F(SquarePickerTest, StripAndSquareSetTheirComponentsAndAltSetsTheBackColour) {
    hsv_old::THSVControl picker;
    picker.set_parent_window(host());
    EXPECT_EQ(picker.width, 160);
    EXPECT_EQ(picker.height, 170);
    EXPECT_EQ(picker.strip->y, 160);
    colours_.set_select_hsv(paint::Hsv{10, 100, 200});
    SendMessageA(picker.strip->window, WM_LBUTTONDOWN, MK_LBUTTON, at(75, 5));
    SendMessageA(picker.strip->window, WM_LBUTTONUP, 0, at(75, 5));
    EXPECT_EQ(colours_.get_select_hsv().hue, 180);
    EXPECT_EQ(picker.square->built_hue, 180);  // the square follows the hue
    SendMessageA(picker.square->window, WM_LBUTTONDOWN, MK_LBUTTON, at(300, -4));
    SendMessageA(picker.square->window, WM_LBUTTONUP, 0, at(300, -4));
    EXPECT_EQ(colours_.get_select_hsv().saturation, 255);
    EXPECT_EQ(colours_.get_select_hsv().value, 0);
    held_modifiers().alt = true;
    SendMessageA(picker.strip->window, WM_LBUTTONDOWN, MK_LBUTTON, at(149, 5));
    SendMessageA(picker.strip->window, WM_LBUTTONUP, 0, at(149, 5));
    EXPECT_EQ(colours_.get_select_hsv().hue, 180);
    const paint::Hsv back = colours_.get_back_hsv();
    EXPECT_EQ(back.hue, 357);
    EXPECT_EQ(back.saturation, 255);  // the active colour's other components
    EXPECT_EQ(back.value, 0);
    InvalidateRect(picker.square->window, nullptr, FALSE);
    UpdateWindow(picker.square->window);
}

TEST_F(SquarePickerTest, TheInvertedAxisPutsFullValueAtTheTop) {
    static std::map<int, double> params;
    params = {{kParamPickerSize, 120}, {kParamPickerStyle, 1}, {kParamValueInverted, 0}};
    toolkit_config().get_number_param = [](int id) { return params[id]; };
    hsv_old::THSVControl plain;
    EXPECT_EQ(plain.square->width, 120);
    EXPECT_EQ(plain.square->image->at(0, 0)[0], 0);  // value 0 at the top
    params[kParamValueInverted] = 1;
    hsv_old::THSVControl inverted;
    EXPECT_EQ(inverted.square->image->at(0, 0)[0], 255);
    inverted.set_parent_window(host());
    SendMessageA(inverted.square->window, WM_LBUTTONDOWN, MK_LBUTTON, at(0, 0));
    EXPECT_EQ(colours_.get_select_hsv().value, 255);
    // The plain square notices the change at its next press and rebuilds first.
    plain.set_parent_window(host());
    SendMessageA(plain.square->window, WM_LBUTTONDOWN, MK_LBUTTON, at(0, 119));
    EXPECT_TRUE(plain.square->built_inverted);
    EXPECT_EQ(colours_.get_select_hsv().value, 2);  // 255 - trunc(119 * 256 / 120)
}

TEST_F(ToolkitTest, TheStyleSwitchReplacesEveryHostsPicker) {
    static std::map<int, double> params;
    params = {{kParamPickerStyle, 1}, {kParamPickerSize, 150}};
    toolkit_config().get_number_param = [](int id) { return params[id]; };
    toolkit_config().set_number_param = [](int id, double v) { params[id] = v; };
    THSVControl host_control;
    host_control.avail_width = 200;
    host_control.avail_height = 220;
    host_control.set_parent_window(host());
    colours_.picker_hosts.push_back(&host_control);
    toggle_hsv_picker_style();
    EXPECT_EQ(params[kParamPickerStyle], 0);
    ASSERT_NE(dynamic_cast<hsv_old::THSVControl*>(host_control.picker.get()), nullptr);
    EXPECT_EQ(host_control.picker->width, 200);  // min(190, 200) + 10
    EXPECT_EQ(host_control.margin, 0);
    EXPECT_NE(host_control.picker->window, nullptr);
    toggle_hsv_picker_style();
    ASSERT_NE(dynamic_cast<v_hsv_ctrl2*>(host_control.picker.get()), nullptr);
    EXPECT_EQ(host_control.picker->width, 190);
    EXPECT_EQ(host_control.picker->x, 5);
    EXPECT_EQ(host_control.margin, 5);
    EXPECT_EQ(colours_.listeners.size(), 1);  // the old pickers left the list
    colours_.picker_hosts.resize(0);
}
