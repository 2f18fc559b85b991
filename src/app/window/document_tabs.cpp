/*
 * Keeps a tab and a canvas widget for each open page and shows the canvas of the current one. In
 * TKVPages, add_page and activate_page change the current page, layout_tabs and layout_pages place
 * the widgets, and an idle handler calls refresh_tabs, which updates titles and brings back hidden
 * current content. A close button queues a c_am_close_tab, which goes through the window manager
 * for a page with a view and otherwise straight to close_page. Closed tabs stay in removed_tabs
 * until the host is destroyed.
 */
#include "app/window/document_tabs.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

#include "app/base/app_text.h"
#include "app/core/app_object.h"
#include "paint/color/color_mgr.h"
#include "app/window/window_manager.h"
#include "core/paint_functions.h"
#include "core/vcvcl/twinhost.h"
#include "paint/base/utility.h"
#include "paint/canvas/c_view.h"
#include "paint/canvas/tcui.h"
#include "paint/picture/pic.h"
#include "paint/seams/app_services.h"
#include "paint/view/qcanvas_view.h"
#include "platform/cp932.h"

namespace {

constexpr int kStripHeight = 18;

QString local_text(const std::string& text)
{
    return QString::fromStdString(kvplatform::cp932_to_utf8(text));
}

int memory_load_now()
{
    memory_status status{};
    get_memory_status(status);
    return status.memory_load;
}

int channel(int v)
{
    return std::max(0, std::min(255, v));
}

}  // namespace

// An id of 3 and no file name give "(untitled 3) w=800 h=600 " and then the dpi in the English
// texts. For with_folder the folder and name are joined without a separator, so folder has to end
// with one.
std::string picture_title(const paint::Pic* pic, bool with_folder)
{
    if (!pic)
        return {};
    std::string title;
    if (!pic->file_name.empty())
        title = with_folder ? kvplatform::shown_path(pic->folder + pic->file_name) : pic->file_name;
    else
        title = paint::ui_text("(名前はまだない。 ", "(untitled ") + std::to_string(pic->id) + ")";
    return title + " w=" + std::to_string(pic->width) + " h=" + std::to_string(pic->height) + " " +
           std::to_string(pic->dpi()) + "dpi";
}

int count_view_pages(const TKVPages* pages)
{
    if (!pages)
        return 0;
    int count = 0;
    for (int i = 0; i < pages->pages.size(); ++i)
        if (pages->pages[i]->view)
            ++count;
    return count;
}

TKVTab::TCloseButton::TCloseButton(TKVTab* owner) : owner(owner)
{
    setParent(owner);
}

void TKVTab::TCloseButton::on_click()
{
    // Closing takes the tab apart, so it is put off until this button has finished handling its
    // click.
    if (paint::c_app0* app = paint::get_c_app0())
        app->add_app_message(new c_am_close_tab(owner));
}

void TKVTab::TCloseButton::paintEvent(QPaintEvent*)
{
    active = owner->active;
    QPainter painter(this);
    const int grey = active ? 230 : 150;
    painter.fillRect(rect(), QColor(grey, grey, grey));
    draw_sunken_edge(painter, rect());
    if (!pressed_inside)
        draw_raised_edge(painter, rect().adjusted(1, 1, -1, -1));
}

TKVTab::TKVTab() : close_button(new TCloseButton(this)) {}

TKVTab::~TKVTab()
{
    // Content with a parent is left to that parent. What is deleted here is content that
    // close_page detached from a page with a view.
    if (content && !content->parent())
        delete content;
}

void TKVTab::refresh()
{
    refresh(memory_load_now());
}

void TKVTab::refresh(int memory_load)
{
    const bool now_active = host && host->current_page == this;
    if (now_active != active) {
        active = now_active;
        update();
    }
    const paint::Pic* pic = paint::c_view_picture(view);
    if (!pic)
        return;
    std::string t = picture_title(pic, false);
    if (!paint::pic_is_unmodified(const_cast<paint::Pic*>(pic)))
        t += " *";
    // A load of 75 adds nothing, 76 adds " memory_load 76".
    if (memory_load > 75)
        t += " memory_load " + std::to_string(memory_load);
    if (t == title)
        return;
    title = std::move(t);
    update();
}

