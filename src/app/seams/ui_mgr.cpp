#include "app/seams/ui_mgr.h"

#include "app/seams/main_form.h"
#include "app/seams/view_holder.h"

namespace paint {

namespace {

c_ui_mgr* published_ui_mgr = nullptr;

}  // namespace

c_ui_mgr::c_ui_mgr()
{
    published_ui_mgr = this;
}

c_ui_mgr::~c_ui_mgr()
{
    published_ui_mgr = nullptr;
    for (int i = 0; i < forms.size(); ++i)
        delete forms[i];
    forms.resize(0);
}

KvMainForm* c_ui_mgr::new_main_form(int index)
{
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
    current_->show_view_widget(view->widget());
}

void c_ui_mgr::close_view(c_view* view)
{
    if (!view)
        return;
    --view_count;
    for (int i = 0; i < forms.size(); ++i)
        if (view->widget() && forms[i]->centralWidget() == view->widget())
            forms[i]->show_view_widget(nullptr);
}

void c_ui_mgr::on_idle(int32_t) {}

c_ui_mgr* get_ui_mgr()
{
    return published_ui_mgr;
}

}  // namespace paint
