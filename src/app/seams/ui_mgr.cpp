/*
 * Keeps the main windows and the host widget of each shown view. The constructor publishes the
 * manager and hooks attach_view, so a new view reaches add_view_to_form; close_view takes the host
 * out of the forms and queues it, and on_idle deletes the queue.
 */
#include "app/seams/ui_mgr.h"

#include "app/seams/main_form.h"
#include "core/vcvcl/twinhost.h"
#include "paint/canvas/c_view.h"
#include "paint/canvas/tcui.h"
#include "paint/seams/ui_mgr_services.h"

namespace paint {

namespace {

c_ui_mgr* published_ui_mgr = nullptr;

}  // namespace

c_ui_mgr::c_ui_mgr()
{
    published_ui_mgr = this;
    ui_mgr_services().attach_view = [](c_view* view) {
        if (published_ui_mgr)
            published_ui_mgr->add_view_to_form(view);
    };
}

c_ui_mgr::~c_ui_mgr()
{
    // Clears the hooks first, so a view made from here on no longer calls into this manager.
    ui_mgr_services() = ui_mgr_hooks{};
    published_ui_mgr = nullptr;
    // Queued hosts go before the forms: one still a child of a form would be deleted with it, then
    // again from the queue.
    on_idle(0);
    for (int i = 0; i < forms.size(); ++i)
        delete forms[i];
    forms.resize(0);
}

KvMainForm* c_ui_mgr::new_main_form(int index)
{
    // A negative index takes the next free position: with two forms, the new one is number 2.
    KvMainForm* form = new KvMainForm(index < 0 ? forms.size() : index);
    forms.push_back(form);
    current_ = form;
    form->show();
    return form;
}

void c_ui_mgr::add_view_to_form(c_view* view)
{
    if (!view || !current_)
        return;
    ++view_count;
    if (!view->window)
        return;
    auto* host = new TWinHost(view->window, current_);
    hosts_[view] = host;
    current_->show_view_widget(host);
}

void c_ui_mgr::close_view(c_view* view)
{
    auto found = hosts_.find(view);
    if (found == hosts_.end())
        return;
    --view_count;
    QWidget* host = found->second;
    hosts_.erase(found);
    for (int i = 0; i < forms.size(); ++i)
        forms[i]->remove_view_widget(host);
    deferred_.push_back(host);
}

void c_ui_mgr::show_view(c_view* view)
{
    auto found = hosts_.find(view);
    if (found != hosts_.end() && current_)
        current_->show_view_widget(found->second);
}

void c_ui_mgr::on_idle(int32_t)
{
    for (int i = 0; i < deferred_.size(); ++i)
        delete deferred_[i];
    deferred_.resize(0);
}

c_ui_mgr* get_ui_mgr()
{
    return published_ui_mgr;
}

}  // namespace paint
