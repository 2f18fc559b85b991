#pragma once
// The plain main window until the real one lands: 700 x 500 at (50, 50), the current view's
// window in the middle, the idle timer (16 ms first, then 16 ms while a view moves and 100 ms
// otherwise) and the 400 ms timer of the timed user-interface objects (skipped during a
// stroke). It accepts dropped files; closing it ends the program.
#include <QMainWindow>

class QStackedWidget;
class QTimer;

namespace paint {

class KvMainForm : public QMainWindow {
public:
    explicit KvMainForm(int index);
    ~KvMainForm() override;

    // Shows the view's widget in the middle of the window, adding it when new.
    void show_view_widget(QWidget* widget);
    // Takes the widget out (it stays a hidden child until its owner deletes it).
    void remove_view_widget(QWidget* widget);
    // One tick of each timer, as the timers run them.
    void idle_tick();
    void ui_tick();

    int index;
    QStackedWidget* views;
    QTimer* idle_timer;
    QTimer* ui_timer;
};

}  // namespace paint

// The application's side of the window's timers (the application object defines them).
// One idle step with the flag; true while a game controller or the 3D mouse moves a view.
void app_run_idle_step(uint8_t* done);
bool app_view_in_motion();
// True while a stroke is in progress on the current picture.
bool app_stroke_in_progress();
// on_ui_tick of every timed user-interface object.
void app_tick_timed_ui();
