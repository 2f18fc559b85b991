/*
 * Turns Qt's mouse and resize events into virtual hooks. Each event handler calls a plain hook
 * such as on_left_down. For the left button, double click, hover and resize, the default of that
 * hook passes on to its _ex form, with flags 0 for the mouse ones. A subclass that overrides the
 * plain hook therefore cuts off the _ex one unless it calls it. The pressed flags, set by a press
 * and cleared by a release, decide whether a move counts as a left drag, a right drag or a hover.
 */
#include "core/cwidget.h"

#include <QMouseEvent>

CWidget::CWidget(QWidget* parent) : QWidget(parent)
{
    // A click leaves the keyboard focus where it is, so a subclass that handles keys has to
    // arrange focus for itself.
    setFocusPolicy(Qt::NoFocus);
}

int CWidget::preferred_height(int)
{
    return height();
}

void CWidget::on_resize(int w, int h)
{
    on_resize_ex(w, h);
}

void CWidget::on_resize_ex(int, int) {}

void CWidget::on_left_down(int x, int y)
{
    on_left_down_ex(x, y, 0);
}

void CWidget::on_left_down_ex(int, int, int) {}

void CWidget::on_left_drag(int x, int y)
{
    on_left_drag_ex(x, y, 0);
}

void CWidget::on_left_drag_ex(int, int, int) {}

void CWidget::on_left_up(int x, int y)
{
    on_left_up_ex(x, y, 0);
}

void CWidget::on_left_up_ex(int, int, int) {}

void CWidget::on_double_click(int x, int y)
{
    on_double_click_ex(x, y, 0);
}

void CWidget::on_double_click_ex(int, int, int) {}

void CWidget::on_hover(int x, int y)
{
    on_hover_ex(x, y, 0);
}

void CWidget::on_hover_ex(int, int, int) {}
void CWidget::on_right_down(int, int) {}
void CWidget::on_right_drag(int, int) {}
void CWidget::on_right_up(int, int) {}

void CWidget::set_width(int w)
{
    setGeometry(x(), y(), w, height());
}

void CWidget::mousePressEvent(QMouseEvent* event)
{
    // Stored before the hook runs, so that an override reads the Shift state of this very event.
    shift_held = event->modifiers() & Qt::ShiftModifier;
    const QPoint p = event->pos();
    if (event->button() == Qt::LeftButton) {
        left_pressed = true;
        on_left_down(p.x(), p.y());
    } else if (event->button() == Qt::RightButton) {
        right_pressed = true;
        on_right_down(p.x(), p.y());
    }
}

void CWidget::mouseReleaseEvent(QMouseEvent* event)
{
    shift_held = event->modifiers() & Qt::ShiftModifier;
    const QPoint p = event->pos();
    if (event->button() == Qt::LeftButton) {
        left_pressed = false;
        on_left_up(p.x(), p.y());
    } else if (event->button() == Qt::RightButton) {
        right_pressed = false;
        on_right_up(p.x(), p.y());
    }
}

void CWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt delivers the second press of a double click here instead of to mousePressEvent, so
    // left_pressed stays false and shift_held keeps its earlier value.
    if (event->button() == Qt::LeftButton)
        on_double_click(event->pos().x(), event->pos().y());
}

void CWidget::mouseMoveEvent(QMouseEvent* event)
{
    shift_held = event->modifiers() & Qt::ShiftModifier;
    const QPoint p = event->pos();
    // A form or menu opened from a press takes the release: the press ends when the button is
    // found up.
    if (left_pressed && !(event->buttons() & Qt::LeftButton)) {
        // Cleared before the hook, which then sees the button as up. The same move goes on below
        // as a right drag or a hover.
        left_pressed = false;
        on_left_up(p.x(), p.y());
    }
    if (right_pressed && !(event->buttons() & Qt::RightButton)) {
        right_pressed = false;
        on_right_up(p.x(), p.y());
    }
    // The left button wins while both are held. Qt sends moves without a button only when mouse
    // tracking is on, so on_hover depends on that.
    if (left_pressed)
        on_left_drag(p.x(), p.y());
    else if (right_pressed)
        on_right_drag(p.x(), p.y());
    else
        on_hover(p.x(), p.y());
}

void CWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    on_resize(event->size().width(), event->size().height());
}

CLayoutWidget::CLayoutWidget() : CWidget(nullptr) {}

void CLayoutWidget::on_layout_command(CCommandPart*) {}

void CLayoutWidget::btn_clicked()
{
    // sender() is set only while a connected signal is being delivered; a direct call passes null.
    // The cast goes sideways from QObject to the CCommandPart base of the same object.
    on_layout_command(dynamic_cast<CCommandPart*>(sender()));
}

void CLayoutWidget::action_triggerd()
{
    on_layout_command(dynamic_cast<CCommandPart*>(sender()));
}
