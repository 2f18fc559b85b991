#pragma once
// The forms of the configuration menu, which edit program settings rather than a picture: the
// number of brush sets, when the input method opens by itself, how the pen tablet maps to the
// screen, which docks fold by themselves, and the settings editor. Each writes only on OK.
#include <QCheckBox>
#include <QTimer>
#include <vector>

#include "app/forms/modal_form.h"

class CSlider;
class NDockWidget;
class OrvoBase;

namespace kv {
class KVEdit;
}

class c_config_brush_set_form : public KVDialog {
public:
    c_config_brush_set_form();
    int run_modal() override;

    CSlider* slider;
};

class c_config_ime_form : public KVDialog {
public:
    c_config_ime_form();
    int run_modal() override;

    QCheckBox* boxes[4];  // parameters 30020 to 30023
};

class c_config_tablet_form : public KVDialog {
public:
    c_config_tablet_form();
    int run_modal() override;
    // The pointer's screen position into the title, for the screen fields.
    void timeout();

    QCheckBox* use_tablet_coord;     // 30005
    QCheckBox* specify_screen;       // 30010
    CNumEdit* screen_edits[4];       // 30011 to 30014: left, top, right, bottom
    QTimer timer;
};

class c_config_tool_window_fold : public KVDialog {
public:
    // One box per dock of the window, plug-in docks included.
    class CheckBox : public QCheckBox {
    public:
        explicit CheckBox(NDockWidget* dock);
        NDockWidget* dock;
    };

    explicit c_config_tool_window_fold(OrvoBase* window);
    int run_modal() override;

    std::vector<CheckBox*> boxes;
};

// The settings editor in a form; OK applies its choices.
class c_config_edit : public KVDialog {
public:
    explicit c_config_edit(kv::KVEdit* editor);
    void on_resize(int w, int h) override;
    int run_modal() override;

    kv::KVEdit* editor;
};

namespace paint {

// The configuration menu's entries: each builds its form, runs it and destroys it.
void run_config_layer_form();
void run_config_brush_set_form();
void run_config_tablet_form();
void run_config_tool_window_fold_form(OrvoBase* window);
void run_config_ime_form();

}  // namespace paint
