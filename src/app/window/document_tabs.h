#pragma once
// Holds TKVPages, TKVTab and TKVTabs.
// The document tabs of a main window. The page host is the window's central widget: an 18-pixel
// strip of tabs along the top and, below it, the canvas of the current page. Each open view of a
// picture in the window is one page. A tab shows the picture's title, a star for unsaved
// changes and a warning at a high memory load; its close button queues the close for the next
// idle step, which closes the view through the window manager. The host refreshes its tabs on
// every idle step.
#include <QPointer>
#include <string>

#include "app/base/idle_handler.h"
#include "app/panels/drawn_buttons.h"
#include "core/cwidget.h"
#include "paint/base/ptrvector.h"

namespace paint {
class Pic;
class c_view;
}  // namespace paint

class TKVPages;
class TKVTab;

// The strip the tabs sit in.
class TKVTabs : public CLayoutWidget {};

class TKVTab : public CLayoutWidget {
public:
    class TCloseButton : public QKVButton {
    public:
        explicit TCloseButton(TKVTab* owner);
        // Queues the close of the owner tab for the next idle step.
        void on_click() override;

        TKVTab* owner;
        bool active = false;

    protected:
        void paintEvent(QPaintEvent* event) override;
    };

    TKVTab();
    // Deletes its content when it no longer has a parent (a removed page's canvas host).
    ~TKVTab() override;

    // The active flag and the title (name, size, resolution, star, memory load), repainted on a
    // change.
    void refresh();
    // The same with the memory load read once for all tabs.
    void refresh(int memory_load);
    void on_resize_ex(int w, int h) override;
    void on_left_down(int x, int y) override;

    paint::c_view* view = nullptr;
    TKVPages* host = nullptr;
    QWidget* content = nullptr;
    std::string title;
    bool active = false;
    int page_id = 0;
    TCloseButton* close_button = nullptr;
    int close_button_size = 10;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The page host's idle work: the tabs refreshed.
class c_pages_idle_handler : public paint::c_idle_handler {
public:
    explicit c_pages_idle_handler(TKVPages* pages) : pages(pages) {}
    void on_idle(int32_t budget, uint8_t* done) override;
    TKVPages* pages;
};

class TKVPages : public CLayoutWidget {
public:
    TKVPages();
    // Deletes the removed tabs; unregisters the idle handler.
    ~TKVPages() override;

    // A new page for the view, made current; returns the current page.
    TKVTab* add_page(paint::c_view* view);
    // Takes the page out (the next page, or the one before for the last, becomes current).
    void close_page(TKVTab* page);
    // Makes the page current and its view the application's; a null page, or a page without a
    // view with clear_when_no_view, clears the current view.
    void activate_page(TKVTab* page, bool clear_when_no_view);
    TKVTab* layout_pages();
    void layout_tabs();
    void refresh_tabs();
    void set_docks_hidden();
    void set_docks_shown();
    void on_resize_ex(int w, int h) override;
    int index_of_page_id(int id) const;

    TKVTabs* tabs = nullptr;
    ptrvector<TKVTab> pages;
    TKVTab* current_page = nullptr;
    paint::c_view* current_view = nullptr;
    c_pages_idle_handler idle_handler{this};
    ptrvector<TKVTab> removed_tabs;
    int tabs_enabled = 1;
    bool docks_shown = true;
    bool show_tabs_always = true;

private:
    // Shows the current page's content and hides the others' when it is hidden.
    void show_current_content();
};

// The closing of a tab, run by the next idle step.
class c_am_close_tab : public paint::c_app_message {
public:
    explicit c_am_close_tab(TKVTab* tab) : tab(tab) {}
    void execute() override;
    QPointer<TKVTab> tab;
};

// The picture's title: "(名前はまだない。 " serial ")" (English "(untitled " serial ")") without a
// file name, else the name (after its folder with with_folder), then " w=" width " h=" height
// " " dpi "dpi". Empty for a null picture.
std::string picture_title(const paint::Pic* pic, bool with_folder);
// Pages that have a view; 0 for a null host.
int count_view_pages(const TKVPages* pages);
