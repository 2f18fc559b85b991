#include "app/base/paint_shown_window.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QWidget>
#include <QWindow>

namespace {

// A display that never maps the window does not hold the program longer than this.
constexpr int kMaxWaitMs = 1000;

}  // namespace

void paint_shown_window(QWidget* window)
{
    if (!window || !window->isVisible())
        return;
    QWindow* handle = window->windowHandle();
    QElapsedTimer waited;
    waited.start();
    // Only the display's own events: input and timers wait for the event loop, so no command,
    // click or idle step of the program runs inside.
    const auto flags = QEventLoop::ExcludeUserInputEvents | QEventLoop::X11ExcludeTimers;
    while (handle && !handle->isExposed() && waited.elapsed() < kMaxWaitMs) {
        QCoreApplication::processEvents(flags);
        QThread::msleep(2);
    }
    QCoreApplication::processEvents(flags);
    window->repaint();
}
