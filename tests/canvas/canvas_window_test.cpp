// The canvas window and its view holder: a kind-0 holder's window hosted in a TWinHost inside a
// plain widget, taking the mouse, the wheel and the tablet's messages, keeping the picture in
// place around a resize, the key-held size slider, the symmetry the view gives the engine, the
// Qt kind, the single-layer view and the holder's teardown.
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QWheelEvent>
#include <cmath>

#include "canvas/canvas_fixture.h"
#include "core/vcvcl/kvslider.h"
#include "paint/canvas/c_view.h"
#include "paint/canvas/layer_view.h"
#include "paint/canvas/tcui.h"
#include "paint/view/qcanvas_view.h"

namespace {

using namespace paint;

// The fixture's canvas view replaced by a view holder of kind 0, whose window is hosted at
// (30, 20) of the test's widget.
class CanvasWindowTest : public CanvasTest {
protected:
    void SetUp() override
    {
        CanvasTest::SetUp();
        close_view();
        host_->resize(1100, 700);
        holder = std::make_unique<c_view>(pic.get(), 0);
        cv = holder->canvas_view;
        hosted = std::make_unique<TWinHost>(holder->window, host_.get());
        hosted->move(30, 20);
        hosted->resize(kSide, kSide);
        hosted->show();
        cv->set_view(kSide / 2.0, kSide / 2.0, 1, 0, false);
        set_current_canvas_view(cv);
    }
    void TearDown() override
    {
        set_current_canvas_view(nullptr);
        holder.reset();
        hosted.reset();
        params::rot_symmetry = 1;
        params::mirror_on = false;
        CanvasTest::TearDown();
    }

    HWND window() const { return holder->window->window; }
    QWidget* window_widget() const { return kvplatform::widget_for_window(window()); }
    void click(int x, int y, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mousePress(window_widget(), button, Qt::NoModifier, QPoint(x, y));
        QTest::mouseRelease(window_widget(), button, Qt::NoModifier, QPoint(x, y));
    }
    // A press, moves a pixel apart to the right and the release: one short stroke.
    void dab(int x, int y)
    {
        QTest::mousePress(window_widget(), Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
        for (int i = 1; i <= 3; ++i) {
            const QPoint next(x + i, y);
            QMouseEvent event(QEvent::MouseMove, next, window_widget()->mapToGlobal(next), Qt::NoButton,
                              Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(window_widget(), &event);
        }
        QTest::mouseRelease(window_widget(), Qt::LeftButton, Qt::NoModifier, QPoint(x + 3, y));
    }
    // Where the picture origin is on the screen.
    QPoint origin_on_screen() const
    {
        double s[2];
        cv->picture_to_screen(0, 0, s);
        POINT p{static_cast<LONG>(s[0]), static_cast<LONG>(s[1])};
        ClientToScreen(window(), &p);
        return {p.x, p.y};
    }

    std::unique_ptr<c_view> holder;
    CanvasView* cv = nullptr;
    std::unique_ptr<TWinHost> hosted;
};

TEST_F(CanvasWindowTest, ADragPaintsAlongItsClientPath)
{
    (*brushes)->set_param((*brushes)->current_brush(), 34, 0);
    select_tool(TOOL_BRUSH, 1);
    EXPECT_EQ(cv->width, kSide);  // the window sized the view
    const QPoint a(100, 200), b(308, 264);  // every eighth a whole pixel: the points lie on one line
    std::vector<QPoint> path{a};
    for (int i = 1; i <= 8; ++i) path.push_back(a + (b - a) * i / 8);
    QTest::mousePress(window_widget(), Qt::LeftButton, Qt::NoModifier, a);
    for (size_t i = 1; i < path.size(); ++i) {
        QMouseEvent event(QEvent::MouseMove, path[i], window_widget()->mapToGlobal(path[i]), Qt::NoButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window_widget(), &event);
    }
    QTest::mouseRelease(window_widget(), Qt::LeftButton, Qt::NoModifier, b);
    EXPECT_GT(alpha_at(200, 230), 0);
    // Every painted pixel lies (some part of it) within the brush radius + 1 of the path the
    // window was given.
    const auto distance = [&](double x, double y) {
        double best = 1e9;
        for (size_t i = 1; i < path.size(); ++i) {
            const double dx = path[i].x() - path[i - 1].x(), dy = path[i].y() - path[i - 1].y();
            const double t = std::max(0.0, std::min(1.0, ((x - path[i - 1].x()) * dx + (y - path[i - 1].y()) * dy) /
                                                             (dx * dx + dy * dy)));
            best = std::min(best, std::hypot(x - (path[i - 1].x() + t * dx), y - (path[i - 1].y() + t * dy)));
        }
        return best;
    };
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            if (alpha_at(x, y) != 0) {
                ASSERT_LE(distance(x + 0.5, y + 0.5) - std::sqrt(0.5), 5 + 1) << x << "," << y;
            }
}

TEST_F(CanvasWindowTest, TabletMessagesCursorFocusAndModalDialogs)
{
    EXPECT_EQ(SendMessageA(window(), 0x7FF5, 0, MAKELPARAM(1, 0)), 1);
    EXPECT_TRUE(cv->pen_in_range);
    EXPECT_EQ(SendMessageA(window(), 0x7FF5, 0, MAKELPARAM(0, 1)), 1);
    EXPECT_FALSE(cv->pen_in_range);
    EXPECT_EQ(SendMessageA(window(), 0x7FF0, 1, 2), 1);
    EXPECT_EQ(SendMessageA(window(), 0x7FF8, 1, 2), 0);
    EXPECT_EQ(SendMessageA(window(), WM_ERASEBKGND, 0, 0), 1);
    EXPECT_EQ(SendMessageA(window(), WM_GETDLGCODE, 0, 0), 3);

    // WM_SETCURSOR: the current tool's cursor, whatever the stored id.
    select_tool(TOOL_BRUSH, 1);
    const HCURSOR cross = LoadCursorA(nullptr, IDC_CROSS);
    set_app_cursor(tool_cursor_id(TOOL_BRUSH), cross);
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    holder->set_cursor(7);
    EXPECT_EQ(holder->window->cursor_id, 7);
    SendMessageA(window(), WM_SETCURSOR, reinterpret_cast<WPARAM>(window()), HTCLIENT);
    EXPECT_EQ(GetCursor(), cross);
    set_app_cursor(tool_cursor_id(TOOL_BRUSH), nullptr);

    // A click leaves the Qt focus where it was; WM_SETFOCUS to the host moves it into the window.
    QLineEdit edit(host_.get());
    edit.move(0, 600);
    edit.show();
    host_->activateWindow();
    edit.setFocus();
    QApplication::processEvents();
    QWidget* focused = QApplication::focusWidget();
    select_tool(TOOL_HAND, 1);
    click(50, 50);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), focused);
    SetFocus(nullptr);
    SendMessageA(kvplatform::window_for_widget(hosted.get()), WM_SETFOCUS, 0, 0);
    EXPECT_EQ(GetFocus(), window());

