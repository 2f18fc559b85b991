/*
 * Keeps the view widgets in a stack with one in front and drives the application from two timers.
 * The idle tick runs one application step and then sets its own pace; the slower tick serves the
 * timed interface objects. Both catch exceptions, so that none passes into Qt's event loop.
 */
#include "app/seams/main_form.h"

#include <QApplication>
#include <QStackedWidget>
#include <QTimer>

#include "paint/base/utility.h"

namespace paint {

KvMainForm::KvMainForm(int index) : index(index)
{
    setWindowTitle("Kovral");
    setGeometry(50, 50, 700, 500);
    setAcceptDrops(true);
    views = new QStackedWidget(this);
    setCentralWidget(views);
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
    if (!widget)
        return;
    if (views->indexOf(widget) < 0)
        views->addWidget(widget);
    views->setCurrentWidget(widget);
    widget->show();
}

void KvMainForm::remove_view_widget(QWidget* widget)
{
    if (views->indexOf(widget) < 0)
        return;
    // The stack gives the widget up without deleting it or hiding it for good, hence the explicit
    // hide.
    views->removeWidget(widget);
    widget->hide();
}

void KvMainForm::idle_tick()
{
    QWidget* focus = QApplication::focusWidget();
    // Takes the keyboard focus back when a widget in another window of the application holds it.
    if (focus && focus != this && centralWidget() && focus->window() != this)
        setFocus();
    uint8_t done = 1;
    try {
        app_run_idle_step(&done);
    } catch (...) {
        debug_print_line("timeout error");
    }
    const int interval = app_view_in_motion() ? 16 : 100;
    // Setting the interval of a running QTimer restarts it, so this is done only on a change.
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
