/*
 * Builds and runs the modal forms of the configuration menu. Each run function puts a form on the
 * stack and calls run_modal, which blocks until the form closes and gives 1 when accepted, 2
 * otherwise. Apart from the settings editor, the forms copy the current values into their controls
 * just before showing, and copy them back only when accepted. The shared state is the program's
 * parameters and each dock's auto_fold flag, so a cancelled form leaves them as they were.
 */
#include "app/window/config_forms.h"

#include <QCursor>
#include <QPushButton>
#include <algorithm>

#include "app/base/app_text.h"
#include "app/window/dock_window.h"
#include "app/forms/settings_editor.h"
#include "core/cslider.h"
#include "paint/settings/config.h"
#include "paint/settings/config_params.h"
#include "platform/win32_input.h"

namespace {

using paint::qt_text;
namespace params = paint::params;

constexpr char kConfigBrushSetKey[] = "config_brush_set_form";
constexpr char kConfigImeKey[] = "config_ime_form";
constexpr char kConfigTabletKey[] = "config_tablet_form";
constexpr char kConfigFoldKey[] = "config_tool_window_fold";

constexpr int kScreenLimit = 60000;

// Entry i belongs to boxes[i] of the input-method form, so the order here must match the order in
// which its constructor adds the boxes.
bool* const kImeFlags[4] = {&params::dialog_ime_on, &params::dialog_option_30021, &params::dialog_option_30022,
                            &params::dialog_option_30023};
// In the order left, top, right, bottom, the same as the labels and screen_edits of the tablet
// form.
int* const kScreenValues[4] = {&params::tablet_value_30011, &params::tablet_value_30012, &params::tablet_value_30013,
                               &params::tablet_value_30014};

QCheckBox* add_config_box(KVDialog& form, const char* japanese, const char* english)
{
    auto* box = new QCheckBox(qt_text(japanese, english));
    form.add_full_row(box);
    return box;
}

// The field's whole number within the parameter's range; text that is not a number gives 0.
int typed_screen_value(const QLineEdit* edit)
{
    bool ok = false;
    const long long value = edit->text().trimmed().toLongLong(&ok);
    // "70000" gives 60000 and "-70000" gives -60000; "abc" or an empty field gives 0. Reading as
    // long long lets 3000000000 be clamped too, where a 32-bit read would fail and give 0.
    return ok ? static_cast<int>(std::clamp<long long>(value, -kScreenLimit, kScreenLimit)) : 0;
}

}  // namespace

c_config_brush_set_form::c_config_brush_set_form() : slider(new CSlider)
{
    setWindowTitle(qt_text("ブラシ数", "num brush"));
    add_ok_cancel();
    slider->set_range(10, 40);
    slider->shown_max = 40;
    slider->one_decimal = 0;
    add_label_row(qt_text("ブラシ数(要再起動)", "num brush(require restart)"), slider, 120);
}

int c_config_brush_set_form::run_modal()
{
    // Loaded on each run rather than in the constructor, so the slider starts from the current
    // count.
    slider->set_value(params::brush_set_count);
    // False means the form was not accepted; returning here skips the write below.
    if (!run_form(*this, kConfigBrushSetKey))
        return 2;
    params::brush_set_count = static_cast<int>(slider->value);
    return 1;
}

c_config_ime_form::c_config_ime_form()
{
    label_width = 70;
    add_ok_cancel();
    boxes[0] = add_config_box(*this, "自動でIMEをONにする。(保存)", "Turn on IME automatically (Save)");
    boxes[1] = add_config_box(*this, "自動でIMEをONにする。(レイヤー名)", "Turn on IME automatically (Layer Name)");
    boxes[2] = add_config_box(*this, "自動でIMEをONにする。(ブラシセット名)", "Turn on IME automatically (Brush Set Name)");
    boxes[3] = add_config_box(*this, "自動でIMEをONにする。(ブラシ名)", "Turn on IME automatically (Brush Name)");
}

int c_config_ime_form::run_modal()
{
    for (int i = 0; i < 4; ++i)
        boxes[i]->setChecked(*kImeFlags[i]);
    if (!run_form(*this, kConfigImeKey))
        return 2;
    for (int i = 0; i < 4; ++i)
        *kImeFlags[i] = boxes[i]->isChecked();
    return 1;
}