void TKVTab::on_resize_ex(int w, int h)
{
    // For a tab of 180 x 18 and a size of 10 the button lands at x = 168, y = 3.
    close_button->setGeometry(w - close_button_size - 2, (h - close_button_size) / 2 - 1, close_button_size,
                              close_button_size);
}

void TKVTab::on_left_down(int, int)
{
    if (host)
        host->activate_page(this, false);
}

void TKVTab::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int w = width();
    const paint::Rgb face = paint::button_face_color();
    for (int y = 0; y < height(); ++y) {
        // Rows get darker downwards: an active tab's red runs from 242 at the top to 208 in row
        // 17. The channel helper keeps the values of taller tabs from going below 0.
        const QColor c = active ? QColor(channel(242 - 2 * y), channel(242 - 2 * y), channel(255 - 2 * y))
                                : QColor(channel(face.r - 4 * y), channel(face.g - 4 * y), channel(face.b - 4 * y));
        painter.fillRect(0, y, w, 1, c);
    }
    painter.setPen(Qt::black);
    painter.drawText(4, QFontMetrics(painter.font()).height() + 1, local_text(title));
    if (close_button->active != active) {
        close_button->active = active;
        close_button->update();
    }
}

void c_pages_idle_handler::on_idle(int32_t, uint8_t*)
{
    pages->refresh_tabs();
}

TKVPages::TKVPages() : tabs(new TKVTabs)
{
    if (paint::c_app0* app = paint::get_c_app0())
        app->add_idle_handler(&idle_handler, 3);
    tabs->setParent(this);
    tabs->setGeometry(tabs->x(), tabs->y(), tabs->width(), kStripHeight);
}

TKVPages::~TKVPages()
{
    // The application was given a pointer to a member of this object, so it has to be taken back
    // before the member is gone.
    if (paint::c_app0* app = paint::get_c_app0())
        app->remove_idle_handler(&idle_handler);
    // Removed tabs have no parent that would delete them; tabs still in pages are children of the
    // strip.
    for (int i = 0; i < removed_tabs.size(); ++i)
        delete removed_tabs[i];
    removed_tabs.resize(0);
}

TKVTab* TKVPages::add_page(paint::c_view* view)
{
    auto* tab = new TKVTab;
    tab->view = view;
    tab->host = this;
    tab->setGeometry(tab->x(), tab->y(), 180, tabs->height());
    tab->setParent(tabs);
    tab->show();
    if (view && view->window) {
        tab->content = new TWinHost(view->window, this);
    } else if (view && view->qt_view) {
        view->qt_view->setParent(this);
        tab->content = view->qt_view;
    }
    tab->refresh();
    pages.push_back(tab);
    layout_tabs();
    current_page = tab;
    current_view = view;
    TKVTab* result = layout_pages();
    // Qt hides a widget that is given a new parent, so this call shows the new content and hides
    // the previous page's.
    refresh_tabs();
    return result;
}

void TKVPages::close_page(TKVTab* page)
{
    const int i = pages.index_of(page);
    // A page already taken out is not found, so a second queued close does nothing.
    if (i < 0)
        return;
    // With pages A, B, C, closing the current B selects C, closing the current C selects B, and
    // closing the only page passes null. This runs before the removal, so that activate_page still
    // hides this page's content.
    if (page == current_page) {
        TKVTab* next = nullptr;
        if (i + 1 < pages.size())
            next = pages[i + 1];
        else if (i > 0)
            next = pages[i - 1];
        activate_page(next, true);
    }
    pages.remove(page);
    page->hide();
    page->setParent(nullptr);
    if (page->content) {
        page->content->hide();
        page->content->setParent(nullptr);
        // Content without a view goes to the manager's pending list, or is deleted at once without
        // a manager; content of a page with a view stays with the page for its destructor.
        if (!page->view) {
            if (paint::c_ui_mgr* mgr = paint::get_ui_mgr())
                mgr->pending_widgets.push_back(page->content);
            else
                delete page->content;
            page->content = nullptr;
        }
    }
    removed_tabs.push_back(page);
    layout_tabs();
    refresh_tabs();
    if (pages.empty())
        update();
}

