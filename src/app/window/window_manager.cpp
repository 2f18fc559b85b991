/*
 * Keeps the main windows from creation to deletion and routes views, titles and close requests to
 * them. The constructor publishes the manager through a file-level pointer and installs hooks for
 * other layers; the destructor takes both away before it deletes anything. A view enters through
 * add_view_to_form and leaves through close_view or remove_view_page, which can retire its window.
 * Retired windows leave the list of open ones at once but stay alive until on_idle deletes them,
 * so a window can close from inside its own handler. The close and save questions report through
 * go_on, which is only cleared here.
 */
#include "app/window/window_manager.h"

#include "paint/seams/app_view_services.h"

#include <QMessageBox>

#include "app/base/app_text.h"
#include "app/core/app_object.h"
#include "app/window/main_window.h"
#include "app/window/document_tabs.h"
#include "app/window/shrink_docks.h"
#include "app/forms/save_dialogs.h"
#include "app/panels/layer/vec_prs_panel.h"
#include "paint/canvas/c_view.h"
#include "paint/canvas/canvas_view.h"
#include "paint/picture/pic.h"
#include "paint/seams/app_services.h"
#include "paint/seams/form_title.h"
#include "paint/seams/ui_mgr_services.h"
#include "paint/settings/config.h"
#include "paint/settings/config_file.h"
#include "paint/settings/config_params.h"
#include "paint/view/view_services.h"
#include "platform/cp932.h"
#include "platform/win32_msgbox.h"

