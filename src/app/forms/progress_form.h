#pragma once
// Holds CPsdForm.
// The progress window of a document load or save: the layer being converted and a bar, shown
// while the engine's progress form lives. It keeps its place under "psd_form".
#include <memory>

#include "core/cwidget.h"
#include "paint/formats/psd_form.h"

class QLabel;
class QProgressBar;

class CPsdForm : public CWidget {
public:
    // Placed at (100, 100) 230 x 60, moved to its stored place, and shown.
    CPsdForm();
    // Stores its place.
    ~CPsdForm() override;

    QLabel* label;
    QProgressBar* bar;
};

// Makes the engine's progress forms show a CPsdForm while they live; installed by the
// application for its life.
void install_psd_form_window();
void uninstall_psd_form_window();
