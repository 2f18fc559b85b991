#pragma once
// Holds TScriptForm.
// The script window: a plain text window without parent that lists the script host's messages
// (compile errors and warnings, run-time exceptions) and what scripts print. The newest line is
// kept in sight, also for lines that came while the window was closed, and the window opens
// beside the current main window.
#include <string>

#include <QPoint>
#include <QRect>
#include <QSize>

#include "core/cwidget.h"

class QPlainTextEdit;

namespace paint::nas {

class TScriptForm : public CWidget {
public:
    TScriptForm();

    // Appends one line (code page 932) and scrolls to it.
    void append(const std::string& text);
    // Shows the window without taking the focus from the canvas; a window that was not showing
    // opens beside the current main window.
    void show_form();
    // Every line appended so far, one per line (UTF-8).
    std::string text() const;

private:
    QPlainTextEdit* edit;
};

// Where a window (frame) of the size opens beside the main window's frame: to its right, else to
// its left, level with its top, within the screen's free area. Where neither side has room, in
// the screen's bottom-right corner, but not above the main window's menu bar (its bottom edge).
QPoint script_window_place(const QRect& main_window, int menu_bottom, const QRect& screen, QSize size);

}  // namespace paint::nas