c_config_tablet_form::c_config_tablet_form()
{
    label_width = 70;
    add_ok_cancel();
    use_tablet_coord = add_config_box(*this, "タブレットの座標を使用する", "use tablet coord");
    specify_screen = add_config_box(*this, "スクリーンの座標を指定する", "specify screen coord");
    const char* const labels[4][2] = {
        {"スクリーン左", "screen left"},
        {"スクリーン上", "screen top"},
        {"スクリーン右", "screen right"},
        {"スクリーン下", "screen bottom"},
    };
    for (int i = 0; i < 4; ++i) {
        screen_edits[i] = new CNumEdit(0);
        add_label_row(qt_text(labels[i][0], labels[i][1]), screen_edits[i], 0);
    }
    setMouseTracking(true);
    connect(&timer, &QTimer::timeout, this, &c_config_tablet_form::timeout);
    // Fires every 50 ms, about 20 times a second, from construction on. The timer is a member, so
    // it stops when the form is destroyed.
    timer.start(50);
}

void c_config_tablet_form::timeout()
{
    // Screen coordinates can be negative on a monitor left of or above the primary one, which is
    // why the fields accept negative numbers. The zeroed point gives the title defined numbers
    // even if the call fails.
    POINT p{};
    GetCursorPos(&p);
    setWindowTitle(QString::number(p.x) + "," + QString::number(p.y));
}

int c_config_tablet_form::run_modal()
{
    for (int i = 0; i < 4; ++i)
        screen_edits[i]->setText(QString::number(*kScreenValues[i]));
    specify_screen->setChecked(params::tablet_option_30010);
    use_tablet_coord->setChecked(params::tablet_option_30005);
    if (!run_form(*this, kConfigTabletKey))
        return 2;
    // Each field is limited on its own; left is not compared with right, nor top with bottom.
    for (int i = 0; i < 4; ++i)
        *kScreenValues[i] = typed_screen_value(screen_edits[i]);
    params::tablet_option_30010 = specify_screen->isChecked();
    params::tablet_option_30005 = use_tablet_coord->isChecked();
    return 1;
}

c_config_tool_window_fold::CheckBox::CheckBox(NDockWidget* dock) : QCheckBox(dock->title), dock(dock) {}

c_config_tool_window_fold::c_config_tool_window_fold(OrvoBase* window)
{
    setGeometry(100, 100, 200, 800);
    label_width = 50;
    add_ok_cancel();
    // Reads the window's docks without a null check, so the caller must pass a real window. The
    // boxes keep plain pointers to the docks, which therefore have to outlive the form.
    for (int i = 0; i < window->docks.size(); ++i) {
        auto* box = new CheckBox(window->docks[i]);
        boxes.push_back(box);
        add_full_row(box);
    }
}

int c_config_tool_window_fold::run_modal()
{
    for (CheckBox* box : boxes)
        box->setChecked(box->dock->auto_fold);
    if (!run_form(*this, kConfigFoldKey))
        return 2;
    // Goes through the boxes, not the window's dock list, so each flag returns to the dock it was
    // read from.
    for (CheckBox* box : boxes)
        box->dock->auto_fold = box->isChecked();
    return 1;
}

c_config_edit::c_config_edit(kv::KVEdit* editor) : editor(editor)
{
    label_width = 50;
    add_full_row(editor);
    add_ok_cancel();
}

void c_config_edit::on_resize(int w, int h)
{
    // The row layout runs first because the next line reads the OK button's position and then sets
    // the editor's final rectangle. With the button at x = 300 and h = 400, the editor is 260 wide
    // and 360 high, leaving 20 pixels on each side.
    layout_rows(w, h);
    editor->setGeometry(20, 20, ok_button->x() - 40, h - 40);
}

int c_config_edit::run_modal()
{
    // Places the editor for the current size before the form is shown, without waiting for a
    // resize.
    on_resize(width(), height());
    if (!run_dialog(*this))
        return 2;
    // The editor's choices are applied only at this point, so leaving by the return above discards
    // them.
    editor->apply();
    return 1;
}

namespace paint {

void run_config_layer_form()
{
    auto* editor = new kv::KVEdit;
    editor->add_text(qt_text("レイヤー透明度表示 ", "layer transparency "));
    // The editor is given the variable's address together with the two values it can take: 0 shows
    // decimals, 1 whole numbers.
    editor->add_select_int(qt_text("小数", "float"), 0, qt_text("整数", "int"), 1, &layer_opacity_display);
    c_config_edit form(editor);
    form.run_modal();
}

void run_config_brush_set_form()
{
    c_config_brush_set_form form;
    form.run_modal();
}

void run_config_tablet_form()
{
    c_config_tablet_form form;
    form.run_modal();
}

void run_config_tool_window_fold_form(OrvoBase* window)
{
    // The form's constructor reads window->docks at once, so a null window has to be turned away
    // here.
    if (!window)
        return;
    c_config_tool_window_fold form(window);
    form.run_modal();
}

void run_config_ime_form()
{
    c_config_ime_form form;
    form.run_modal();
}

}  // namespace paint
