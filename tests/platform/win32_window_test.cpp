/*
 * Drives Win32 window calls such as CreateWindowExA, SetWindowPos and ScrollWindowEx on windows
 * backed by Qt widgets, and checks both sides. A test makes a window with child() or
 * CreateWindowExA, acts on it, then compares the messages its procedure recorded, read through
 * log(), kinds() and of(), with the state of the widget that widget_for_window gives. The log
 * accumulates, so tests clear it just before a step whose exact messages matter. Window procedures
 * written as lambdas cannot capture, which is why their tests keep state in function statics.
 */
#include <QCoreApplication>
#include <QImage>
#include <QPainter>

#include "platform/win32_input.h"
#include "window_fixture.h"

namespace {

using Messages = std::vector<UINT>;

// Reads the WINDOWPOS kept in the record; the lparam of such a message is only a pointer to the
// sender's structure, which need not outlive the call.
WINDOWPOS pos_of(const recorded_message& m) { return m.pos; }

}  // namespace

TEST_F(WindowTest, CreationAndDestructionMessagesComeInWindowsOrder) {
    const HWND w = child(10, 20, 120, 80);
    ASSERT_TRUE(IsWindow(w));
    // The whole list is compared, so an extra, missing or reordered message fails. At creation the
    // size and move messages come before the window is shown.
    EXPECT_EQ(kinds(), (Messages{WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW,
                                 WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED}));
    // The client size is packed with the width in the low word and the height in the high word:
    // 120 + 80 * 65536 = 5243000.
    EXPECT_EQ(of(WM_SIZE)[0].lparam, MAKELPARAM(120, 80));
    EXPECT_EQ(of(WM_MOVE)[0].lparam, MAKELPARAM(10, 20));
    const WINDOWPOS shown = pos_of(of(WM_WINDOWPOSCHANGED)[0]);
    EXPECT_TRUE(shown.flags & SWP_SHOWWINDOW);
    EXPECT_EQ(shown.cx, 120);
    EXPECT_EQ(GetParent(w), host());
    EXPECT_TRUE(IsWindowVisible(w));

    const HWND inner = child(1, 2, 30, 30, w);
    // Drops the creation messages of both windows, so that the first entry checked below belongs
    // to the destruction.
    log().clear();
    EXPECT_TRUE(DestroyWindow(w));
    // Hidden first, then WM_DESTROY parents first and WM_NCDESTROY children first.
    std::vector<std::pair<HWND, UINT>> order;
    // Keeps the window beside the message, because the order between parent and child is what
    // counts and message kinds alone would not show it.
    for (const recorded_message& m : log())
        if (m.message == WM_DESTROY || m.message == WM_NCDESTROY) order.emplace_back(m.window, m.message);
    EXPECT_EQ(order, (std::vector<std::pair<HWND, UINT>>{{w, WM_DESTROY}, {inner, WM_DESTROY}, {inner, WM_NCDESTROY}, {w, WM_NCDESTROY}}));
    EXPECT_EQ(log().front().message, WM_WINDOWPOSCHANGING);
    EXPECT_FALSE(IsWindow(w));
    EXPECT_FALSE(IsWindow(inner));
    // From here the handle is stale: calls on it must fail or return 0 and reach no procedure.
    EXPECT_FALSE(DestroyWindow(w));
    EXPECT_EQ(SendMessageA(w, WM_USER, 0, 0), 0);
    EXPECT_EQ(GetWindowLongPtrA(w, GWLP_USERDATA), 0);
}

