// The brush-size drag: the size from the vertical travel, and the circle drawn on the view's
// window and taken off again from its back buffer.
#include <QTemporaryDir>
#include <cmath>
#include <fstream>
#include <memory>

#include "core/vcvcl/tcanvas.h"
#include "core/vcvcl/tctrl.h"
#include "core/vcvcl/toolkit_fixture.h"
#include "paint/bitmap/dib.h"
#include "paint/bitmap/win_scope.h"
#include "paint/brush/brush.h"
#include "paint/brush/published_brush_mgr.h"
#include "paint/settings/settings_folder.h"
#include "platform/cursor_file_maker.h"
#include "tools/tool_state_fixture.h"

using namespace paint;

namespace {

class CircleSurface : public sgui::TWinControl2 {};

// A 32 x 32 cursor file: an opaque blue diagonal cross on transparent pixels.
std::string cross_cursor_file()
{
    // Column 0 of row 0 is on the cross and column 0 of row 1 is not, which lets a test check one
    // drawn and one masked pixel side by side.
    return make_cursor_file(32, 32, [](int col, int row) { return col == row || col == 31 - row ? 0xFF0000FFu : 0u; });
}

struct circle_view {
    TCanvas* canvas = nullptr;
    c_dib24* back = nullptr;
};
// Read by the canvas and render-buffer hooks set in SetUp, which ignore the view pointer they are
// passed.
circle_view g_circle_view;

// ShowCursor returns the display counter after changing it, so raising and then lowering it reads
// the value without altering it: from 0 the calls return 1 and 0.
int cursor_show_count()
{
    ShowCursor(TRUE);
    return ShowCursor(FALSE);
}

}  // namespace

class SizeCircleTest : public ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        surface_.set_bounds(0, 0, 120, 100);
        surface_.set_parent_window(host());
        // Drops the pending update region, so that no paint message later draws over the pattern
        // copied to the window below.
        ValidateRect(surface_.window, nullptr);
        // The back buffer holds a pattern and the window shows it.
        ASSERT_TRUE(back_.create(120, 100));
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 120; ++x) {
                uint8_t* p = back_.pixel_ptr(x, y);
                // Neighbouring pixels differ, so a patch restored at the wrong offset would be
                // noticed. The largest values are 238, 198 and 218, so no channel wraps within 120
                // x 100.
                p[0] = uint8_t(x * 2), p[1] = uint8_t(y * 2), p[2] = uint8_t((x + y) & 0xFF);
            }
        blit_dib_rect(surface_.canvas->get_dc(), 0, 0, 120, 100, back_);
        g_circle_view = {surface_.canvas, &back_};
        canvas_view_hooks().cursor_pos = [](CanvasView*, double out[2]) { out[0] = 60, out[1] = 50; };
        canvas_view_hooks().canvas = [](CanvasView*) { return g_circle_view.canvas; };
        canvas_view_hooks().render_buffer = [](CanvasView*) { return g_circle_view.back; };
        // Any non-null address serves as the view here, since the three hooks above never look at
        // it. It must not be used as a real CanvasView.
        set_current_canvas_view(reinterpret_cast<CanvasView*>(&back_));
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the cursor is loaded from it.
        std::ofstream(dir_.filePath("brush.cur").toStdString(), std::ios::binary) << cross_cursor_file();
        cursor_ = LoadCursorFromFileA(dir_.filePath("brush.cur").toStdString().c_str());
        ASSERT_NE(cursor_, nullptr);
        set_app_cursor(CURSOR_BRUSH, cursor_);
        data_.init_default_key_data();
        // Binds the held pair Ctrl+Alt to the size tool. The entry is dereferenced unchecked, so
        // the default key data has to be filled in first.
        data_.find_key_data("ctrl alt", TOOL_NONE, 0)->temp_tool = TOOL_BRUSH_SIZE;
        set_tool_data(&data_);
        brushes_ = std::make_unique<PublishedBrushMgr>();
        current_brush()->set_size(10, false);
    }
    void TearDown() override
    {
        // Key state and held modifiers outlive the fixture's members, so they are reset even when
        // a test stopped with keys still down.
        for (int key : {VK_CONTROL, VK_MENU}) kvplatform::set_key_down(key, false);
        held_modifiers() = modifier_state{};
        brushes_.reset();
        set_tool_data(nullptr);
        // The application's reference to the cursor is removed before the handle is destroyed.
        set_app_cursor(CURSOR_BRUSH, nullptr);
        DestroyCursor(cursor_);
        set_current_canvas_view(nullptr);
        canvas_view_hooks() = canvas_view_access{};
        surface_.canvas->release_fetched_dc();
        ToolkitTest::TearDown();
    }
    void press(int key, bool down)
    {
        // The platform's key state changes before the handler runs, so a handler that queries it
        // sees the key as already pressed or released.
        kvplatform::set_key_down(key, down);
        if (down) data_.on_key_down(key);
        else data_.on_key_up(key);
    }
    COLORREF window_pixel(int x, int y) { return GetPixel(surface_.canvas->get_dc(), x, y); }
    COLORREF back_pixel(int x, int y)
    {
        const uint8_t* p = back_.pixel_ptr(x, y);
        // The buffer stores blue, green, red, while RGB takes red first.
        return RGB(p[2], p[1], p[0]);
    }
    int window_differences()
    {
        int n = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 120; ++x) n += window_pixel(x, y) != back_pixel(x, y);
        return n;
    }

    // Members are destroyed in reverse order, so the settings folder, declared first, outlasts the
    // tool data and the brushes.
    SettingsFolder folder_;
    QTemporaryDir dir_;
    CircleSurface surface_;
    c_dib24 back_;
    HCURSOR cursor_ = nullptr;
    c_tool_data data_;
    std::unique_ptr<PublishedBrushMgr> brushes_;
};

