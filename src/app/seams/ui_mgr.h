#pragma once
// The window manager until the real one lands: the main windows (window 0 the main one), the
// current main window, the count of views shown, and the deferred deletion of windows. Recent
// files and folders have no menus yet, and there are no docks to hide or show.
#include <cstdint>
#include <map>
#include <string>

#include "paint/base/ptrvector.h"

class QWidget;

namespace paint {

class KvMainForm;
class c_view;

class c_ui_mgr {
public:
    c_ui_mgr();
    // Deletes every main window.
    virtual ~c_ui_mgr();
    c_ui_mgr(const c_ui_mgr&) = delete;
    c_ui_mgr& operator=(const c_ui_mgr&) = delete;

    // Makes a main window (index -1: the next one), shows it and makes it current.
    KvMainForm* new_main_form(int index);
    // Shows the view's canvas window in the current main window (the view holder asks as it is
    // made).
    void add_view_to_form(c_view* view);
    // The view is closing: its window leaves the main window; the host widget goes at the next
    // idle step (the application deletes the view).
    void close_view(c_view* view);
    // Shows the view's window in the middle of the current main window (the current view).
    void show_view(c_view* view);
    void add_recent_file(const std::string& path) { (void)path; }
    void add_recent_folder(const std::string& folder) { (void)folder; }
    void hide_all_docks() {}
    void show_all_docks() {}
    // Deletes the windows whose deletion was deferred.
    void on_idle(int32_t budget);

    KvMainForm* current_main_form() const { return current_; }
    int main_form_count() const { return forms.size(); }

    ptrvector<KvMainForm> forms;
    int view_count = 0;

private:
    KvMainForm* current_ = nullptr;
    std::map<c_view*, QWidget*> hosts_;   // the host widget of each shown view
    ptrvector<QWidget> deferred_;         // hosts of closed views, deleted by on_idle
};

// The window manager, or null outside the application's life.
c_ui_mgr* get_ui_mgr();

}  // namespace paint