TEST_F(WindowTest, CreationRefusedByTheProcedureLeavesNoWindow) {
    // Selects the stage of refusal. While false, creation passes WM_NCCREATE and fails on the -1
    // from WM_CREATE; once true, it already fails at WM_NCCREATE.
    static bool refuse_nc = false;
    WNDCLASSA wc{0,
                 [](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
                     if (m == WM_NCCREATE && refuse_nc) return FALSE;
                     if (m == WM_CREATE) return -1;
                     return DefWindowProcA(h, m, wp, lp);
                 },
                 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, "kv_refusing"};
    ASSERT_NE(RegisterClassA(&wc), 0);
    EXPECT_EQ(RegisterClassA(&wc), 0);  // a class name is taken once
    EXPECT_EQ(CreateWindowExA(0, "kv_refusing", "", WS_CHILD, 0, 0, 10, 10, host(), nullptr, nullptr, nullptr), nullptr);
    refuse_nc = true;
    EXPECT_EQ(CreateWindowExA(0, "kv_refusing", "", WS_CHILD, 0, 0, 10, 10, host(), nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(CreateWindowExA(0, "kv_no_such_class", "", WS_CHILD, 0, 0, 10, 10, host(), nullptr, nullptr, nullptr), nullptr);
    // WS_CHILD needs a parent, so a null one fails even with a registered class.
    EXPECT_EQ(CreateWindowExA(0, class_name(), "", WS_CHILD, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
    // A backing store beyond a quarter of a gigabyte is refused, at creation and on a resize.
    EXPECT_EQ(CreateWindowExA(0, class_name(), "", WS_CHILD, 0, 0, 30000, 30000, host(), nullptr, nullptr, nullptr), nullptr);
    const HWND w = child(0, 0, 10, 10);
    // 32767 by 32767 is over a billion pixels. The refused resize must leave the old size in
    // place, so the client width read below is still 10.
    EXPECT_FALSE(SetWindowPos(w, nullptr, 0, 0, 32767, 32767, SWP_NOMOVE | SWP_NOZORDER));
    RECT client;
    GetClientRect(w, &client);
    EXPECT_EQ(client.right, 10);
}

TEST_F(WindowTest, AForeignWidgetParentsTheWindowWithoutNativeWindows) {
    const HWND w = child(5, 6, 50, 40);
    QWidget* widget = kvplatform::widget_for_window(w);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->parentWidget(), host_);
    EXPECT_EQ(widget->geometry(), QRect(5, 6, 50, 40));
    EXPECT_FALSE(widget->testAttribute(Qt::WA_NativeWindow));
    EXPECT_FALSE(host_->findChild<QWidget*>() == nullptr);
    // Client point (3, 4) of a window at (5, 6) in the host is host point (8, 10), which gives the
    // expected screen position.
    POINT p{3, 4};
    ASSERT_TRUE(ClientToScreen(w, &p));
    EXPECT_EQ(QPoint(p.x, p.y), host_->mapToGlobal(QPoint(8, 10)));
    POINT q{0, 0};
    // The return value packs the shift applied to the points, x in the low word and y in the high
    // word. Mapping (0, 0) makes q equal to that shift, so the two can be compared directly; the
    // casts to WORD keep the low 16 bits of negative coordinates too.
    const int offset = MapWindowPoints(w, HWND_DESKTOP, &q, 1);
    EXPECT_EQ(offset, MAKELONG(static_cast<WORD>(q.x), static_cast<WORD>(q.y)));
    EXPECT_EQ(QPoint(q.x, q.y), host_->mapToGlobal(QPoint(5, 6)));
    // Deleting the foreign parent takes its windows with it.
    delete host_;
    // The member would otherwise still point at the deleted widget.
    host_ = nullptr;
    EXPECT_FALSE(IsWindow(w));
    EXPECT_EQ(of(WM_NCDESTROY).size(), 1u);
}

TEST_F(WindowTest, SubclassingChainsToTheOldProcedure) {
    const HWND w = child(0, 0, 20, 20);
    static WNDPROC old_proc = nullptr;
    static std::vector<UINT> seen;
    // Function statics survive a repeated run in the same process, so old entries have to go.
    seen.clear();
    // The unary plus turns the lambda into a plain function pointer, which the cast to LONG_PTR
    // needs. The call returns the procedure it replaces.
    old_proc = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(
        +[](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
            seen.push_back(m);
            // Answered without chaining, so this message shows up in seen but not in the fixture's
            // log.
            if (m == WM_USER + 1) return 99;
            return CallWindowProcA(old_proc, h, m, wp, lp);
        })));
    EXPECT_EQ(old_proc, &WindowTest::record);
    log().clear();
    EXPECT_EQ(SendMessageA(w, WM_USER + 1, 0, 0), 99);
    EXPECT_EQ(SendMessageA(w, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("新しい")), TRUE);
    char text[16];
    // Three characters of three UTF-8 bytes each give 9. The count leaves out the terminator,
    // which takes a tenth byte of the buffer.
    EXPECT_EQ(GetWindowTextA(w, text, sizeof text), 9);
    EXPECT_STREQ(text, "新しい");
    EXPECT_EQ(seen, (Messages{WM_USER + 1, WM_SETTEXT, WM_GETTEXT}));
    EXPECT_EQ(kinds(), (Messages{WM_SETTEXT, WM_GETTEXT}));  // the old procedure saw what was passed on
    SetWindowLongPtrA(w, GWLP_USERDATA, 1234);
    EXPECT_EQ(GetWindowLongPtrA(w, GWLP_USERDATA), 1234);
    const LONG_PTR subclass = GetWindowLongPtrA(w, GWLP_WNDPROC);
    // Setting a procedure returns the one before it, here the subclass, and puts the recording
    // procedure back in charge.
    EXPECT_EQ(SetWindowLongPtrA(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old_proc)), subclass);
}

