#pragma once
// Holds QParamCheckBox, QParamSlider, QParamMenuList and the mode buttons (QKVToolModeButton and its kin, QBrushModeButton).
// Widgets bound at construction to one setting: a check box and sliders bound to a numbered
// parameter of the registry, a pick list base for the option pages, and the mode buttons bound
// to one value of a tool sub-mode. Each reads its caption, range and value from the setting and
// writes every user change straight back; the check box and the mode buttons follow changes
// made elsewhere.
#include <QPushButton>
#include <string>

#include "app/base/idle_handler.h"
#include "core/cslider.h"
#include "core/kv_widgets.h"

namespace paint {
class c_b_param;
}

// A check box bound to a boolean parameter; the idle step brings it in line with the variable.
class QParamCheckBox : public KVCheckBox, public paint::c_idle_handler_low {
public:
    QParamCheckBox();
    void on_idle(int32_t budget, uint8_t* done) override;
    void state_changed(int state);

    int param_id = 0;
    paint::c_b_param* record = nullptr;
    bool record_looked_up = false;
};

// A slider bound to an integer or double parameter (0: unbound); every change the user makes,
// drags included, is written back.
class QParamSlider : public KVSlider {
public:
    void on_value_changed() override;

    int param_id = 0;
};

// The same; the bucket and magic-wand pages use it for their size sliders.
class QParamSlider2 : public QParamSlider {};

// A menu list whose items come as Japanese / English pairs; subclasses fill it, call
// finish_items and choose the initial item; from then on a change of the current item reaches
// on_select.
class QParamMenuList : public KVMenuList {
public:
    QParamMenuList();
    // Appends a Japanese / English item (UTF-8), the language's text shown.
    void add_item(const char* japanese, const char* english, int id);
    // Sets ready.
    void finish_items();
};

// A checkable button standing for one value of a tool sub-mode.
class QKVToolModeButton : public QPushButton, public paint::QAppListener {
public:
    // The sub-mode kind (0 stroke, 1 lasso, 2 shape, 3 gradation) and its current value.
    virtual int kind() const = 0;
    virtual int current_mode() const = 0;
    virtual void btn_clicked() = 0;
    void on_tool_mode_changed(int tool, int kind) override;

    int mode = 0;
};

class QGradModeButton : public QKVToolModeButton {
public:
    int kind() const override { return 3; }
    int current_mode() const override;
    void btn_clicked() override;
};

class QLassoModeButton : public QKVToolModeButton {
public:
    int kind() const override { return 1; }
    int current_mode() const override;
    void btn_clicked() override;
};

class QShapeModeButton : public QKVToolModeButton {
public:
    int kind() const override { return 2; }
    int current_mode() const override;
    void btn_clicked() override;
};

class QBrushModeButton : public QPushButton, public paint::QAppListener {
public:
    void btn_clicked();
    void on_tool_mode_changed(int tool, int kind) override;

    int mode = 0;
};

QParamCheckBox* make_param_check_box(QWidget* parent, int id);
QParamSlider* make_param_slider(QWidget* parent, int id);
QParamSlider2* make_param_slider2(QWidget* parent, int id);
QBrushModeButton* make_brush_mode_button(QWidget* parent, int mode, const std::string& icon_file);
QGradModeButton* make_grad_mode_button(QWidget* parent, int mode, const std::string& icon_file);
QLassoModeButton* make_lasso_mode_button(QWidget* parent, int mode, const std::string& icon_file);
QShapeModeButton* make_shape_mode_button(QWidget* parent, int mode, const std::string& icon_file);
