#pragma once
// A move with the left button held, with the keys given (QTest's moves carry no buttons on
// widgets).
#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

inline void drag_to(QWidget* widget, QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, modifiers);
    QApplication::sendEvent(widget, &move);
}
