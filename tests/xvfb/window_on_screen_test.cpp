// A toolkit window inside a Qt widget on a real X display (run under Xvfb): what is drawn into
// its backing store is what a screenshot of the screen shows. Other programs' windows are found
// where a window manager keeps them and receive what is sent them.
#include <QApplication>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <gtest/gtest.h>

#include "common/waiting.h"

#include "platform/win32_qt.h"
#include "platform/win32_time.h"
#include "platform/win32_window.h"
#include "xvfb/recorder_client.h"

namespace {

LRESULT WINAPI plain_proc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }

// The moves a window took: where, the message's time and the clock's reading when it was taken.
struct taken_move {
    int x;
    LONG time;
    DWORD taken;
};
std::vector<taken_move> g_moves;

LRESULT WINAPI timing_proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_MOUSEMOVE) g_moves.push_back({GET_X_LPARAM(lp), GetMessageTime(), timeGetTime()});
    return DefWindowProcA(w, m, wp, lp);
}


}  // namespace

TEST(WindowOnScreen, TheScreenshotHasThePixelsDrawn) {
    WNDCLASSA wc{CS_HREDRAW | CS_VREDRAW, plain_proc, 0, 0, nullptr, nullptr, nullptr,
                 static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)), nullptr, "kv_screen_test"};
    ASSERT_NE(RegisterClassA(&wc), 0);
    QWidget host;
    host.setGeometry(40, 50, 300, 200);
    host.setStyleSheet("background: rgb(0, 0, 255)");
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host, kStateLimitMs));
    const HWND w = CreateWindowExA(0, "kv_screen_test", "", WS_CHILD | WS_VISIBLE, 20, 30, 120, 80,
                                   kvplatform::window_for_widget(&host), nullptr, nullptr, nullptr);
    ASSERT_NE(w, nullptr);

    // Red everywhere, a green square, and a black outline drawn with lines.
    HDC dc = GetDC(w);
    RECT all{0, 0, 120, 80}, square{10, 10, 30, 30};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    FillRect(dc, &all, red);
    FillRect(dc, &square, green);
    MoveToEx(dc, 50, 60, nullptr);
    LineTo(dc, 100, 60);
    ReleaseDC(w, dc);
    ValidateRect(w, nullptr);  // what was drawn stays: no erase over it

    POINT origin{0, 0};
    ClientToScreen(w, &origin);
    QScreen* screen = host.screen();
    const QPoint o(origin.x, origin.y);
    ASSERT_TRUE(screen_shows(screen, o + QPoint(60, 5), qRgb(255, 0, 0)));
    const QImage shot = screen->grabWindow(0, o.x() - 5, o.y() - 5, 130, 90).toImage();
    auto at = [&](int x, int y) { return shot.pixel(x + 5, y + 5); };
    EXPECT_EQ(at(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(at(119, 79), qRgb(255, 0, 0));
    EXPECT_EQ(at(10, 10), qRgb(0, 255, 0));
    EXPECT_EQ(at(29, 29), qRgb(0, 255, 0));
    EXPECT_EQ(at(30, 30), qRgb(255, 0, 0));
    EXPECT_EQ(at(50, 60), qRgb(0, 0, 0));
    EXPECT_EQ(at(99, 60), qRgb(0, 0, 0));
    EXPECT_EQ(at(100, 60), qRgb(255, 0, 0));
    EXPECT_EQ(at(-1, 40), qRgb(0, 0, 255));  // the host around it
    EXPECT_EQ(at(120, 40), qRgb(0, 0, 255));
    // The window lives inside the host's X window: it never asked for one of its own.
    EXPECT_EQ(kvplatform::widget_for_window(w)->internalWinId(), 0u);

    DestroyWindow(w);
    DeleteObject(red);
    DeleteObject(green);
}

namespace {

// The windows EnumWindows meets whose title is exactly the one given.
std::vector<HWND> windows_titled(const char* title) {
    struct search {
        const char* title;
        std::vector<HWND> found;
    } s{title, {}};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<search*>(data);
            char text[256] = {};
            GetWindowTextA(window, text, sizeof text);
            if (std::strcmp(text, s->title) == 0) s->found.push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&s));
    return s.found;
}

}  // namespace

// Another program's window is found by its title whether it is a child of the root (no window
// manager), inside a frame with WM_STATE as window managers keep it, or named only in the root's
// client list; a message sent to it arrives there.
TEST(WindowOnScreen, OtherProgramsWindowsAreFoundInsideWindowManagerFrames) {
    for (const QStringList& placement : {QStringList{}, QStringList{"--frame"}, QStringList{"--listed"}}) {
        SCOPED_TRACE(placement.join(' ').toStdString());
        RecorderClient other("KovralRecorder", placement);
        ASSERT_TRUE(other.ready) << "python3-xlib";
        const std::vector<HWND> found = windows_titled("KovralRecorder");
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(SendMessageA(found[0], 0x9B03, 2, 3), 1);
        EXPECT_EQ(other.messages(1, kStateLimitMs), QStringList{"message 9b03 2 3"});
    }
    // Once the window is gone nothing is left to find.
    EXPECT_TRUE(windows_titled("KovralRecorder").empty());
}

// A move of the pointer that waited while the program was busy carries the time the pointer
// moved, not the time the program took it.
TEST(WindowOnScreen, AMoveThatWaitedCarriesTheTimeThePointerMoved) {
    WNDCLASSA wc{0, timing_proc, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, "kv_timing_test"};
    ASSERT_NE(RegisterClassA(&wc), 0);
    QWidget host;
    host.setGeometry(40, 50, 300, 200);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host, kStateLimitMs));
    const HWND w = CreateWindowExA(0, "kv_timing_test", "", WS_CHILD | WS_VISIBLE, 20, 30, 200, 120,
                                   kvplatform::window_for_widget(&host), nullptr, nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    POINT origin{0, 0};
    ClientToScreen(w, &origin);
    const auto pointer_to = [&](int x) {
        QProcess::execute("xdotool", {"mousemove", QString::number(origin.x + x), QString::number(origin.y + 20)});
    };
    const auto taken_at = [](int x) { return process_until([x] { return !g_moves.empty() && g_moves.back().x == x; }); };
    // Moves taken as they come.
    for (int x = 10; x < 15; ++x) {
        pointer_to(x);
        ASSERT_TRUE(taken_at(x)) << "xdotool";
    }
    pointer_to(60);
    QThread::msleep(400);  // busy
    ASSERT_TRUE(taken_at(60));
    const taken_move late = g_moves.back();
    const int32_t waited = static_cast<int32_t>(late.taken - static_cast<DWORD>(late.time));
    EXPECT_GE(waited, 200) << "the move waited 400 ms";
    EXPECT_LE(waited, 60000);
    g_moves.clear();
}

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
