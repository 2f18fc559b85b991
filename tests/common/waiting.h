#pragma once
// Waiting in the screen tests for a state the test names: each wait polls for it and answers
// whether it came. The limits lie far beyond what a slow start on a busy machine takes (a program
// then needs tens of seconds for its window), and cost nothing when the state comes.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QScreen>
#include <QTest>
#include <QThread>

constexpr int kStartLimitMs = 180000;  // a program started, until its window shows
constexpr int kStateLimitMs = 120000;  // a state that an input, a command or a start brings

// Polls a state of other processes (the display, a program, its files), 50 ms apart.
template <class Condition>
bool wait_until(Condition holds, int ms = kStateLimitMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!holds()) {
        if (timer.elapsed() > ms)
            return false;
        QThread::msleep(50);
    }
    return true;
}

// Polls a state of this process (its own windows, the clipboard it serves), handling its events
// before each look.
template <class Condition>
bool process_until(Condition holds, int ms = kStateLimitMs)
{
    QCoreApplication::processEvents();
    return QTest::qWaitFor(holds, ms);
}

// Waits until the screen shows the colour at the point (this process's events handled meanwhile).
inline bool screen_shows(QScreen* screen, QPoint at, QRgb colour)
{
    return process_until([&] { return screen->grabWindow(0, at.x(), at.y(), 1, 1).toImage().pixel(0, 0) == colour; });
}
