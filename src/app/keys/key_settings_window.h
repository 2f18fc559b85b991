#pragma once
// Holds QKeyForm and its parts (QKeyWidget and its kin).
// The key-settings window: press a key (alone or with one modifier) and edit, in place, the
// record of the key-binding tables that fires for it: the tool, brush, colour and layer it sets
// while the key is used. The title shows the key and the label the command that the command
// table binds to the same key, so a clash is seen.
#include <QCheckBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <string>

#include "core/cwidget.h"
#include "paint/seams/app_listener.h"

namespace paint {
struct c_key_cmd2;
}

class QKeyForm;

// The window's own names of virtual keys ("Tab;", "*" for the keypad's multiply, "\" for 0xE2,
// any other key as the character of its low byte), code page 932.
std::string key_form_key_name(int virtual_key);

// A part of the window: a check box, an update button and what the part adds.
class QKeyWidget : public CWidget {
public:
    // The part's check box and buttons take no keyboard focus, so every key reaches the window.
    using CheckBox = QCheckBox;
    using Button = QPushButton;
    QKeyWidget(QKeyForm* form, const QString& check_text, const QString& button_text);
    void on_resize(int w, int h) override;

    QKeyForm* form;
    CheckBox* check;
    Button* update_button;

protected:
    void paintEvent(QPaintEvent* event) override;
    // GUI scale / 100.
    float x_scale() const;
};

// A preview showing an 8-bit text right-aligned.
class QKeyFormTextPreview : public CWidget {
public:
    std::string text;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class QKeyFormColor : public QKeyWidget {
public:
    class ColorPreview : public CWidget {
    public:
        unsigned char rgb[3] = {0, 0, 0};
        bool transparent = false;

    protected:
        void paintEvent(QPaintEvent* event) override;
    };

    explicit QKeyFormColor(QKeyForm* form);
    void on_resize(int w, int h) override;
    void set_color_btnClick();
    void on_click_color_chk();
    void refresh();

    ColorPreview* preview;
};

class QKeyFormBrush : public QKeyWidget {
public:
    explicit QKeyFormBrush(QKeyForm* form);
    void set_brush_btnClick();
    void on_click_brush_chk();
};

class QKeyFormLayer : public QKeyWidget {
public:
    using LayerPreview = QKeyFormTextPreview;
    explicit QKeyFormLayer(QKeyForm* form);
    void on_resize(int w, int h) override;
    void set_layer_btnClick();
    void on_click_layer_chk();
    void refresh();

    LayerPreview* preview;
};

class QKeyFormTool : public QKeyWidget {
public:
    using ToolPreview = QKeyFormTextPreview;
    explicit QKeyFormTool(QKeyForm* form);
    void on_resize(int w, int h) override;
    void set_tool_btnClick();
    void select_tool_btnClick();
    void on_click_tool_chk();
    // The menu's "ruler move" entry.
    void choose_ruler_move();
    void refresh();

    Button* select_button;
    ToolPreview* preview;
    QMenu menu;
};

class QKeyForm : public QMainWindow, public paint::QAppListener {
public:
    // Its label and check boxes take no keyboard focus either.
    using Label = QLabel;
    using CheckBox = QCheckBox;
    QKeyForm();

    void layout();
    void update_title();
    void on_gui_scale_relayout(int percent) override;

    // The key handling, by virtual key.
    void key_down(int virtual_key);
    void key_up(int virtual_key);

    void on_click_active();
    void on_click_temp_chk();
    void on_click_prior_chk();

    bool alt_held = false, shift_held = false, ctrl_held = false;
    // No key has been pressed while 0.
    int last_key = 0;
    bool press_alt = false, press_shift = false, press_ctrl = false;
    paint::c_key_cmd2* binding = nullptr;

    Label* label;
    CheckBox* effective_box;
    CheckBox* temp_box;
    CheckBox* prior_box;
    QKeyFormColor* color_part;
    QKeyFormBrush* brush_part;
    QKeyFormLayer* layer_part;
    QKeyFormTool* tool_part;

protected:
    void moveEvent(QMoveEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
};

// Sets a check box and a record's flag together.
void mark_key_field(bool& field, QCheckBox& box);
