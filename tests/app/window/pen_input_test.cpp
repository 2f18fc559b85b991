// A pen on a canvas window of the running program: Qt's tablet events (with the mouse events
// Qt makes from them) become Wintab packets that the canvas view's tablet reads; the brush
// follows the pressure, and the eraser end of the pen erases.
#include <QWidget>
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTabletEvent>
#include <QWidget>
#include <cmath>
#include <map>
#include <utility>

#include "app/app_fixture.h"
#include "paint/brush/brush.h"
#include "paint/brush/brush_mgr.h"
#include "paint/canvas/canvas_view.h"
#include "paint/canvas/tcui.h"
#include "paint/layer/layer.h"
#include "paint/picture/pic.h"
#include "paint/seams/paint_kinds.h"
#include "paint/settings/config_params.h"
#include "paint/tools/tool_data.h"
#include "paint/tools/wintab_tablet.h"
#include "platform/win32_qt.h"

using namespace paint;

namespace {

class PenInputTest : public testing::Test {
protected:
    PenInputTest()
    {
        fixture.start();
        pic = fixture.app->new_picture(400, 200, 72, "pen");
        view = fixture.app->current_view()->canvas_view;
        widget = kvplatform::widget_for_window(fixture.app->current_view()->window->window);
        widget->window()->show();
        view->set_view(200, 100, 1, 0, true);
        params::tablet_option_30005 = true;
        params::tablet_option_30010 = false;
        c_brush* brush = get_brush_mgr()->current_brush();
        get_brush_mgr()->set_param(brush, 16, 1);  // nothing held back
        get_brush_mgr()->set_param(brush, 34, 0);
        brush->set_size(24, false);
        fixture.app->set_tool(TOOL_BRUSH);
    }
    ~PenInputTest() override
    {
        QTabletEvent leave(QEvent::TabletLeaveProximity, QPointF(), QPointF(), QTabletEvent::Stylus, QTabletEvent::Pen,
                           0, 0, 0, 0, 0, 0, Qt::NoModifier, 1, Qt::NoButton, Qt::NoButton);
        QApplication::sendEvent(qApp, &leave);
    }

