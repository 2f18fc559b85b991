#pragma once
// Holds c_ui_mgr.
// The window manager: it owns the main windows, makes them with the lowest free index, keeps the
// current one, places new views as document tabs, closes views and windows with the question
// that offers to save changed pictures, retires closed windows and deletes them on the next idle
// step, and hides and restores every window's docks for the Tab key. While the main-window mode
// (parameter 30580) is on, window 0 is the main window: closing it closes everything, and it
// stays open when its last tab closes.
#include <cstdint>
#include <string>

#include "app/core/windows.h"
#include "paint/base/ptrvector.h"

class QWidget;
class TKVTab;
class TKovralForm;

namespace paint {

class CanvasView;
class Pic;
class c_view;

class c_ui_mgr : public c_windows {
public:
    c_ui_mgr();
    // Deletes the pending widgets, then every open and retired window.
    virtual ~c_ui_mgr();
    c_ui_mgr(const c_ui_mgr&) = delete;
    c_ui_mgr& operator=(const c_ui_mgr&) = delete;

    // Makes, shows and makes current a window (index -1: the lowest free index 0-9999, else
    // 10000), titled "Kovral".
    TKovralForm* new_main_form(int index);
    // A page for the view in the target window (the current one, made when there is none).
    TKVTab* add_view_to_form(c_view* view);
    TKovralForm* find_form(int index) const;
    TKovralForm* find_form_by_view(const c_view* view) const;
    TKVTab* find_page_by_picture(const Pic* pic) const;
    int count_pages_of_picture(const Pic* pic) const;
    void show_picture_page(const Pic* pic) override;
    // Activates the view's page in its window when it is not the current page there.
    void show_view_page(const c_view* view) override;
    // Takes the view's page out of its window and retires an emptied window (not window 0 in
    // the main-window mode); the application calls it for every view it closes.
    void remove_view_page(const c_view* view) override;
    // Makes the window current and its page host's current view the application's.
    void make_current(TKovralForm* form);
    void hide_all_docks() override;
    void show_all_docks() override;
    void add_recent_file(const std::string& path) override;
    void add_recent_folder(const std::string& folder) override;

    // Closes the view's page, asking first when it is its picture's last view.
    void close_view(c_view* view) override;
    // The question for one changed picture: Yes saves, No goes on, Cancel clears go_on.
    void ask_save_picture(Pic* pic, bool& go_on);
    // The changed pictures shown only by this window.
    void ask_save_form(TKovralForm* form, bool& go_on);
    // Every changed open picture, once per run.
    void ask_save_all(bool& go_on);
    void close_form(TKovralForm* form);
    // Closing window 0: the window keys of "\config\layout.cfg", then every window.
    void close_all_windows();
    // Hides the window until the next idle step deletes it. Its last page took the application's
    // current view along: the current window, or when it was this one, the window of the most
    // recently current open view (else the first window) becomes current with its view, except
    // while every window closes.
    void retire_form(TKovralForm* form);
    TKovralForm* successor_form() const;
    // Deletes the pending widgets and the retired windows.
    void on_idle();

    TKovralForm* current_main_form() const { return current_form; }
    int main_form_count() const override { return forms.size(); }
    QWidget* current_window() const override;
    QWidget* find_window(int index) const override;
    void open_window() override;
    bool current_window_has_page(int id) const override;
    void set_target_window(int index) override { target_form_index = index; }
    QWidget* current_pressure_panel() const override;
    void end_idle_step() override;

    int32_t view_counter = 0;
    ptrvector<TKovralForm> forms;
    ptrvector<TKovralForm> retired_forms;
    ptrvector<QWidget> pending_widgets;
    TKovralForm* current_form = nullptr;
    int target_form_index = -1;
    // Set once every changed picture has been asked for in this run.
    bool all_asked = false;
    // Set while close_all_windows runs.
    bool closing_all = false;
};

// The window manager, or null outside its life.
c_ui_mgr* get_ui_mgr();
// True while the main-window mode (parameter 30580) is on.
bool main_window_mode();
// A new window with the lowest free index; nothing without a manager.
void new_window_command();
int count_pages_of_picture(const Pic* pic);
// Stores b as a's linked view and copies a's transform to it.
void link_view(CanvasView* a, CanvasView* b);
// The view counter, then counts on.
int32_t next_view_serial();

}  // namespace paint
