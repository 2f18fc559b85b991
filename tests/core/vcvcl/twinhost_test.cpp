#include <QDialog>
#include <QKeyEvent>

#include "core/vcvcl/twinhost.h"
#include "core/vcvcl/toolkit_fixture.h"

namespace {

class Hosted : public sgui::TWinControl2 {
public:
    void on_key_down(WPARAM key) override { keys.push_back(static_cast<int>(key)); }
    LRESULT window_message(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_DESTROY) proc_at_destroy = GetWindowLongPtrA(window, GWLP_WNDPROC);
        return TWinControl2::window_message(msg, wParam, lParam);
    }
    std::vector<int> keys;
    LONG_PTR proc_at_destroy = 0;
};

// Counts the key presses a widget receives.
class KeyCounter : public QObject {
public:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::KeyPress) keys.push_back(static_cast<QKeyEvent*>(e)->key());
        return false;
    }
    std::vector<int> keys;
};

}  // namespace

class TWinHostTest : public ToolkitTest {};

TEST_F(TWinHostTest, ThePolishMakesTheWindowSizedToTheWidget) {
    Hosted control;
    {
        TWinHost widget(&control, host_.get());
        EXPECT_EQ(widget.hosted, nullptr);
        widget.resize(180, 120);  // no window yet: nothing to size
        widget.show();
        ASSERT_NE(widget.hosted, nullptr);
        EXPECT_TRUE(widget.created);
        EXPECT_EQ(widget.hosted, control.window);
        EXPECT_EQ(GetParent(widget.hosted), kvplatform::window_for_widget(&widget));
        RECT r{};
        GetWindowRect(widget.hosted, &r);
        EXPECT_EQ(r.right - r.left, 180);
        EXPECT_EQ(r.bottom - r.top, 120);
        widget.resize(90, 70);
        EXPECT_EQ(control.width, 90);
        EXPECT_EQ(control.height, 70);
        EXPECT_EQ(control.x, 0);
        EXPECT_EQ(GetWindowLongPtrA(widget.hosted, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&TWinHost::host_window_proc));
        // A modal dialog blocks the window; its end unblocks it.
        QEvent blocked(QEvent::WindowBlocked), unblocked(QEvent::WindowUnblocked);
        QApplication::sendEvent(&widget, &blocked);
        EXPECT_FALSE(IsWindowEnabled(widget.hosted));
        QApplication::sendEvent(&widget, &unblocked);
        EXPECT_TRUE(IsWindowEnabled(widget.hosted));
    }
    // The host put the toolkit's procedure back and destroyed the window it attached; the
    // control lives on without it.
    EXPECT_EQ(control.proc_at_destroy, reinterpret_cast<LONG_PTR>(&toolkit_window_proc));
    EXPECT_EQ(control.window, nullptr);
}

TEST_F(TWinHostTest, TabAndAltReachQtAndTheControl) {
    Hosted control;
    TWinHost widget(&control, host_.get());
    widget.show();
    KeyCounter counter;
    widget.installEventFilter(&counter);
    SendMessageA(widget.hosted, WM_KEYDOWN, VK_TAB, 0);
    SendMessageA(widget.hosted, WM_KEYDOWN, 'A', 0);
    SendMessageA(widget.hosted, WM_SYSKEYDOWN, 'F', 0);
    EXPECT_EQ(counter.keys, (std::vector<int>{Qt::Key_Tab, Qt::Key_F}));
    EXPECT_EQ(control.keys, (std::vector<int>{VK_TAB, 'A', 'F'}));
}

TEST_F(TWinHostTest, FocusGoesIntoTheWindowAndAClickTakesIt) {
    Hosted control;
    TWinHost widget(&control, host_.get());
    widget.setFocusPolicy(Qt::StrongFocus);
    widget.show();
    host_->activateWindow();
    widget.setFocus();
    QApplication::processEvents();
    EXPECT_EQ(GetFocus(), widget.hosted);
    SetFocus(nullptr);
    SendMessageA(widget.hosted, WM_LBUTTONDOWN, MK_LBUTTON, at(3, 3));
    SendMessageA(widget.hosted, WM_LBUTTONUP, 0, at(3, 3));
    QApplication::processEvents();
    EXPECT_EQ(GetFocus(), widget.hosted);
}

TEST_F(TWinHostTest, AHostWithoutWindowStaysAnEmptyWidget) {
    TWinHost widget(nullptr, host_.get());
    widget.show();
    widget.resize(50, 50);
    EXPECT_EQ(widget.hosted, nullptr);
    EXPECT_FALSE(widget.created);
}

TEST_F(TWinHostTest, AControlDestroyedWhileItsHostLivesGetsNoMoreCalls) {
    auto control = std::make_unique<Hosted>();
    auto widget = std::make_unique<TWinHost>(control.get(), host_.get());
    widget->show();
    const HWND hosted = widget->hosted;
    control.reset();
    EXPECT_FALSE(IsWindow(hosted));
    SendMessageA(hosted, WM_KEYDOWN, 'A', 0);
    widget->resize(30, 30);
    widget.reset();  // clean: nothing of the control is touched
}

// A control deleted before its host's first polish, as a view closed before the event loop ran
// once in a window not shown: the polish request the host's making posted reaches it later and
// must not make the freed control's window. The host lets go of the control.
TEST_F(TWinHostTest, AControlDeletedBeforeTheFirstPolishIsLetGo) {
    QWidget hidden;
    auto control = std::make_unique<Hosted>();
    TWinHost widget(control.get(), &hidden);
    control.reset();
    QApplication::processEvents();
    EXPECT_EQ(widget.control, nullptr);
    hidden.show();
    EXPECT_EQ(widget.hosted, nullptr);
}

// WM_SETFOCUS sent to the host's own window passes the focus on and is handled there; other
// messages keep their Qt handling (a key message still reaches Qt as a key event).
TEST_F(TWinHostTest, SetFocusToTheHostsWindowEndsInTheHostedWindow) {
    Hosted control;
    TWinHost widget(&control, host_.get());
    widget.show();
    SetFocus(nullptr);
    const HWND own = kvplatform::window_for_widget(&widget);
    SendMessageA(own, WM_SETFOCUS, 0, 0);
    EXPECT_EQ(GetFocus(), widget.hosted);
    KeyCounter counter;
    widget.installEventFilter(&counter);
    SendMessageA(own, WM_KEYDOWN, 'B', 0);
    EXPECT_EQ(counter.keys, (std::vector<int>{Qt::Key_B}));
    // A host without a window leaves the message to Qt.
    TWinHost empty(nullptr, host_.get());
    empty.show();
    SetFocus(nullptr);
    SendMessageA(kvplatform::window_for_widget(&empty), WM_SETFOCUS, 0, 0);
    EXPECT_EQ(GetFocus(), nullptr);
}