TEST_F(WindowTest, MovingAndSizingSendTheirMessagesOnlyForChanges) {
    const HWND w = child(0, 0, 100, 50);
    log().clear();
    // The rectangle is the current one. WM_WINDOWPOSCHANGING is still sent, as the procedure may
    // alter the request, but nothing follows when nothing changes.
    SetWindowPos(w, nullptr, 0, 0, 100, 50, SWP_NOZORDER);
    EXPECT_EQ(kinds(), (Messages{WM_WINDOWPOSCHANGING}));
    log().clear();
    SetWindowPos(w, nullptr, 7, 8, 100, 50, SWP_NOZORDER);
    EXPECT_EQ(kinds(), (Messages{WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE}));
    log().clear();
    // SWP_NOMOVE makes the zero coordinates ignored: the window stays at (7, 8), and no WM_MOVE is
    // sent.
    SetWindowPos(w, nullptr, 0, 0, 60, 70, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(kinds(), (Messages{WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_SIZE}));
    EXPECT_EQ(pos_of(of(WM_WINDOWPOSCHANGED)[0]).x, 7);  // the final values, also the unchanged ones
    EXPECT_EQ(of(WM_SIZE)[0].lparam, MAKELPARAM(60, 70));
    RECT client;
    GetClientRect(w, &client);
    EXPECT_EQ(client.right, 60);
    EXPECT_EQ(client.bottom, 70);
    EXPECT_EQ(kvplatform::widget_for_window(w)->geometry(), QRect(7, 8, 60, 70));
    log().clear();
    // ShowWindow returns whether the window was visible before, not whether the call succeeded, so
    // hiding a visible window gives TRUE.
    EXPECT_TRUE(ShowWindow(w, SW_HIDE));
    EXPECT_EQ(kinds(), (Messages{WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED}));
    EXPECT_FALSE(IsWindowVisible(w));
    EXPECT_FALSE(kvplatform::widget_for_window(w)->isVisible());
}

TEST_F(WindowTest, InvalidRegionsArePaintedWithEraseAndShownOnTheWidget) {
    static std::vector<RECT> painted;
    static std::vector<BOOL> erased;
    painted.clear();
    erased.clear();
    WNDCLASSA wc{0,
                 [](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
                     if (m != WM_PAINT) return DefWindowProcA(h, m, wp, lp);
                     PAINTSTRUCT ps;
                     // BeginPaint erases the background with the class brush and validates the
                     // update region. Without it and EndPaint the region would stay pending.
                     HDC dc = BeginPaint(h, &ps);
                     painted.push_back(ps.rcPaint);
                     erased.push_back(ps.fErase);
                     // Right and bottom are exclusive: the square covers pixels 2 to 5 in both
                     // directions, so (3, 3) is black and (0, 0) keeps the grey of the brush.
                     RECT r{2, 2, 6, 6};
                     FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
                     EndPaint(h, &ps);
                     return 0;
                 },
                 0, 0, nullptr, nullptr, nullptr, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)), nullptr, "kv_painting"};
    ASSERT_NE(RegisterClassA(&wc), 0);
    const HWND w = CreateWindowExA(0, "kv_painting", "", WS_CHILD | WS_VISIBLE, 0, 0, 20, 10, host(), nullptr, nullptr, nullptr);
    // UpdateWindow sends WM_PAINT directly instead of posting it, so the results can be checked at
    // once without an event loop.
    ASSERT_TRUE(UpdateWindow(w));
    ASSERT_EQ(painted.size(), 1u);
    EXPECT_EQ(painted[0].right, 20);
    EXPECT_FALSE(erased[0]);  // the class brush erased it
    RECT box;
    EXPECT_FALSE(GetUpdateRect(w, &box, FALSE));
    RECT part{1, 1, 4, 3};
    InvalidateRect(w, &part, FALSE);
    UpdateWindow(w);
    ASSERT_EQ(painted.size(), 2u);
    EXPECT_EQ(painted[1].left, 1);
    EXPECT_EQ(painted[1].bottom, 3);
    // The widget shows the backing store: grey, with the black square the procedure drew.
    const QImage shown = kvplatform::widget_for_window(w)->grab().toImage();
    EXPECT_EQ(shown.pixel(0, 0), qRgb(128, 128, 128));
    EXPECT_EQ(shown.pixel(3, 3), qRgb(0, 0, 0));
    EXPECT_EQ(painted.size(), 2u);  // nothing left to paint
}

