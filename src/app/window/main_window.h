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
//
// TKovralForm stands on OrvoPaint (menus.h: the menus and their command actions OrvoMenu) <
// OrvoBase (dock_window.h: the two toolbars NToolBar, the 32 named docks NDockWidget, the plug-in
// docks KvpDockWidget and the ant timer) < CLayoutWindow (layout_window.h).
//
// A main window. c_ui_mgr::new_main_form gives a window the lowest free index (0-9999), titles it
// "Kovral", makes it current, shows it and registers its idle handler. The window reads "qkv2b.ini"
// (or the older "qkv.ini" in the program folder) in its constructor and once more at its first show
// only, so that a later show keeps what the person arranged. Its idle timer runs the application's
// idle step (taking the keyboard focus back first; "timeout error" traced when the step throws),
// its 400 ms timer the timed objects unless a stroke is open. Keys go to the key dispatch with the
// platform's virtual-key code (auto-repeated releases dropped) and then to the current canvas view;
// the wheel goes to the current canvas view with window coordinates; a focus makes the window
// current and its page's view the application's current view. A new view holder asks the manager
// for a page (attach_view_to_main_window): the target window's page host makes a tab and puts the
// canvas window into a TWinHost below the 18-pixel strip; its idle handler refreshes the tabs'
// titles (name, size, dpi, " *" for changes, the memory load above 75 %) on every step.
//
// Closing a tab. The tab's close button queues c_am_close_tab; the next idle step runs it:
// c_ui_mgr::close_view asks about the picture when this is its last view (Yes saves, a name asked
// for when it has none; Cancel or a failed save keeps everything), the page host takes the page out
// (the next tab, or the one before the last, becomes current; with none, no current view), a window
// left without pages is retired (hidden, deleted by the next idle step) unless it is window 0 in
// the main-window mode, and the application closes the view (deleted by a later idle step). The
// application's own close_view also takes out the view's page, so no tab outlives its view.
//
// Closing a window. TKovralForm::closeEvent writes "qkv2b.ini" first, then asks: for window 0 about
// every changed open picture of every window (ask_save_all, its tab activated first; once per run),
// for another window about the changed pictures only it shows (ask_save_form). Cancel keeps every
// window open. Otherwise window 0 writes the "main_form[1|2].visible" keys of "layout.cfg" and
// closes every window (the program ends when Qt has closed the last one), another window closes its
// pages and views and is retired. A retired window that was current hands that on at once to the
// window of the most recently current open view, whatever the focus does.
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