    // One pen sample: the tablet event, then the mouse event Qt makes of it when it is not
    // accepted.
    void pen(QEvent::Type type, QPoint at, double pressure, QTabletEvent::PointerType end = QTabletEvent::Pen)
    {
        const Qt::MouseButtons held = type == QEvent::TabletRelease || (type == QEvent::TabletMove && !down_)
                                          ? Qt::NoButton
                                          : Qt::LeftButton;
        const Qt::MouseButton button = type == QEvent::TabletMove ? Qt::NoButton : Qt::LeftButton;
        QTabletEvent tablet(type, at, widget->mapToGlobal(at), QTabletEvent::Stylus, end, pressure, 30, 0, 0, 0, 0,
                            Qt::NoModifier, 1, button, held);
        tablet.setTimestamp(++time_);
        QApplication::sendEvent(widget, &tablet);
        ASSERT_FALSE(tablet.isAccepted());
        const QEvent::Type mouse = type == QEvent::TabletPress     ? QEvent::MouseButtonPress
                                   : type == QEvent::TabletRelease ? QEvent::MouseButtonRelease
                                                                   : QEvent::MouseMove;
        QMouseEvent synthesized(mouse, at, widget->mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(widget, &synthesized);
        down_ = held != Qt::NoButton;
    }
    // A stroke from x0 to x1 along the client row y, pressure rising from p0 to p1.
    void stroke(int x0, int x1, int y, double p0, double p1, QTabletEvent::PointerType end)
    {
        pen(QEvent::TabletMove, {x0, y}, 0, end);  // hovering first, as a pen arrives
        pen(QEvent::TabletPress, {x0, y}, p0, end);
        const int steps = 30;
        for (int i = 1; i <= steps; ++i)
            pen(QEvent::TabletMove, {x0 + (x1 - x0) * i / steps, y}, p0 + (p1 - p0) * i / steps, end);
        pen(QEvent::TabletRelease, {x1, y}, p1, end);
    }
    QPointF picture_point(QPoint client) const
    {
        double p[2];
        view->screen_to_picture(client.x(), client.y(), p);
        return {p[0], p[1]};
    }
    // Rows painted in the picture's column x, and their alpha in sum.
    int painted_height(int x) const { return column(x).first; }
    int alpha_sum(int x) const { return column(x).second; }
    std::pair<int, int> column(int x) const
    {
        pic->update_all_tiles(0);  // the working sheet written back into the layer
        std::pair<int, int> n{0, 0};
        for (int y = 0; y < pic->height; ++y) {
            uint8_t p[4];
            pic->current_layer()->pixel_at(p, x, y);
            n.first += p[3] > 0;
            n.second += p[3];
        }
        return n;
    }

    AppFixture fixture;
    Pic* pic = nullptr;
    CanvasView* view = nullptr;
    QWidget* widget = nullptr;
    ulong time_ = 5000;
    bool down_ = false;
};

}  // namespace

TEST_F(PenInputTest, PressureWidensTheStrokeAndTheEraserEndErases)
{
    const QPoint start = widget->rect().center() - QPoint(150, 0), end = widget->rect().center() + QPoint(150, 0);
    stroke(start.x(), end.x(), start.y(), 0.0, 1.0, QTabletEvent::Pen);
    EXPECT_TRUE(view->pen_in_range) << "proximity reached the canvas window";
    EXPECT_EQ(pic->undo_stacks().undo.size(), 2) << "one stroke";

    // The packets of the stroke as read (smoothing moves only the working copies).
    const c_tablet* tablet = view->get_tablet();
    ASSERT_GE(tablet->packets.size(), 30);
    const LONG max = kvplatform::wintab_device().max_pressure;
    EXPECT_EQ(tablet->packets[0]->orig_pressure, 0.1) << "every stroke starts from nothing";
    for (int i = 1; i < tablet->packets.size(); ++i) {
        const c_packet& p = *tablet->packets[i];
        EXPECT_GE(p.orig_pressure, tablet->packets[i - 1]->orig_pressure) << i;
        EXPECT_EQ(p.azimuth, 900) << "leaning right";
        EXPECT_EQ(p.altitude, 600);
        EXPECT_EQ(p.status & c_tablet::kPenButtonBit, 0);
        EXPECT_EQ(p.cursor_id, kvplatform::wintab_device().tip_id);
    }
    EXPECT_EQ(tablet->packets[tablet->packets.size() - 2]->orig_pressure, max * 4096.0 / max - 1);

    // The dab widths grow along the ramp.
    const QPointF a = picture_point(start), b = picture_point(end);
    const int quarter = static_cast<int>(a.x() + (b.x() - a.x()) / 4);
    const int half = static_cast<int>(a.x() + (b.x() - a.x()) / 2);
    const int most = static_cast<int>(a.x() + (b.x() - a.x()) * 0.9);
    EXPECT_GT(painted_height(quarter), 0);
    EXPECT_GT(painted_height(half), painted_height(quarter));
    EXPECT_GT(painted_height(most), painted_height(half));
    EXPECT_GE(painted_height(most), 16) << "near the full 24-pixel size";
    EXPECT_LE(painted_height(most), 24);

    const int three_quarters = static_cast<int>(a.x() + (b.x() - a.x()) * 0.75);
    std::map<int, int> ink;
    for (const int x : {quarter, half, three_quarters})
        ink[x] = alpha_sum(x);

    // The eraser end: hovering switches the tool, and the stroke takes the paint away.
    stroke(start.x() + 100, end.x(), start.y(), 1.0, 1.0, QTabletEvent::Eraser);
    EXPECT_EQ(get_tool_data()->effective_tool(), TOOL_ERASE);
    EXPECT_EQ(view->get_tablet()->packets[1]->status & c_tablet::kPenButtonBit, c_tablet::kPenButtonBit);
    EXPECT_EQ(view->get_tablet()->packets[1]->cursor_id, kvplatform::wintab_device().eraser_id);
    for (const int x : {half, three_quarters})
        EXPECT_LT(alpha_sum(x) * 8, ink[x]) << "the eraser took nearly all of it at " << x;
    EXPECT_EQ(alpha_sum(quarter), ink[quarter]) << "before the eraser's path";
}