TEST_F(WindowTest, ScrollingMovesPixelsAndReportsTheExposedRegion) {
    const HWND w = child(0, 0, 64, 32);
    // Paints first, so that the creation's own invalid area does not mix with what the scroll
    // exposes.
    UpdateWindow(w);
    HDC dc = GetDC(w);
    // Each column gets its own red value, so a pixel read after the scroll tells which column it
    // came from.
    for (int x = 0; x < 64; ++x) SetPixel(dc, x, 5, RGB(x, 0, 0));
    HRGN update = CreateRectRgn(0, 0, 0, 0);
    RECT exposed;
    // Content moves 16 left and 4 down: row 5 lands on row 9, column 16 on column 0 and column 63
    // on column 47. This exposes columns 48 to 63 and rows 0 to 3, an L shape, hence
    // COMPLEXREGION.
    EXPECT_EQ(ScrollWindowEx(w, -16, 4, nullptr, nullptr, update, &exposed, SW_INVALIDATE), COMPLEXREGION);
    EXPECT_EQ(GetPixel(dc, 0, 9), RGB(16, 0, 0));
    EXPECT_EQ(GetPixel(dc, 47, 9), RGB(63, 0, 0));
    const RECT inside_strip{48, 10, 64, 12}, inside_top{0, 0, 8, 4}, kept{0, 8, 40, 20};
    EXPECT_TRUE(RectInRegion(update, &inside_strip));
    EXPECT_TRUE(RectInRegion(update, &inside_top));
    EXPECT_FALSE(RectInRegion(update, &kept));
    // The rectangle bounds the whole L, so it spans the full width although most of the window was
    // kept.
    EXPECT_EQ(exposed.left, 0);
    EXPECT_EQ(exposed.right, 64);
    RECT pending;
    EXPECT_TRUE(GetUpdateRect(w, &pending, FALSE));
    EXPECT_EQ(ScrollWindowEx(w, 0, 0, nullptr, nullptr, update, nullptr, 0), NULLREGION);
    ReleaseDC(w, dc);
    DeleteObject(update);
}

