#include "app/seams/main_form.h"

#include <QApplication>
#include <QTimer>

#include "paint/base/utility.h"

namespace paint {

KvMainForm::KvMainForm(int index) : index(index)
{
    setWindowTitle("Kovral");
    setGeometry(50, 50, 700, 500);
    setAcceptDrops(true);
    idle_timer = new QTimer(this);
    idle_timer->setInterval(16);
    connect(idle_timer, &QTimer::timeout, this, [this] { idle_tick(); });
    idle_timer->start();
    ui_timer = new QTimer(this);
    ui_timer->setInterval(400);
    connect(ui_timer, &QTimer::timeout, this, [this] { ui_tick(); });
    ui_timer->start();
}

KvMainForm::~KvMainForm() = default;

void KvMainForm::show_view_widget(QWidget* widget)
{
    QWidget* old = centralWidget();
    if (old == widget)
        return;
    if (old) {
        takeCentralWidget();
        old->hide();
        old->setParent(nullptr);   // the view's owner keeps it
    }
    if (widget) {
        setCentralWidget(widget);
        widget->show();
        widget->setFocus();
    }
}

void KvMainForm::idle_tick()
{
    QWidget* focus = QApplication::focusWidget();
    if (focus && focus != this && centralWidget() && focus->window() != this)
        setFocus();
    uint8_t done = 1;
    try {
        app_run_idle_step(&done);
    } catch (...) {
        debug_print_line("timeout error");
    }
    const int interval = app_view_in_motion() ? 16 : 100;
    if (idle_timer->interval() != interval)
        idle_timer->setInterval(interval);
}

void KvMainForm::ui_tick()
{
    if (app_stroke_in_progress())
        return;
    try {
        app_tick_timed_ui();
    } catch (...) {
    }
}

}  // namespace paint
