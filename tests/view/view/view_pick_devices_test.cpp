// The eyedropper on a view (composite, layer, screen and the mode that chooses between the
// composite and the screen) and navigation by the 3D mouse and the game controller.
#include <gtest/gtest.h>

#include <QWidget>
#include <cmath>
#include <memory>

#include "paint/layer/layer.h"
#include "paint/layer/layer_image.h"
#include "paint/layer/layer_mask.h"
#include "paint/picture/pic.h"
#include "paint/seams/color_services.h"
#include "paint/seams/paint_modes.h"
#include "paint/seams/stroke_options.h"
#include "paint/settings/config.h"
#include "paint/settings/config_file.h"
#include "paint/settings/config_params.h"
#include "paint/settings/settings_folder.h"
#include "paint/tiles/tiles.h"
#include "paint/view/pic_view.h"
#include "paint/view/view_devices.h"
#include "paint/view/view_host.h"
#include "paint/view/view_services.h"
#include "platform/win32_qt.h"
#include "platform/win32_window.h"
#include "platform/win32_xinput.h"
#include "view/view/view_fixture.h"

namespace paint {
namespace {

// Checks how a view picks colours and how input devices move it, with the real screen and game
// controller replaced by lambdas that serve values held in the fixtures. In the colour tests a
// point goes through the view to the composite, the layer or the fake screen, and the result lands
// in global colours that the tests read back. In the device tests motion values go in and the
// view's centre, zoom, angle and cell flags come out. Because sources, modes and parameters are
// global, each fixture's destructor puts them back for the next test.
LRESULT WINAPI pick_plain_proc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }

// Reports the same 128 x 96 client size that the window and the view's buffers get. It only
// borrows the window handle; the fixture destroys the window.
class pick_host : public view_host {
public:
    explicit pick_host(HWND w) : w_(w) {}
    HWND window() const override { return w_; }
    bool has_parent() const override { return true; }
    int client_width() const override { return 128; }
    int client_height() const override { return 96; }

private:
    HWND w_;
};

bool same(Rgb a, Rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// A 128 x 96 window at (20, 30) in its widget, showing a 100 x 80 picture at zoom 1 with the
// picture's origin at the window's; a loaded configuration.
class PickTest : public testing::Test {
protected:
    PickTest() {
        set_config(config.get());
        config->load();
        picture.pic.set_current_layer(picture.layer);
        top.resize(300, 200);
        // Each test builds a new fixture and so registers this class name again; the result is not
        // checked.
        WNDCLASSA wc{0, pick_plain_proc, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, "kv_view_pick_test"};
        RegisterClassA(&wc);
        window = CreateWindowExA(0, "kv_view_pick_test", "", WS_CHILD | WS_VISIBLE, 20, 30, 128, 96,
                                 kvplatform::window_for_widget(&top), nullptr, nullptr, nullptr);
        host = std::make_unique<pick_host>(window);
        view = std::make_unique<PicView>(host.get(), &picture.pic);
        view->resize_buffers(128, 96);
        // The centre (64, 48) is half of 128 x 96, so at zoom 1 window point (x, y) is picture
        // point (x, y).
        view->set_view(64, 48, 1, 0, false);
        // The lambda captures this fixture, so the previous source has to be put back before the
        // fixture is gone.
        old_source = set_screen_pixel_source([this](int x, int y, uint8_t rgb[3]) {
            asked[0] = x, asked[1] = y;
            rgb[0] = screen.r, rgb[1] = screen.g, rgb[2] = screen.b;
        });
        // Two different known colours let a test tell "nothing was picked" from a pick and see
        // which of the two changed.
        set_selected_color({1, 2, 3});
        set_back_color({4, 5, 6});
    }
    ~PickTest() override {
        set_screen_pixel_source(old_source);
        set_eyedropper_mode(1);
        transparent_color_mode = 0;
        layer_mask_edit_mode = 0;
        set_layer_mask_color(255);
        // The view goes first, since it was built on the host and the host on this window.
        view.reset();
        DestroyWindow(window);
        config.reset();
        set_config(nullptr);
    }
    Rgb composite_at(int x, int y) {
        uint8_t c[3];
        picture.pic.composite_pixel(c, x, y);
        return {c[0], c[1], c[2]};
    }
    void set_spuit(bool on) { config->binary_store()->set_string("spuit_transparent_color", on ? "1" : "0"); }

    // Declared before the configuration, so the folder exists when that is created and loaded and
    // outlives it.
    SettingsFolder folder;
    std::unique_ptr<c_config> config = std::make_unique<c_config>();
    random_picture picture{100, 80, 31};
    QWidget top;
    HWND window = nullptr;
    std::unique_ptr<pick_host> host;
    std::unique_ptr<PicView> view;
    screen_pixel_source old_source;
    Rgb screen{0, 0, 0};
    int asked[2] = {-1, -1};
};

TEST_F(PickTest, CompositeOrScreenByHowCloseTheyAre) {
    set_eyedropper_mode(4);
    const Rgb c = composite_at(10, 20);
    // Each channel moves by 3 towards the middle so that it cannot leave 0 to 255: 100 becomes 103
    // and 200 becomes 197. A difference of 3 in all three channels still picks the composite.
    screen = {uint8_t(c.r + (c.r < 128 ? 3 : -3)), uint8_t(c.g + (c.g < 128 ? 3 : -3)), uint8_t(c.b + (c.b < 128 ? 3 : -3))};
    view->pick_color_at(10, 20);
    EXPECT_TRUE(same(selected_color(), c));
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    EXPECT_EQ(asked[0], origin.x + 10);  // the desktop pixel under the point
    EXPECT_EQ(asked[1], origin.y + 20);
    // Only green goes to a difference of 4, while red and blue stay at 3; one channel is enough to
    // switch to the screen.
    screen.g = uint8_t(c.g + (c.g < 128 ? 4 : -4));
    view->pick_color_at(10, 20);
    EXPECT_TRUE(same(selected_color(), screen));
    // Outside the picture (window x 110 shows picture x 110): the screen's.
    screen = {9, 9, 9};
    view->pick_color_at(110, 20);
    EXPECT_TRUE(same(selected_color(), screen));
    set_eyedropper_mode(3);
    screen = {7, 8, 9};
    view->pick_color_at(10, 20);
    EXPECT_TRUE(same(selected_color(), screen));
}

TEST_F(PickTest, NothingIsPickedOffThePictureFromTheCompositeOrTheLayer) {
    // Both points lie inside the 128 x 96 window but outside the 100 x 80 picture, one past its
    // right edge and one past its bottom.
    for (int mode : {1, 2}) {
        set_eyedropper_mode(mode);
        view->pick_color_at(110, 20);
        view->pick_color_at(10, 90);
        EXPECT_TRUE(same(selected_color(), {1, 2, 3})) << mode;
    }
    // The same calls inside the picture do change the colours, so the unchanged ones above are not
    // just picks that never work.
    set_eyedropper_mode(1);
    view->pick_color_at(10, 20);
    EXPECT_TRUE(same(selected_color(), composite_at(10, 20)));
    view->pick_layer_color_to_back(10, 20);
    EXPECT_TRUE(same(back_color(), composite_at(10, 20)));  // one opaque layer
}

TEST_F(PickTest, TransparentLayerPixelsFollowTheSpuitSetting) {
    set_eyedropper_mode(2);
    // Clears the alpha of pixel (10, 20): four bytes a pixel and 64 pixels a row give byte 4 *
    // 1290 + 3 = 5163 of the first tile.
    picture.layer->image->base->tile(0, 0)->data[4 * (20 * 64 + 10) + 3] = 0;
    set_spuit(false);
    view->pick_color_at(10, 20);
    view->pick_layer_color_to_back(10, 20);
    EXPECT_TRUE(same(selected_color(), {1, 2, 3}));
    EXPECT_TRUE(same(back_color(), {4, 5, 6}));
    EXPECT_EQ(transparent_color_mode, 0);
    // With the setting on, the pick switches the transparent colour mode on and leaves the
    // selected colour as it was.
    set_spuit(true);
    view->pick_color_at(10, 20);
    EXPECT_EQ(transparent_color_mode, 1);
    EXPECT_TRUE(same(selected_color(), {1, 2, 3}));
    // While the mask is painted, a transparent pixel gives the mask grey 0 with the setting off.
    transparent_color_mode = 0;
    set_spuit(false);
    picture.layer->mask = new LayerMask(picture.layer);
    layer_mask_edit_mode = 1;
    view->pick_color_at(10, 20);
    EXPECT_EQ(get_layer_mask_color(), 0);
    // The neighbouring pixel kept its alpha. The grey was 0 after the last pick, so 255 has to
    // come from this one.
    view->pick_color_at(11, 20);
    EXPECT_EQ(get_layer_mask_color(), 255);
}

// The 3D mouse and the game controller move a view; the first event without motion hands the
// view back to the fine rendering.
class DeviceTest : public testing::Test {
protected:
    DeviceTest() {
        view.resize_buffers(128, 128);
        view.set_view(256, 256, 1, 0, false);
        // Only index 0 reports a connected controller; its state is whatever the test last put in
        // pad.
        old_source = kvplatform::set_gamepad_source([this](DWORD index, XINPUT_STATE* s) {
            s->Gamepad = pad;
            return index == 0;
        });
        params::xinput = true;
    }
    ~DeviceTest() override {
        params::xinput = false;
        kvplatform::set_gamepad_source(old_source);
    }
    bool all_cells_dirty() {
        for (const view_cell& c : view.cells)
            if (!c.needs_render) return false;
        return true;
    }
    // Resets the cells to their default state, so that dirty flags seen afterwards come from the
    // next device step.
    void clean_cells() {
        for (view_cell& c : view.cells) c = view_cell{};
    }

    random_picture picture{512, 512, 32};
    PicView view{nullptr, &picture.pic};
    kvplatform::gamepad_source old_source;
    XINPUT_GAMEPAD pad{};
};

TEST_F(DeviceTest, TheThreeDMouseZoomsTurnsAndPansBySixteenths) {
    // 15 is one short of a sixteenth-step, so it neither moves the centre nor counts as motion.
    view.apply_3d_mouse_motion(15, 0, 0, 0);
    EXPECT_EQ(view.centre_x, 256);
    EXPECT_FALSE(mouse3d_view_moved);
    view.apply_3d_mouse_motion(0, 0, 5000, 0);
    EXPECT_DOUBLE_EQ(view.zoom, 2);
    EXPECT_TRUE(mouse3d_view_moved);
    EXPECT_EQ(view.navigating, 1);
    // The opposite sign halves the zoom that 5000 doubled, although the value is smaller. The turn
    // of -0.01 from angle 0 wraps to just under a full circle.
    view.apply_3d_mouse_motion(-7000, 32, -3500, 50);
    EXPECT_DOUBLE_EQ(view.zoom, 1);
    EXPECT_NEAR(view.angle, 2 * M_PI - 0.01, 1e-12);
    clean_cells();
    view.apply_3d_mouse_motion(0, 0, 0, 0);
    EXPECT_TRUE(all_cells_dirty());
    EXPECT_EQ(view.navigating, 0);
    EXPECT_FALSE(mouse3d_view_moved);
    // Far more doublings than needed, to show that the zoom stops at 32.
    for (int k = 0; k < 200; ++k) view.apply_3d_mouse_motion(0, 0, 5000, 0);
    EXPECT_EQ(view.zoom, 32);
    // Set by hand, so the check does not depend on whether the last events at the zoom limit still
    // counted as motion.
    mouse3d_view_moved = true;
    end_3d_mouse_motion();
    EXPECT_FALSE(mouse3d_view_moved);
}

TEST_F(DeviceTest, TheGameControllerHasDeadZonesStepsAndRests) {
    const struct {
        SHORT lx;
        double moved_x;
    } sticks[] = {{4300, 1}, {4299, 0}, {-4600, -2}, {3999, 0}};  // pans by -1, 0, 2, 0
    for (const auto& s : sticks) {
        // Starts again from the same centre, otherwise the pans of the earlier rows would add up.
        view.set_view(256, 256, 1, 0, false);
        pad = XINPUT_GAMEPAD{};
        pad.sThumbLX = s.lx;
        view.step_game_controller();
        EXPECT_EQ(view.centre_x, 256 + s.moved_x) << s.lx;
    }
    pad = XINPUT_GAMEPAD{};
    pad.wButtons = XINPUT_GAMEPAD_DPAD_UP;
    view.step_game_controller();
    // This is 1 / 0.9 as a double, compared exactly.
    EXPECT_EQ(view.zoom, 1.1111111111111112);
    EXPECT_TRUE(gamepad_view_moved);
    pad.wButtons = XINPUT_GAMEPAD_DPAD_LEFT;
    view.step_game_controller();
    EXPECT_NEAR(view.angle, M_PI / 20, 1e-12);
    pad = XINPUT_GAMEPAD{};
    pad.sThumbRY = 9999;  // inside the right stick's vertical dead zone
    // Both right-stick values are too small to act, so this step counts as rest and marks the
    // cells for fine rendering.
    pad.sThumbRX = 6999;
    clean_cells();
    view.step_game_controller();
    EXPECT_TRUE(all_cells_dirty());
    EXPECT_FALSE(gamepad_view_moved);
    EXPECT_EQ(view.navigating, 0);
    // Off, or without a controller, the step reads nothing.
    pad.wButtons = XINPUT_GAMEPAD_DPAD_UP;
    // The pad's up button stays pressed through both steps, so reading it in either would change
    // the zoom checked at the end.
    params::xinput = false;
    view.step_game_controller();
    params::xinput = true;
    kvplatform::set_gamepad_source([](DWORD, XINPUT_STATE*) { return false; });
    view.step_game_controller();
    EXPECT_EQ(view.zoom, 1.1111111111111112);
}

}  // namespace
}  // namespace paint