TEST_F(WindowTest, FocusCaptureAndEnableSendTheirMessages) {
    const HWND a = child(0, 0, 20, 20);
    const HWND b = child(30, 0, 20, 20);
    log().clear();
    SetFocus(a);
    EXPECT_EQ(GetFocus(), a);
    SetFocus(b);
    ASSERT_EQ(of(WM_KILLFOCUS).size(), 1u);
    EXPECT_EQ(of(WM_KILLFOCUS)[0].window, a);
    // WM_KILLFOCUS names the window gaining focus and WM_SETFOCUS the one losing it. The latter is
    // read with back(), since focusing the first window logged one as well.
    EXPECT_EQ(of(WM_KILLFOCUS)[0].wparam, reinterpret_cast<WPARAM>(b));
    EXPECT_EQ(of(WM_SETFOCUS).back().wparam, reinterpret_cast<WPARAM>(a));
    EXPECT_EQ(GetFocus(), b);

    EXPECT_EQ(SetCapture(a), nullptr);
    EXPECT_EQ(SetCapture(b), a);
    EXPECT_EQ(of(WM_CAPTURECHANGED).back().window, a);
    ReleaseCapture();
    EXPECT_EQ(GetCapture(), nullptr);

    // EnableWindow returns whether the window was disabled before the call: FALSE here, then TRUE
    // when it is enabled again.
    EXPECT_FALSE(EnableWindow(a, FALSE));
    EXPECT_FALSE(IsWindowEnabled(a));
    EXPECT_FALSE(kvplatform::widget_for_window(a)->isEnabled());
    EXPECT_TRUE(EnableWindow(a, TRUE));
    EXPECT_EQ(of(WM_ENABLE).size(), 2u);
    DestroyWindow(b);
    EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(WindowTest, ATopLevelWindowClosesThroughItsProcedure) {
    const HWND w = CreateWindowExA(0, class_name(), "top", WS_OVERLAPPEDWINDOW, 10, 10, 50, 50, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(IsWindow(w));
    EXPECT_EQ(GetParent(w), nullptr);
    QWidget* widget = kvplatform::widget_for_window(w);
    EXPECT_TRUE(widget->isWindow());
    EXPECT_EQ(widget->windowTitle(), "top");
    // Resized from the Qt side (as a person drags the frame), it hears the new size.
    ShowWindow(w, SW_SHOW);
    log().clear();
    widget->resize(70, 60);
    QCoreApplication::processEvents();
    // Stops the test if no size message came, because back() on an empty vector is undefined.
    ASSERT_FALSE(of(WM_SIZE).empty());
    EXPECT_EQ(of(WM_SIZE).back().lparam, MAKELPARAM(70, 60));
    RECT client;
    GetClientRect(w, &client);
    EXPECT_EQ(client.right, 70);
    // A window without WS_CHILD given a parent is a top-level window that its owner takes along.
    const HWND owned = CreateWindowExA(WS_EX_TOOLWINDOW, class_name(), "", WS_VISIBLE, 300, 200, 40, 30, w, nullptr, nullptr, nullptr);
    ASSERT_TRUE(IsWindow(owned));
    QWidget* popup = kvplatform::widget_for_window(owned);
    EXPECT_TRUE(popup->isWindow());
    EXPECT_EQ(popup->windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_EQ(popup->geometry().topLeft(), QPoint(300, 200));
    // Closing from the Qt side reaches the procedure as a close request, and the default handling
    // destroys the window together with the one it owns.
    widget->close();
    EXPECT_FALSE(IsWindow(w));  // DefWindowProcA destroyed it
    EXPECT_FALSE(IsWindow(owned));
    // Runs deletions that were posted for later, as no event loop does so here. It has to follow
    // the last use of both widgets.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(WindowTest, MessagesToAForeignWidgetBecomeQtEvents) {
    auto* first = new QWidget(host_);
    auto* second = new QWidget(host_);
    first->setFocusPolicy(Qt::StrongFocus);
    second->setFocusPolicy(Qt::StrongFocus);
    first->show();
    second->show();
    // Qt gives keyboard focus only within the active window, so hasFocus() would stay false
    // without this.
    QApplication::setActiveWindow(host_);
    first->setFocus();
    ASSERT_TRUE(first->hasFocus());
    // A Tab sent to the widget's window moves Qt's focus chain on.
    SendMessageA(kvplatform::window_for_widget(first), WM_KEYDOWN, VK_TAB, 0);
    EXPECT_TRUE(second->hasFocus());
    const HWND h = kvplatform::window_for_widget(host_);
    SendMessageA(h, WM_SETREDRAW, FALSE, 0);
    EXPECT_FALSE(host_->updatesEnabled());
    SendMessageA(h, WM_SETREDRAW, TRUE, 0);
    EXPECT_TRUE(host_->updatesEnabled());
    EXPECT_FALSE(EnableWindow(h, FALSE));
    EXPECT_FALSE(host_->isEnabled());
    EXPECT_TRUE(EnableWindow(h, TRUE));
    // The same widget keeps its handle; a deleted one takes it along.
    EXPECT_EQ(kvplatform::window_for_widget(host_), h);
    // The handle is fetched while the widget lives, so that it can be tested after the deletion.
    const HWND gone = kvplatform::window_for_widget(second);
    delete second;
    EXPECT_FALSE(IsWindow(gone));
    EXPECT_EQ(kvplatform::widget_for_window(gone), nullptr);
}
