#pragma once
// Holds QKVButton and QPopupButton.
// A program-drawn button base: it tracks whether the pressed mouse is inside it and reports a
// click when the press ends inside. It paints nothing; subclasses draw their face from the
// pressed-inside flag.
#include "core/cwidget.h"
#include "paint/base/ptrvector.h"

class QKVButton : public CWidget {
public:
    QKVButton();

    void on_left_down(int x, int y) override;
    void on_left_drag(int x, int y) override;
    void on_left_up(int x, int y) override;
    // A press released inside; nothing by default.
    virtual void on_click();

    bool pressed_inside = false;

private:
    bool inside(int x, int y) const { return x >= 0 && x < width() && y >= 0 && y < height(); }
};

class QAction;
class QMenu;

// A small button that pops up a menu of command entries at the press point, each entry enabled
// as its command is; a chosen entry runs its command.
class QPopupButton : public CWidget {
public:
    QPopupButton();
    ~QPopupButton() override;

    void add_command(const QString& text, int id);
    void on_left_down(int x, int y) override;
    // The sender action's command id to the dispatcher.
    void exec_cmd(bool checked);

    ptrvector<QAction> actions;  // the button's children
    QMenu* menu;

protected:
    void paintEvent(QPaintEvent* event) override;
};
