#pragma once
// Holds TScriptForm.
// The script window: a plain text window without parent that lists the script host's messages
// (compile errors and warnings, run-time exceptions) and what scripts print.
#include <string>

#include "core/cwidget.h"

class QPlainTextEdit;

namespace paint::nas {

class TScriptForm : public CWidget {
public:
    TScriptForm();

    // Appends one line (code page 932).
    void append(const std::string& text);
    // Shows the window without taking the focus from the canvas.
    void show_form();
    // Every line appended so far, one per line (UTF-8).
    std::string text() const;

private:
    QPlainTextEdit* edit;
};

}  // namespace paint::nas