void TKVPages::activate_page(TKVTab* page, bool clear_when_no_view)
{
    paint::c_app0* app = paint::get_c_app0();
    if (page) {
        current_page = page;
        if (page->view) {
            current_view = page->view;
            if (app)
                app->set_current_view(page->view);
        } else if (clear_when_no_view) {
            current_view = nullptr;
            if (app)
                app->set_current_view(nullptr);
        }
    } else {
        current_page = nullptr;
        current_view = nullptr;
        if (app)
            app->set_current_view(nullptr);
    }
    const int load = memory_load_now();
    for (int i = 0; i < pages.size(); ++i)
        pages[i]->refresh(load);
    show_current_content();
    layout_pages();
    for (int i = 0; i < pages.size(); ++i) {
        QWidget* content = pages[i]->content;
        const bool current = pages[i] == current_page;
        // isHidden tells a widget's own state even while the window is not shown, which isVisible
        // would not. The loop also covers what show_current_content skips, such as a current page
        // without content.
        if (content && content->isHidden() == current)
            content->setVisible(current);
    }
}

TKVTab* TKVPages::layout_pages()
{
    // With show_tabs_always set, hiding the docks leaves the strip in place, unless tabs_enabled
    // is 0. In a host of 1000 x 700 the content gets 0, 18, 1000, 682 with an 18-pixel strip and
    // the whole area without it.
    const bool strip = (docks_shown || show_tabs_always) && tabs_enabled;
    tabs->setVisible(strip);
    const int s = strip ? tabs->height() : 0;
    if (current_page && current_page->content)
        current_page->content->setGeometry(0, s, width(), height() - s);
    return current_page;
}

void TKVPages::layout_tabs()
{
    tabs->setGeometry(0, 0, width(), tabs->height());
    const QFontMetrics metrics(font());
    int x = 0;
    for (int i = 0; i < pages.size(); ++i) {
        TKVTab* tab = pages[i];
        // A title 120 wide with a button 10 wide gives 120 + 10 + 18 = 148, so the next tab starts
        // 148 further right.
        const int button = tab->close_button ? tab->close_button->width() + 18 : 16;
        const int w = metrics.horizontalAdvance(local_text(tab->title)) + button;
        tab->setGeometry(x, tab->y(), w, tab->height());
        x += tab->width();
    }
}

void TKVPages::refresh_tabs()
{
    const int load = memory_load_now();
    for (int i = 0; i < pages.size(); ++i)
        pages[i]->refresh(load);
    show_current_content();
}

void TKVPages::show_current_content()
{
    if (!current_page || !current_page->content || !current_page->content->isHidden())
        return;
    current_page->content->show();
    for (int i = 0; i < pages.size(); ++i) {
        QWidget* content = pages[i]->content;
        if (pages[i] != current_page && content && !content->isHidden())
            content->hide();
    }
}

void TKVPages::set_docks_hidden()
{
    if (tabs)
        docks_shown = false;
    layout_pages();
}

void TKVPages::set_docks_shown()
{
    if (tabs)
        docks_shown = true;
    layout_pages();
}

void TKVPages::on_resize_ex(int, int)
{
    layout_tabs();
    layout_pages();
}

int TKVPages::index_of_page_id(int id) const
{
    for (int i = 0; i < pages.size(); ++i)
        if (pages[i]->page_id == id)
            return i;
    return -1;
}

void c_am_close_tab::execute()
{
    // The tab may have been deleted since the click was queued; the QPointer is then null.
    if (!tab)
        return;
    if (tab->view) {
        if (paint::c_ui_mgr* mgr = paint::get_ui_mgr())
            mgr->close_view(tab->view);
        return;
    }
    if (tab->host)
        tab->host->close_page(tab);
}
