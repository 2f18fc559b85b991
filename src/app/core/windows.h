#pragma once
// Holds c_windows: what the application object and the areas below the main windows ask of
// them. The window manager (app/window) is the one implementation; it registers itself while it
// exists, so get_windows() is null before and after it.
#include <string>

class QWidget;

namespace paint {

class Pic;
class c_view;

class c_windows {
public:
    // The current main window, or null.
    virtual QWidget* current_window() const = 0;
    // The main window with the index, or null.
    virtual QWidget* find_window(int index) const = 0;
    virtual int main_form_count() const = 0;
    // Makes, shows and makes current a window with the lowest free index.
    virtual void open_window() = 0;
    // True when the current main window shows a page with the id.
    virtual bool current_window_has_page(int id) const = 0;
    // The window that the next opened picture goes to (-1: the current one).
    virtual void set_target_window(int index) = 0;
    // The pen-pressure panel of the current main window, or null.
    virtual QWidget* current_pressure_panel() const = 0;
    virtual void show_view_page(const c_view* view) = 0;
    virtual void show_picture_page(const Pic* pic) = 0;
    // Closes the view's page, asking first when it is its picture's last view.
    virtual void close_view(c_view* view) = 0;
    virtual void remove_view_page(const c_view* view) = 0;
    virtual void add_recent_file(const std::string& path) = 0;
    virtual void add_recent_folder(const std::string& folder) = 0;
    virtual void hide_all_docks() = 0;
    virtual void show_all_docks() = 0;
    // The end of every idle step: floating docks fold or unfold, and retired windows go.
    virtual void end_idle_step() = 0;

protected:
    ~c_windows() = default;
};

// The registered windows, or null.
c_windows* get_windows();
void set_windows(c_windows* windows);

// The current view's page closes; nothing without windows or an application object.
void close_current_view();
void show_picture_page(const Pic* pic);

}  // namespace paint

bool has_current_main_form();
// True when the current window has a page with the id (pages have id 0, so false for others).
bool current_form_has_page(int id);
