/*
 * Two hand-drawn buttons that act on different ends of a press. QKVButton follows the mouse and
 * calls on_click on the release, while QPopupButton opens its menu on the press and runs a command
 * when an entry is triggered. An entry carries its command number as the action's data, which both
 * the enabling and the running read back.
 */
#include "app/panels/drawn_buttons.h"

#include <QAction>
#include <QMenu>
#include <QPainter>

#include "app/commands/command_dispatcher.h"

QKVButton::QKVButton() : CWidget(nullptr) {}

void QKVButton::on_left_down(int, int)
{
    pressed_inside = true;
    repaint();
}

void QKVButton::on_left_drag(int x, int y)
{
    const bool now = inside(x, y);
    if (now == pressed_inside)
        return;
    pressed_inside = now;
    repaint();
}

void QKVButton::on_left_up(int x, int y)
{
    // Cleared before on_click, so the handler already sees a released button.
    pressed_inside = false;
    repaint();
    if (inside(x, y))
        on_click();
}

void QKVButton::on_click() {}

QPopupButton::QPopupButton() : CWidget(nullptr), menu(new QMenu)
{
    resize(20, 20);
}

QPopupButton::~QPopupButton()
{
    // Drops the pointers only; the menu has no parent and needs its own delete.
    actions.resize(0);
    delete menu;
}

void QPopupButton::add_command(const QString& text, int id)
{
    // The button's child, so that the entries go with it.
    auto* action = new QAction(text, this);
    action->setData(id);
    actions.push_back(action);
    menu->addAction(action);
    QObject::connect(action, &QAction::triggered, this, [this](bool checked) { exec_cmd(checked); });
}

void QPopupButton::on_left_down(int x, int y)
{
    for (int i = 0; i < actions.size(); ++i)
        actions[i]->setEnabled(paint::is_command_enabled(actions[i]->data().toInt()));
    menu->popup(mapToGlobal(QPoint(x, y)));
}

void QPopupButton::exec_cmd(bool)
{
    // sender() is the triggered action because the connection has this button as its context.
    if (auto* action = qobject_cast<QAction*>(sender()))
        paint::run_command(action->data().toInt());
}

void QPopupButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawRoundedRect(QRectF(0, 0, width() - 1, height() - 1), 2.0, 2.0, Qt::AbsoluteSize);
    const QPointF triangle[3] = {QPointF(5, 3), QPointF(5, height() - 4), QPointF(width() - 4, height() / 2.0)};
    painter.drawPolygon(triangle, 3);
}
