#pragma once
// Area app/window: the main windows (menus, docks, toolbars, document tabs), the window manager
// that owns them, the panel makers that fill the docks and the configuration menu's forms. It may
// use every area below it.
//
// Holds TKovralForm.
// The main window. Each one the window manager makes is a TKovralForm with a window index (0 for
// the first). Its central widget is the page host with the document tabs; it runs the idle timer
// (16 ms first, then 100 ms, 16 ms while a game controller or the 3D mouse moves a view) and the
// 400 ms timer of the timed user-interface objects, forwards keys and the wheel to the current
// canvas view, follows the focus, accepts dropped files, asks before unsaved work is closed, and
// keeps its size, place and dock arrangement in "qkv2b.ini". The first main window binds the
// optional input-device libraries.
#include <QByteArray>
#include <QSettings>
#include <QString>

#include "app/base/idle_handler.h"
#include "app/window/menus.h"

class QTimer;
class TKVPages;
class TKVTab;

namespace paint {
class Pic;
class c_view;

// True once the first main window has bound the input-device libraries (tests start over).
bool& device_libraries_bound();
}  // namespace paint

// The window settings file: folder + "/" + name + ".ini" in Qt's ini format; an empty folder
// means the application folder.
class NSettings : public QSettings {
public:
    NSettings(const QString& name, const QString& folder);
};

class TKovralForm;

// The window's idle handler (it only marks the window in the application's list).
class c_form_idle_handler : public paint::c_idle_handler {
public:
    explicit c_form_idle_handler(TKovralForm* form) : form(form) {}
    TKovralForm* form;
};

class TKovralForm : public OrvoPaint {
public:
    explicit TKovralForm(int window_index);
    ~TKovralForm() override;

    void save_settings();
    void restore_settings();
    // The Tab toggle's halves: every dock hidden and the arrangement kept, and put back.
    void hide_docks();
    void show_docks();
    TKVTab* find_page_by_picture(const paint::Pic* pic) const;
    TKVTab* find_page_by_view(const paint::c_view* view) const;

    // The idle tick and the 400 ms tick.
    void timeout();
    void timeout2();
    // A retired window ticks no more.
    void stop_timers();
    // True while a handler of the window runs: deleting it then would pull it from under itself.
    bool handler_running() const { return handlers_running_ > 0; }

    void on_key_down(QKeyEvent* event) override;
    void on_key_up(QKeyEvent* event) override;

    QByteArray saved_dock_state;
    bool docks_hidden = false;
    QTimer* idle_timer = nullptr;
    QTimer* ui_timer = nullptr;
    bool is_open = true;
    TKVPages* pages = nullptr;
    c_form_idle_handler form_idle_handler{this};

protected:
    bool event(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // True when a key pressed with the focus there comes to this window's key dispatch: on the
    // window itself or inside a dock of it that passes its keys on.
    bool keys_reach_dispatch(const QWidget* focus) const;
    // Runs f with the current canvas window holding the picture's place on the screen.
    template <class F>
    void holding_canvas_position(bool redraw_off, F f);
    // True when the docked layout changes: a dock to bring back (hidden) or to hide (shown).
    bool touches_docked_layout() const;
    // The page host stops drawing while the docks move.
    void redraw_off_until_laid_out();

    bool shown_once_ = false;
    bool state_restored_ = false;
    int handlers_running_ = 0;
};

// Registers the window's idle handler with priority 3.
void register_form_idle_handler(TKovralForm* form);
// The current view of the window's page host; null for a null window.
paint::c_view* main_form_current_view(TKovralForm* form);
// The operating-system cursor of the application's cursor for the id.
void set_cursor_by_id(TKovralForm* form, int cursor_id);