TEST_F(SizeCircleTest, DraggingScalesTheSizeByOnePercentPerPixel)
{
    const int shown_before = cursor_show_count();
    press(VK_CONTROL, true);
    press(VK_MENU, true);
    ASSERT_EQ(get_current_tool(), TOOL_BRUSH_SIZE);
    EXPECT_EQ(cursor_show_count(), shown_before - 1) << "the mouse cursor hides behind the circle";
    EXPECT_EQ(data_.size_circle_icon_tool, TOOL_BRUSH);
    EXPECT_EQ(data_.size_start, 10);
    EXPECT_TRUE(data_.size_circle_shown);

    // The cursor hook puts the start at y = 50, so y = 40 is 10 px up: 10 x 1.01^10 = 11.046. The
    // next call, 10 px down, gives 10 x 1.01^-10 = 9.053, which shows that each drag scales the
    // starting size and not the last result. The changing x values have no effect.
    data_.drag_brush_size(70, 40);
    EXPECT_NEAR(current_brush()->size(), 11.046221254112045, 1e-12);
    data_.drag_brush_size(0, 60);
    EXPECT_NEAR(current_brush()->size(), 9.052869546929833, 1e-12);
    data_.drag_brush_size(5, 50);
    EXPECT_EQ(current_brush()->size(), 10);

    press(VK_MENU, false);
    EXPECT_EQ(cursor_show_count(), shown_before);
    EXPECT_EQ(data_.size_circle_view, nullptr);
    // Releasing Alt already ended the tool and showed the cursor; releasing Ctrl must not raise
    // the counter a second time.
    press(VK_CONTROL, false);
    EXPECT_EQ(cursor_show_count(), shown_before);
}

TEST_F(SizeCircleTest, TheCircleAndTheToolIconLeaveTheWindowAsItWas)
{
    ASSERT_EQ(window_differences(), 0);
    current_brush()->set_size(4, false);  // a circle smaller than the icon
    press(VK_CONTROL, true);
    press(VK_MENU, true);
    EXPECT_EQ(window_pixel(60 + 20, 50 + 20), RGB(0, 0, 255)) << "the icon's top-left corner at the centre";
    EXPECT_EQ(window_pixel(60 + 20, 50 + 21), back_pixel(80, 71)) << "drawn through its mask";
    data_.drag_brush_size(60, 20);  // 30 px up: a circle of diameter 4 x 1.01^30
    // The cross has 64 opaque pixels, but with its corner at (80, 70) its last two rows fall below
    // the 100-pixel-high window, leaving 60. A count above 60 therefore needs pixels of the circle
    // too.
    EXPECT_GT(window_differences(), 60);
    // The radius comes to about 2.70, so the pixel checked at the top of the circle is (60, 47).
    const double r = 4 * std::pow(1.01, 30) / 2;
    EXPECT_NE(window_pixel(60, int(50 - r)), back_pixel(60, int(50 - r))) << "the current size's circle";
    press(VK_MENU, false);
    EXPECT_EQ(window_differences(), 0);
    EXPECT_FALSE(data_.size_circle_shown);
}

TEST_F(SizeCircleTest, WithoutACurrentViewTheCursorStillHides)
{
    set_current_canvas_view(nullptr);
    const int shown_before = cursor_show_count();
    press(VK_CONTROL, true);
    press(VK_MENU, true);
    EXPECT_EQ(cursor_show_count(), shown_before - 1);
    EXPECT_EQ(data_.size_circle_view, nullptr);
    // With a circle view this 50 px of upward travel would give about 16.4 instead of 10.
    data_.drag_brush_size(60, 0);  // nothing without a circle view
    EXPECT_EQ(current_brush()->size(), 10);
    press(VK_MENU, false);
    EXPECT_EQ(cursor_show_count(), shown_before);
}