    QDialog dialog(host_.get());
    dialog.setModal(true);
    dialog.show();
    QApplication::processEvents();
    EXPECT_FALSE(IsWindowEnabled(window()));
    dialog.close();
    QApplication::processEvents();
    EXPECT_TRUE(IsWindowEnabled(window()));
}

// The wheel over the window: the view's wheel gets client coordinates and the signed delta.
class wheel_view : public CanvasView {
public:
    using CanvasView::CanvasView;
    void wheel(int x, int y, int delta) override
    {
        seen[0] = x, seen[1] = y, seen[2] = delta;
        CanvasView::wheel(x, y, delta);
    }
    int seen[3] = {0, 0, 0};
};

TEST_F(CanvasWindowTest, TheWheelReachesTheViewInClientCoordinates)
{
    TCUI window;
    wheel_view view(window.host(), window.canvas, pic.get());
    window.view = &view;
    TWinHost widget(&window, host_.get());
    widget.move(40, 70);
    widget.resize(300, 200);
    widget.show();
    QWidget* target = kvplatform::widget_for_window(window.window);
    const QPoint at(25, 35);
    QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
    EXPECT_EQ(view.seen[0], 25);
    EXPECT_EQ(view.seen[1], 35);
    EXPECT_EQ(view.seen[2], -120);
    EXPECT_LT(view.zoom, 1);
    window.view = nullptr;
}

TEST_F(CanvasWindowTest, HoldAndReleaseKeepThePictureOriginOnItsScreenPixel)
{
    hosted->resize(800, 600);
    cv->set_view(300, 200, 1.5, 0.3, false);
    const QPoint before = origin_on_screen();
    holder->window->hold_screen_position(hosted.get(), false);
    hosted->resize(1000, 600);
    holder->window->release_screen_position();
    EXPECT_EQ(cv->width, 1000);
    EXPECT_LE(std::abs(origin_on_screen().x() - before.x()), 1);
    EXPECT_LE(std::abs(origin_on_screen().y() - before.y()), 1);
    EXPECT_EQ(holder->window->hold_state, 2);  // the next resize restores again

    // A hold whose mapping failed puts the centre on the picture origin.
    holder->window->hold_screen_position(hosted.get(), false);
    holder->window->hold_valid = 0;
    hosted->resize(900, 600);
    EXPECT_EQ(cv->centre_x, 0);
    EXPECT_EQ(cv->centre_y, 0);

    // Redraw off: nothing reaches the window until the resize, which switches the widget's
    // drawing back on.
    HDC dc = GetDC(window());
    HBRUSH green = CreateSolidBrush(RGB(0, 200, 0));
    const RECT all{0, 0, 900, 600};
    FillRect(dc, &all, green);
    DeleteObject(green);
    SendMessageA(kvplatform::window_for_widget(hosted.get()), WM_SETREDRAW, 0, 0);
    EXPECT_FALSE(hosted->updatesEnabled());
    holder->window->hold_screen_position(hosted.get(), true);
    EXPECT_EQ(cv->suspended, 1);
    cv->redraw_all();
    EXPECT_EQ(GetPixel(dc, 400, 300), RGB(0, 200, 0));
    holder->window->release_screen_position();
    hosted->resize(1000, 600);
    EXPECT_EQ(cv->suspended, 0);
    EXPECT_TRUE(hosted->updatesEnabled());
    EXPECT_NE(GetPixel(dc, 400, 300), RGB(0, 200, 0));
    ReleaseDC(window(), dc);
}

// A window whose client origin is the screen's maps the held point by (0, 0): still a valid hold.
TEST_F(CanvasWindowTest, AHoldAtTheScreensOriginIsValid)
{
    hosted->move(0, 0);
    POINT origin{0, 0};
    ClientToScreen(window(), &origin);
    host_->move(host_->pos() - QPoint(origin.x, origin.y));
    origin = POINT{0, 0};
    ClientToScreen(window(), &origin);
    ASSERT_EQ(origin.x, 0);
    ASSERT_EQ(origin.y, 0);
    cv->set_view(300, 200, 1.5, 0, false);
    const QPoint before = origin_on_screen();
    holder->window->hold_screen_position(hosted.get(), false);
    EXPECT_NE(holder->window->hold_valid, 0);
    hosted->resize(700, kSide);
    EXPECT_EQ(origin_on_screen(), before);
}

TEST_F(CanvasWindowTest, SymmetryTurnsAboutTheViewsCentreAndMirrorsAcrossItsAxis)
{
    (*brushes)->set_param((*brushes)->current_brush(), 34, 0);
    (*brushes)->current_brush()->set_size(4, false);
    select_tool(TOOL_BRUSH, 1);
    params::rot_symmetry = 4;
    cv->rot_symmetry_centre_x = 100;
    cv->rot_symmetry_centre_y = 60;
    dab(150, 60);
    for (const QPoint p : {QPoint(150, 60), QPoint(100, 110), QPoint(50, 60), QPoint(100, 10)})
        EXPECT_GT(alpha_at(p.x(), p.y()), 0) << p.x() << "," << p.y();
    EXPECT_EQ(alpha_at(150, 110), 0);
    params::rot_symmetry = 1;
    params::mirror_on = true;
    cv->mirror_mode.axis_anchor[0] = 200;
    cv->mirror_mode.axis_anchor[1] = 100;
    cv->mirror_mode.axis_angle = M_PI / 2;
    dab(205, 107);
    EXPECT_GT(alpha_at(205, 93), 0);
    EXPECT_EQ(alpha_at(195, 107), 0);
}

TEST_F(CanvasWindowTest, ASizeKeyShowsTheSliderInTheWindowUntilTheNextRelease)
{
    select_tool(TOOL_BRUSH, 3);  // the polyline tool takes the key itself
    (*brushes)->current_brush()->set_size(25, false);
    set_key_binding_command('Z', false, false, false, 0x8C01);
    TKVSlider2* slider = cv->size_slider_control.slider;
    EXPECT_EQ(slider->caption, kvplatform::utf8_to_cp932("サイズ"));
    EXPECT_EQ(slider->value, 10);  // the size when the view was made
    cv->send_key_down('Z', 0);
    ASSERT_NE(slider->window, nullptr);
    EXPECT_EQ(slider->parent, holder->window);
    EXPECT_EQ(GetParent(slider->window), window());
    RECT r{};
    GetClientRect(slider->window, &r);
    EXPECT_EQ(slider->x, 0);
    EXPECT_EQ(slider->y, 0);
    EXPECT_EQ(r.right, 100);
    EXPECT_EQ(r.bottom, 20);
    EXPECT_EQ(cv->brush_cursor_hidden, 1);
    cv->send_key_up('Z', 0);
    EXPECT_EQ(slider->parent, nullptr);
    EXPECT_EQ(slider->window, nullptr);
    EXPECT_EQ(cv->brush_cursor_hidden, 0);
    set_key_binding_command('Z', false, false, false, 0x8000);
}

TEST_F(CanvasWindowTest, TheQtKindAnswersNoRotationAndLeavesItsWidgetToItsTab)
{
    EXPECT_EQ(c_view_canvas_view(holder.get()), cv);
    cv->set_view(10, 10, 1, 0.25, false);
    cv->set_mirror_x(true);
    EXPECT_DOUBLE_EQ(c_view_rotation(holder.get()), 0.25);
    EXPECT_TRUE(c_view_is_mirrored(holder.get()));
    EXPECT_EQ(c_view_picture(nullptr), nullptr);
    EXPECT_EQ(c_view_rotation(nullptr), 0);
    auto qt = std::make_unique<c_view>(pic.get(), 1);
    ASSERT_NE(qt->qt_view, nullptr);
    EXPECT_EQ(qt->canvas_view, nullptr);
    EXPECT_EQ(c_view_rotation(qt.get()), 0);
    EXPECT_FALSE(c_view_is_mirrored(qt.get()));
    EXPECT_EQ(c_view_picture(qt.get()), pic.get());
    EXPECT_EQ(qt->view_number, holder->view_number + 1);
    QWidget tab;
    qt->qt_view->setParent(&tab);
    QPointer<QWidget> widget(qt->qt_view);
    int budget = 10;
    bool done = true;
    qt->timed_update(&budget, &done);
    qt.reset();
    EXPECT_FALSE(widget.isNull());
    const c_view other(pic.get(), 5);
    EXPECT_EQ(other.window, nullptr);
    EXPECT_EQ(other.qt_view, nullptr);
}

TEST_F(CanvasWindowTest, ALayerViewFollowsAtTheZoomOfItsArea)
{
    c_layer_view layer_view(nullptr, pic.get());
    EXPECT_EQ(layer_view.layer_mode, 1);
    layer_view.resize_buffers(400, 300);
    PicView followed(nullptr, pic.get());
    followed.resize_buffers(800, 600);
    followed.set_view(120, 80, 1, 0.5, false);
    layer_view.followed_view = &followed;
    int budget = 50;
    bool done = true;
    layer_view.timed_update(&budget, &done);
    EXPECT_DOUBLE_EQ(layer_view.zoom, 0.5);
    EXPECT_EQ(layer_view.centre_x, 120);
    EXPECT_DOUBLE_EQ(layer_view.angle, 0.5);
    EXPECT_EQ(layer_view.shown_layer, layer);
    params::navigator_option_30581 = true;
    layer_view.timed_update(&budget, &done);
    EXPECT_EQ(layer_view.mirror_x, 1);
    params::navigator_option_30581 = false;
}

// A tablet that sends the window a mouse move when it is deleted, after its view.
class farewell_tablet : public c_tablet {
public:
    explicit farewell_tablet(HWND w) : c_tablet(w), w_(w) {}
    ~farewell_tablet() override { SendMessageA(w_, WM_MOUSEMOVE, 0, MAKELPARAM(10, 10)); }
    void init_device() override {}
    void poll(int, int) override {}

private:
    HWND w_;
};

TEST_F(CanvasWindowTest, TeardownAndAClosedLinkedViewReachNoDeletedView)
{
    auto second = std::make_unique<c_view>(pic.get(), 0);
    TWinHost second_widget(second->window, host_.get());
    second_widget.resize(200, 200);
    second_widget.show();
    cv->linked_view = second->canvas_view;
    int budget = 20;
    bool done = true;
    cv->set_view(100, 90, 2, 0, false);
    holder->timed_update(&budget, &done);
    EXPECT_EQ(second->canvas_view->centre_x, 100);
    EXPECT_EQ(second->canvas_view->mirror_x, 1);
    second.reset();
    EXPECT_EQ(cv->linked_view, nullptr);
    for (int i = 0; i < 3; ++i) {
        budget = 20;
        holder->timed_update(&budget, &done);
    }
    // A message reaching the window while its holder is taken down.
    cv->tablet = new farewell_tablet(window());
    holder.reset();
    cv = nullptr;
}

}  // namespace
