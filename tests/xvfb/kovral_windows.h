#pragma once
// The program's windows on the display, found with xdotool, and its icons in a screenshot.
#include <QElapsedTimer>
#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QStringList>
#include <QThread>

#include "common/program_output.h"
#include "common/waiting.h"

// The visible top-level windows titled "Kovral" (the main window and any message box).
inline QStringList kovral_windows()
{
    const QString out = program_output("xdotool", {"search", "--onlyvisible", "--name", "^Kovral$"});
    return out.isEmpty() ? QStringList() : out.split('\n');
}

// Waits until `count` windows show (or the time runs out) and answers them. The default limit is
// a program's start: the first window of a start on a busy machine.
inline QStringList wait_for_windows(int count, int ms = kStartLimitMs)
{
    QStringList windows;
    wait_until([&] { return (windows = kovral_windows()).size() == count; }, ms);
    return windows;
}

// Whether no window of the program shows, once the display has taken away those of a program
// that ended.
inline bool no_program_window_left()
{
    return wait_until([] { return kovral_windows().isEmpty(); });
}

// Where the window shows on the screen, as xdotool reports it.
inline QRect window_rect(const QString& id)
{
    QRect rect;
    for (const QString& line : program_output("xdotool", {"getwindowgeometry", "--shell", id}).split('\n')) {
        const QString value = line.section('=', 1);
        if (line.startsWith("X="))
            rect.moveLeft(value.toInt());
        else if (line.startsWith("Y="))
            rect.moveTop(value.toInt());
        else if (line.startsWith("WIDTH="))
            rect.setWidth(value.toInt());
        else if (line.startsWith("HEIGHT="))
            rect.setHeight(value.toInt());
    }
    return rect;
}

// The popups of open menus the program shows: its untitled windows, which carry the program's
// name in lower case (xdotool's search ignores case, so the names are compared here).
inline QStringList menu_popups(const QProcess& program)
{
    const QString out =
        program_output("xdotool", {"search", "--onlyvisible", "--pid", QString::number(program.processId())});
    QStringList popups;
    for (const QString& id : out.split('\n', Qt::SkipEmptyParts))
        if (program_output("xdotool", {"getwindowname", id}) == "kovral")
            popups << id;
    return popups;
}

inline int open_popups_of(const QProcess& program)
{
    return menu_popups(program).size();
}

// Clicks the menu title at (x, y) of the window; whether the menu's popup showed. Keys typed once
// it shows go to the menu. A menu entry that runs a while keeps its menu's popup on the screen
// until it ends: the click waits for that.
inline bool open_menu(const QProcess& program, const QString& window, int x, int y)
{
    if (!wait_until([&] { return open_popups_of(program) == 0; }))
        return false;
    run_helper("xdotool", {"mousemove", "--window", window, QString::number(x), QString::number(y)});
    run_helper("xdotool", {"click", "1"});
    return wait_until([&] { return open_popups_of(program) > 0; });
}

// Waits until `count` windows show, or the program ends, or the time runs out; the windows.
inline QStringList wait_for_windows_or_end(int count, QProcess& program, int ms = kStateLimitMs)
{
    QElapsedTimer timer;
    timer.start();
    QStringList windows = kovral_windows();
    while (windows.size() != count && program.state() != QProcess::NotRunning && timer.elapsed() < ms) {
        program.waitForFinished(100);
        windows = kovral_windows();
    }
    return windows;
}

// Where the icon file's middle shows in the screenshot (its top-left corner); (-1, -1) when not.
inline QPoint find_icon(const QImage& shot, const QString& icon_path)
{
    const QImage icon = QImage(icon_path).convertToFormat(QImage::Format_RGB32);
    if (icon.isNull())
        return {-1, -1};
    for (int y = 0; y + icon.height() <= shot.height(); ++y)
        for (int x = 0; x + icon.width() <= shot.width(); ++x) {
            bool same = true;
            for (int iy = 4; iy < icon.height() - 4 && same; ++iy)
                for (int ix = 2; ix < icon.width() - 2 && same; ++ix)
                    same = (shot.pixel(x + ix, y + iy) & 0xFFFFFF) == (icon.pixel(ix, iy) & 0xFFFFFF);
            if (same)
                return {x, y};
        }
    return {-1, -1};
}
