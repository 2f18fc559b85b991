#pragma once
// The level of the main window that owns what stands around the canvas: its dock panels (every
// dock in creation order, which the window's settings and the Tab toggle walk) and the key hooks
// that the window and its docks share. The named panels and toolbars come with the menus.
#include <QDockWidget>
#include <QSize>
#include <QString>

#include "app/clayoutwindow.h"
#include "paint/base/ptrvector.h"

class QAction;
class QKeyEvent;
class QSettings;
class OrvoBase;

namespace paint {
class CPicture;
}

// A dock panel. Its content is made the first time its visibility changes; its fold values
// (a floating dock folds to a strip at the top of the screen) are kept per window in the
// window settings file.
class NDockWidget : public QDockWidget {
public:
    NDockWidget(OrvoBase* owner, const QString& name, const QString& title);

    // Makes the content; the panel factory comes with the panels, so the dock stays empty.
    virtual void make_content();
    // The four fold values under name "[" n "]" ".fold_width", ".fold_height", ".fold",
    // ".auto_fold".
    void load_fold_state(QSettings& settings, int window_index);
    void save_fold_state(QSettings& settings, int window_index) const;
    void visibility_changed(bool visible);
    void show_hide();

    QString title;
    QString name;
    QWidget* content = nullptr;
    QAction* show_action = nullptr;
    OrvoBase* owner = nullptr;
    bool visible_before_hide = false;
    QSize size_before_hide{-1, -1};
    bool folded = false;
    bool auto_fold = true;
    int fold_width = 0;
    int fold_height = 0;
    // 0: the dock takes no keyboard focus and passes its keys to the window.
    int focus_mode = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
};

class OrvoBase : public CLayoutWindow {
public:
    explicit OrvoBase(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    // The application's current picture, or null.
    virtual paint::CPicture* current_picture();
    // Key presses and releases of the window and its docks; nothing here.
    virtual void on_key_down(QKeyEvent* event);
    virtual void on_key_up(QKeyEvent* event);

    // Every dock in creation order; the window owns them.
    ptrvector<NDockWidget> docks;
};