namespace paint {

namespace {

// Set by the constructor and cleared by the destructor. The hooks capture nothing and read it at
// each call, so they need the null test.
c_ui_mgr* published_ui_mgr = nullptr;

constexpr int kMaxFreeIndex = 9999;

bool has_changes(Pic* pic)
{
    return pic && !pic_is_unmodified(pic);
}

// Counts pages, not windows: two tabs on one picture give 2. A form without a page host gives 0.
int pages_of_picture(const TKovralForm* form, const Pic* pic)
{
    int count = 0;
    const TKVPages* pages = form->pages;
    for (int i = 0; pages && i < pages->pages.size(); ++i)
        if (c_view_picture(pages->pages[i]->view) == pic)
            ++count;
    return count;
}

}  // namespace

bool main_window_mode()
{
    return params::navigator_option_30580;
}

c_ui_mgr::c_ui_mgr()
{
    published_ui_mgr = this;
    set_windows(this);
    ui_mgr_services().attach_view = [](c_view* view) {
        if (published_ui_mgr)
            published_ui_mgr->add_view_to_form(view);
    };
    ui_mgr_services().set_cursor = [](c_view* view, int cursor_id) {
        if (published_ui_mgr)
            set_cursor_by_id(published_ui_mgr->find_form_by_view(view), cursor_id);
    };
    ui_mgr_services().next_serial = [] { return next_view_serial(); };
    ui_mgr_services().vec_prs_points = [](CanvasView* view, c_pen_points* stroke) {
        return vec_prs_panel_set_points_in_window(view, stroke);
    };
    app_view_services().new_main_window = [] {
        if (published_ui_mgr)
            published_ui_mgr->new_main_form(-1);
    };
    // The title arrives in CP932, while QString::fromStdString reads UTF-8, hence the conversion.
    // Without a current window the title is dropped.
    set_form_title_handler([](const std::string& text) {
        if (published_ui_mgr && published_ui_mgr->current_form)
            published_ui_mgr->current_form->setWindowTitle(QString::fromStdString(kvplatform::cp932_to_utf8(text)));
    });
}

c_ui_mgr::~c_ui_mgr()
{
    // Hooks and the published pointer go before any window: code that runs while the windows are
    // deleted gets null from get_ui_mgr instead of a manager half taken down.
    set_form_title_handler(nullptr);
    ui_mgr_services() = ui_mgr_hooks{};
    app_view_services().new_main_window = nullptr;
    published_ui_mgr = nullptr;
    set_windows(nullptr);
    for (int i = 0; i < pending_widgets.size(); ++i)
        delete pending_widgets[i];
    pending_widgets.resize(0);
    for (ptrvector<TKovralForm>* list : {&forms, &retired_forms}) {
        for (int i = 0; i < list->size(); ++i)
            delete (*list)[i];
        list->resize(0);
    }
    current_form = nullptr;
}

TKovralForm* c_ui_mgr::new_main_form(int index)
{
    if (index == -1) {
        // One past the range is the fallback when every index is taken. With windows 0, 1 and 3
        // open the search stops at 2. A retired window is no longer in forms, so its index is free
        // again at once.
        index = kMaxFreeIndex + 1;
        for (int i = 0; i <= kMaxFreeIndex; ++i)
            if (!find_form(i)) {
                index = i;
                break;
            }
    }
    auto* form = new TKovralForm(index);
    form->setWindowTitle("Kovral");
    // Set directly, not through make_current, so this step leaves the application's current view
    // as it was.
    current_form = form;
    forms.push_back(form);
    form->show();
    register_form_idle_handler(form);
    return form;
}

TKVTab* c_ui_mgr::add_view_to_form(c_view* view)
{
    TKovralForm* form;
    if (target_form_index == -1) {
        form = current_form ? current_form : new_main_form(-1);
    } else {
        // The target holds for one view only and is reset before a window is made. After
        // set_target_window(3) the next view goes to window 3, created with that index if it is
        // not open; the view after it goes to the current window.
        const int index = target_form_index;
        target_form_index = -1;
        form = find_form(index);
        if (!form)
            form = new_main_form(index);
    }
    return form->pages->add_page(view);
}

TKovralForm* c_ui_mgr::find_form(int index) const
{
    for (int i = 0; i < forms.size(); ++i)
        if (forms[i]->window_index == index)
            return forms[i];
    return nullptr;
}

TKovralForm* c_ui_mgr::find_form_by_view(const c_view* view) const
{
    for (int i = 0; i < forms.size(); ++i)
        if (forms[i]->find_page_by_view(view))
            return forms[i];
    return nullptr;
}

TKVTab* c_ui_mgr::find_page_by_picture(const Pic* pic) const
{
    for (int i = 0; i < forms.size(); ++i)
        if (TKVTab* page = forms[i]->find_page_by_picture(pic))
            return page;
    return nullptr;
}

int c_ui_mgr::count_pages_of_picture(const Pic* pic) const
{
    int count = 0;
    for (int i = 0; i < forms.size(); ++i)
        count += pages_of_picture(forms[i], pic);
    return count;
}

void c_ui_mgr::show_picture_page(const Pic* pic)
{
    if (!pic)
        return;
    if (TKVTab* page = find_page_by_picture(pic))
        page->host->activate_page(page, false);
}

void c_ui_mgr::show_view_page(const c_view* view)
{
    TKovralForm* form = view ? find_form_by_view(view) : nullptr;
    if (!form)
        return;
    TKVTab* page = form->find_page_by_view(view);
    if (form->pages->current_page != page)
        form->pages->activate_page(page, false);
}

void c_ui_mgr::make_current(TKovralForm* form)
{
    // Returning early for the same window means its view is not set again; retire_form clears
    // current_form first to get past this test.
    if (form == current_form)
        return;
    current_form = form;
    // A null form clears the current window but leaves the application's current view alone.
    if (form)
        if (c_app0* app = get_c_app0())
            app->set_current_view(main_form_current_view(form));
}

void c_ui_mgr::hide_all_docks()
{
    for (int i = 0; i < forms.size(); ++i)
        forms[i]->hide_docks();
}

void c_ui_mgr::show_all_docks()
{
    for (int i = 0; i < forms.size(); ++i)
        forms[i]->show_docks();
}

void c_ui_mgr::add_recent_file(const std::string& path)
{
    for (int i = 0; i < forms.size(); ++i)
        forms[i]->add_recent_file(path);
}

void c_ui_mgr::add_recent_folder(const std::string& folder)
{
    for (int i = 0; i < forms.size(); ++i)
        forms[i]->add_recent_folder(folder);
}

void c_ui_mgr::close_view(c_view* view)
{
    if (!view)
        return;
    c_app0* app = get_c_app0();
    // The count still includes this view, so 1 means that the picture goes with it. With 2 views
    // open the first closes without a question.
    if (view->picture && app && app->count_views_of_picture(view->picture) == 1) {
        bool go_on = true;
        ask_save_picture(view->picture, go_on);
        if (!go_on)
            return;
    }
    // A view that no window holds goes no further: the application is not asked to close it
    // either.
    if (!find_form_by_view(view))
        return;
    // The page goes first. When the application then closes the view and calls remove_view_page,
    // no form holds the view any more and that call returns at once.
    remove_view_page(view);
    if (app)
        app->close_view(view);
}

void c_ui_mgr::remove_view_page(const c_view* view)
{
    TKovralForm* form = find_form_by_view(view);
    if (!form)
        return;
    form->pages->close_page(form->find_page_by_view(view));
    if (form->pages->pages.empty() && (!main_window_mode() || form->window_index != 0))
        retire_form(form);
}

// go_on is cleared on refusal and never set to true, so callers start with true and can pass one
// flag through several questions.
void c_ui_mgr::ask_save_picture(Pic* pic, bool& go_on)
{
    // A stroke whose end waits is a change too.
    pic->finish_ended_stroke();
    if (!has_changes(pic))
        return;
    const c_modal_topmost modal;
    const std::string t = picture_title(pic, true);
    // The literal is turned into CP932 because the text goes to the ANSI message box.
    const std::string text = ui_language_japanese ? t + kvplatform::utf8_to_cp932(" は更新されています。保存しますか？")
                                                  : "Save changes to \"" + t + "\" before closing?";
    switch (MessageBoxA(nullptr, text.c_str(), "Kovral", MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES:
        // A save that fails or is given up counts as Cancel, so the picture is not closed with its
        // changes lost.
        if (!get_c_app0()->save_picture(pic))
            go_on = false;
        break;
    case IDNO:
        break;
    default:
        go_on = false;
        break;
    }
}

void c_ui_mgr::ask_save_form(TKovralForm* form, bool& go_on)
{
    ptrvector<Pic> only_here;
    const TKVPages* pages = form->pages;
    for (int i = 0; i < pages->pages.size(); ++i) {
        Pic* pic = c_view_picture(pages->pages[i]->view);
        // A picture with 2 pages here and 2 in all windows disappears with this window and is
        // asked about; with 2 here and 3 in all it stays open elsewhere and is skipped. The
        // index_of test keeps a picture with several tabs from being asked about twice.
        if (pic && only_here.index_of(pic) < 0 && pages_of_picture(form, pic) == count_pages_of_picture(pic))
            only_here.push_back(pic);
    }
    for (int i = 0; i < only_here.size() && go_on; ++i) {
        Pic* pic = only_here[i];
        // Its page comes to the front first, so the user sees which picture the question means.
        if (has_changes(pic))
            form->pages->activate_page(form->find_page_by_picture(pic), false);
        ask_save_picture(pic, go_on);
    }
    only_here.resize(0);
}

// all_asked is set only when no question was cancelled. After a Cancel the next call asks again;
// after a full round later calls return at once.
void c_ui_mgr::ask_save_all(bool& go_on)
{
    if (all_asked)
        return;
    c_app0* app = get_c_app0();
    if (!app)
        return;
    for (int i = 0; i < app->open_pictures.size() && go_on; ++i) {
        Pic* pic = app->open_pictures[i];
        TKVTab* page = find_page_by_picture(pic);
        if (page && has_changes(pic))
            page->host->activate_page(page, false);
        ask_save_picture(pic, go_on);
    }
    if (go_on)
        all_asked = true;
}

// Asks nothing: callers that want the save questions must run them before. Pages are closed from
// the last to the first because the list shrinks along the way.
void c_ui_mgr::close_form(TKovralForm* form)
{
    c_app0* app = get_c_app0();
    TKVPages* pages = form->pages;
    for (int i = pages->pages.size() - 1; i >= 0; --i) {
        TKVTab* page = pages->pages[i];
        pages->close_page(page);
        if (page->view && app)
            app->close_view(page->view);
    }
    // In the main-window mode window 0 stays in forms, empty, and only stops being the current
    // one.
    if (!main_window_mode() || form->window_index != 0)
        retire_form(form);
    else if (current_form == form)
        current_form = nullptr;
    // With no window left, tool windows hidden earlier are shown again.
    if (forms.empty() && app && app->tool_windows_hidden) {
        app->tool_windows_hidden = false;
        app->show_tool_windows();
    }
}

void c_ui_mgr::close_all_windows()
{
    // Written before the closing loop, which empties the windows. A window counts as visible when
    // it has pages other than view pages: 3 pages with 2 views give 1, 2 pages with 2 views give
    // 0, and a window that is not open gives 0.
    if (c_config_file* layout = get_layout_config()) {
        for (int i = 1; i <= 2; ++i) {
            const TKovralForm* form = find_form(i);
            const bool visible = form && form->pages->pages.size() - count_view_pages(form->pages) > 0;
            layout->set_int("main_form[" + std::to_string(i) + "].visible", visible ? 1 : 0);
        }
    }
    // Every window goes: none takes over from another.
    current_form = nullptr;
    closing_all = true;
    // Closing one window may shorten the list by more than one, so the index is tested again on
    // each round.
    for (int i = forms.size() - 1; i >= 0; --i)
        if (i < forms.size())
            close_form(forms[i]);
    closing_all = false;
}

void c_ui_mgr::retire_form(TKovralForm* form)
{
    // Out of forms first, so that the searches below, successor_form among them, can no longer
    // find this window.
    forms.remove(form);
    retired_forms.push_back(form);
    form->stop_timers();
    form->hide();
    form->is_open = false;
    if (closing_all)
        return;
    // The window's last page took the application's current view along, whichever window was
    // current: a remaining one takes over at once with its view. The focus the window manager
    // hands on may reach none of ours, or only a child widget, which tells its window nothing,
    // and without one nothing gets the focus at all.
    TKovralForm* next = current_form && current_form != form ? current_form : successor_form();
    // Cleared so that make_current does not return early when next is already the current window:
    // the application must get that window's view again.
    current_form = nullptr;
    make_current(next);
}

// Reads open_views from its end, where the most recently current view stands. Views without a
// window are passed over.
TKovralForm* c_ui_mgr::successor_form() const
{
    if (const c_app0* app = get_c_app0())
        for (int i = app->open_views.size() - 1; i >= 0; --i)
            if (TKovralForm* form = find_form_by_view(app->open_views[i]))
                return form;
    return forms.empty() ? nullptr : forms[0];
}

void c_ui_mgr::on_idle()
{
    while (!pending_widgets.empty()) {
        QWidget* widget = pending_widgets[pending_widgets.size() - 1];
        // Taken off the list before the deletion, so the list holds no pointer to a widget being
        // destroyed.
        pending_widgets.pop_back();
        delete widget;
    }
    // A window whose own handler runs this step (its idle tick, a key) waits for the next one.
    ptrvector<TKovralForm> busy;
    while (!retired_forms.empty()) {
        TKovralForm* form = retired_forms[retired_forms.size() - 1];
        retired_forms.pop_back();
        if (form->handler_running())
            busy.push_back(form);
        else
            delete form;
    }
    // Busy windows are gathered apart, since putting them back into retired_forms inside the loop
    // would keep it from ending. The list is empty here, so the swap just hands them over for the
    // next step.
    retired_forms.swap(busy);
}

QWidget* c_ui_mgr::current_window() const
{
    return current_form;
}

QWidget* c_ui_mgr::find_window(int index) const
{
    return find_form(index);
}

void c_ui_mgr::open_window()
{
    new_main_form(-1);
}

bool c_ui_mgr::current_window_has_page(int id) const
{
    return current_form && current_form->pages->index_of_page_id(id) >= 0;
}

QWidget* c_ui_mgr::current_pressure_panel() const
{
    return current_form ? current_form->pen_pressure_panel : nullptr;
}

void c_ui_mgr::end_idle_step()
{
    shrink_floating_docks();
    on_idle();
}

c_ui_mgr* get_ui_mgr()
{
    return published_ui_mgr;
}

void new_window_command()
{
    if (published_ui_mgr)
        published_ui_mgr->new_main_form(-1);
}

int count_pages_of_picture(const Pic* pic)
{
    return published_ui_mgr ? published_ui_mgr->count_pages_of_picture(pic) : 0;
}

// The link goes one way: b's own linked view is not touched.
void link_view(CanvasView* a, CanvasView* b)
{
    if (!a)
        return;
    a->linked_view = b;
    copy_view_transform(a, b);
}

// Returns the value before the increment, so the first serial is 0; without a manager the result
// is 0 too.
int32_t next_view_serial()
{
    if (!published_ui_mgr)
        return 0;
    return published_ui_mgr->view_counter++;
}

}  // namespace paint
