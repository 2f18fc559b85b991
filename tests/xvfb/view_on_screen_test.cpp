// A picture view in a toolkit window on a real X display (run under Xvfb): a 4096 x 4096 picture
// at 37 % and 30 degrees; the screenshot shows what the render buffer holds.
#include <QApplication>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>

#include "common/waiting.h"

#include "paint/bitmap/dib.h"
#include "paint/bitmap/dib_cache.h"
#include "paint/picture/pic.h"
#include "paint/tiles/tile_mgr.h"
#include "paint/view/pic_view.h"
#include "paint/view/view_host.h"
#include "platform/win32_qt.h"
#include "platform/win32_window.h"

namespace {

// Fills a picture and its reduced copies with a pattern, shows it turned and scaled in a child
// window of a Qt widget, then compares a screenshot with the view's render buffer pixel by pixel.
// The window procedure draws nothing itself, so the picture on screen comes from the view, which
// reaches the window through the host adapter.
LRESULT WINAPI plain_proc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }

// The fixed client size must agree with the 400 x 300 given to the window, the buffers and the
// screenshot.
class window_host : public paint::view_host {
public:
    explicit window_host(HWND w) : w_(w) {}
    HWND window() const override { return w_; }
    bool has_parent() const override { return true; }
    int client_width() const override { return 400; }
    int client_height() const override { return 300; }

private:
    HWND w_;
};

// A composite with a pattern, and reduced copies made from it.
void fill_picture(paint::Pic& pic) {
    paint::c_dib24& dib = *pic.composite;
    for (int y = 0; y < dib.height; ++y) {
        unsigned char* p = dib.pixel_ptr(0, y);
        // x counts bytes, so the squares are 32 pixels wide (96 / 3) and 32 rows high. Sums wrap
        // at 256: x = 96, y = 0 gives 480 + 90 = 570, stored as 58.
        for (int x = 0; x < dib.width * 3; ++x) p[x] = static_cast<unsigned char>(x * 5 + y * 3 + ((x / 96 + y / 32) & 1) * 90);
    }
    const paint::c_dib24* previous = &dib;
    // Each copy halves the one before it, so the scales must run upwards: 4096 to 2048, 1024 and
    // 512.
    for (int scale : {2, 4, 8}) {
        auto* copy = const_cast<paint::c_dib24*>(pic.reduced_cache(scale)->dib());
        paint::reduce_2x2(*previous, *copy, 0, 0, pic.width / scale, pic.height / scale);
        previous = copy;
    }
}

}  // namespace

TEST(ViewOnScreen, TheScreenshotMatchesTheRenderBuffer) {
    WNDCLASSA wc{0, plain_proc, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, "kv_view_screen_test"};
    ASSERT_NE(RegisterClassA(&wc), 0);
    QWidget top;
    top.setGeometry(20, 20, 440, 340);
    top.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&top, kStateLimitMs));
    const HWND w = CreateWindowExA(0, "kv_view_screen_test", "", WS_CHILD | WS_VISIBLE, 10, 10, 400, 300,
                                   kvplatform::window_for_widget(&top), nullptr, nullptr, nullptr);
    ASSERT_NE(w, nullptr);

    paint::Pic pic(get_tile_mgr(), 4096, 4096);
    fill_picture(pic);
    window_host host(w);
    paint::PicView view(&host, &pic);
    // A window corner lies 250 screen pixels from the middle, about 676 picture pixels at 0.37,
    // well within the 2048 to the nearest edge at any angle.
    view.set_view(2048, 2048, 0.37, 30 * M_PI / 180, false);
    view.resize_buffers(400, 300);
    // Leaves no update pending that could erase what the view drew.
    ValidateRect(w, nullptr);

    POINT origin{0, 0};
    ClientToScreen(w, &origin);
    QScreen* screen = top.screen();
    const paint::c_dib24& render = *view.render_buffer;
    const auto expected = [&](int x, int y) {
        const unsigned char* p = render.pixel_ptr(x, y);
        return qRgb(p[2], p[1], p[0]);
    };
    QImage shot;
    // Running out of tries does not fail here; the full count below decides.
    for (int i = 0; i < 100; ++i) {
        QApplication::processEvents();
        shot = screen->grabWindow(0, origin.x, origin.y, 400, 300).toImage();
        if (shot.pixel(200, 150) == expected(200, 150) && shot.pixel(399, 299) == expected(399, 299)) break;
        QTest::qWait(20);
    }
    int differing = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x) differing += shot.pixel(x, y) != expected(x, y);
    EXPECT_EQ(differing, 0);
    // The window lies wholly inside the turned picture: no outside grey, and the pattern varies.
    EXPECT_NE(shot.pixel(0, 0), qRgb(117, 117, 117));
    EXPECT_NE(shot.pixel(0, 0), shot.pixel(200, 150));
    DestroyWindow(w);
}

int main(int argc, char** argv) {
    // Qt picks its platform when QApplication is constructed, so this must come first.
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
