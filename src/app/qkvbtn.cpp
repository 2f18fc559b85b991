/*
 * A push button that tracks whether a held press is inside it and calls on_click when the release
 * falls inside.
 */
#include "app/qkvbtn.h"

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
    // Cleared before on_click, so the button is already up while the click is handled.
    pressed_inside = false;
    repaint();
    if (inside(x, y))
        on_click();
}

void QKVButton::on_click() {}
