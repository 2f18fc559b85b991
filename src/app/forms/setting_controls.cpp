/*
 * Ties widgets to settings: parameter widgets carry a parameter id, mode buttons carry the mode
 * they stand for. The make functions create a widget, give it its id or mode and load the present
 * state. User changes then go out through state_changed, on_value_changed or btn_clicked, while
 * changes from elsewhere come in through on_idle for check boxes and on_tool_mode_changed for
 * buttons; sliders load their value only when made. The configuration and the tool data may be
 * absent, so each use tests the pointer first.
 */
#include "app/forms/setting_controls.h"

#include <QFile>
#include <QIcon>
#include <QPixmap>

#include "app/base/app_dirs.h"
#include "app/base/app_text.h"
#include "paint/settings/config.h"
#include "paint/tools/tool_data.h"
#include "platform/cp932.h"

using namespace paint;

QParamCheckBox::QParamCheckBox()
{
    // A click or the Tab key does not move the keyboard focus to the box.
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QCheckBox::stateChanged, this, [this](int state) { state_changed(state); });
}

void QParamCheckBox::state_changed(int)
{
    // Also runs when the program calls setChecked, as on_idle does; the value just read is then
    // written back unchanged. An id of 0 means unbound and writes nothing.
    if (param_id != 0 && get_config())
        get_config()->set_bool_param(param_id, isChecked());
}

void QParamCheckBox::on_idle(int32_t, uint8_t*)
{
    // The registry is searched once, at the first idle step, and a failed search is remembered
    // too. So param_id has to be set before idle steps begin.
    if (!record_looked_up) {
        record_looked_up = true;
        record = get_config() ? get_config()->find_b_param(param_id) : nullptr;
    }
    // The variable wins over the box: whatever changed it, the box follows at the next idle step.
    if (record && record->variable && isChecked() != *record->variable)
        setChecked(*record->variable);
}

QParamCheckBox* make_param_check_box(QWidget* parent, int id)
{
    auto* box = new QParamCheckBox;
    // Set before the state is loaded, since setChecked below can already reach state_changed.
    box->param_id = id;
    if (c_config* config = get_config())
        if (c_b_param* record = config->find_b_param(id)) {
            box->setText(from_program(record->label));
            // A record without a variable shows as unchecked.
            box->setChecked(record->variable && *record->variable);
        }
    box->setParent(parent);
    return box;
}

void QParamSlider::on_value_changed()
{
    // Integer and double parameters share this one call; the id alone tells which setting is
    // meant.
    if (param_id != 0 && get_config())
        get_config()->set_number_param(param_id, value);
}

namespace {

template <class Slider>
Slider* make_slider(QWidget* parent, int id)
{
    auto* slider = new Slider;
    slider->param_id = id;
    if (c_config* config = get_config()) {
        // Integer parameters are looked up first, doubles only when that fails. An id found in
        // neither leaves the slider with its built-in caption, range and value, though still bound
        // to the id.
        if (c_i_param* record = config->find_i_param(id)) {
            // Set for whole numbers only; a double parameter keeps the slider's own setting.
            slider->one_decimal = 0;
            slider->set_caption(from_program(record->label));
            slider->set_range(record->min, record->max);
            slider->shown_max = record->display_max;
            // A record that has no variable behind it shows its default value.
            slider->set_value(record->variable ? *record->variable : record->default_value);
        } else if (c_d_param* d = config->find_d_param(id)) {
            slider->set_caption(from_program(d->label));
            slider->set_range(d->min, d->max);
            slider->shown_max = d->display_max;
            slider->set_value(d->variable ? *d->variable : d->default_value);
        }
    }
    slider->setParent(parent);
    return slider;
}

// The icon of a mode button from the program's "/icon/" folder; none when the file is missing.
void set_mode_icon(QPushButton& button, const std::string& icon_file)
{
    // The file name arrives in CP932 and has to become Unicode before Qt can look for it.
    const QString path = get_app_dir() + "/icon/" + QString::fromStdString(kvplatform::cp932_to_utf8(icon_file));
    if (!QFile::exists(path))
        return;
    const QPixmap pixmap(path);
    button.setIcon(QIcon(pixmap));
    // Drawn at the picture's own size; Qt's standard icon size would shrink a larger one.
    button.setIconSize(pixmap.size());
}

template <class Button>
Button* make_mode_button(QWidget* parent, int mode, const std::string& icon_file, bool white)
{
    auto* button = new Button;
    button->setFocusPolicy(Qt::NoFocus);
    button->setCheckable(true);
    // Listens to clicked, which setChecked does not send, so a button updated by
    // on_tool_mode_changed does not write the mode again. As a template this serves
    // QBrushModeButton too, which has no base class in common with the others that declares
    // btn_clicked.
    QObject::connect(button, &QPushButton::clicked, button, [button] { button->btn_clicked(); });
    if (white)
        button->setStyleSheet("QPushButton {background-color: #FFFFFF}");
    button->mode = mode;
    button->setParent(parent);
    set_mode_icon(*button, icon_file);
    return button;
}

int brush_stroke_mode()
{
    const c_tool_data* data = get_tool_data();
    return data ? data->stroke_mode : 0;
}

}  // namespace

QParamSlider* make_param_slider(QWidget* parent, int id)
{
    return make_slider<QParamSlider>(parent, id);
}

QParamSlider2* make_param_slider2(QWidget* parent, int id)
{
    return make_slider<QParamSlider2>(parent, id);
}

QParamMenuList::QParamMenuList()
{
    setFocusPolicy(Qt::NoFocus);
}

void QParamMenuList::add_item(const char* japanese, const char* english, int id)
{
    // Named with its class because the three-argument add_item here hides the base's.
    CMenuList::add_item(qt_text(japanese, english), id);
}

void QParamMenuList::finish_items()
{
    // Called after the items are in: adding the first item to an empty combo box already changes
    // the current index, and that is no choice of the user's.
    ready = true;
}

void QKVToolModeButton::on_tool_mode_changed(int, int changed_kind)
{
    // Each button of the kind compares its own mode, so no button group is needed: when the lasso
    // mode becomes 2, the button with mode 2 is checked and the other lasso buttons are unchecked.
    // Other kinds are ignored.
    if (changed_kind == kind() && get_tool_data())
        setChecked(mode == current_mode());
}

int QGradModeButton::current_mode() const
{
    return get_tool_data() ? get_tool_data()->gradation_shape() : 0;
}

void QGradModeButton::btn_clicked()
{
    if (c_tool_data* data = get_tool_data())
        data->set_gradation_shape(mode);
}

int QLassoModeButton::current_mode() const
{
    return get_tool_data() ? get_tool_data()->lasso_mode() : 0;
}

void QLassoModeButton::btn_clicked()
{
    if (c_tool_data* data = get_tool_data())
        data->set_lasso_mode(mode);
}

int QShapeModeButton::current_mode() const
{
    return get_tool_data() ? get_tool_data()->shape_mode() : 0;
}

void QShapeModeButton::btn_clicked()
{
    if (c_tool_data* data = get_tool_data())
        data->set_shape_mode(mode);
}

void QBrushModeButton::btn_clicked()
{
    if (c_tool_data* data = get_tool_data())
        data->set_stroke_mode(mode);
}

void QBrushModeButton::on_tool_mode_changed(int, int kind)
{
    // Not derived from QKVToolModeButton, so it tests for the stroke kind, 0, itself.
    if (kind == 0 && get_tool_data())
        setChecked(mode == brush_stroke_mode());
}

QBrushModeButton* make_brush_mode_button(QWidget* parent, int mode, const std::string& icon_file)
{
    auto* button = make_mode_button<QBrushModeButton>(parent, mode, icon_file, true);
    // The listener only reports later changes, so the state at creation is read here.
    if (get_tool_data())
        button->setChecked(mode == brush_stroke_mode());
    return button;
}

namespace {

template <class Button>
Button* make_tool_mode_button(QWidget* parent, int mode, const std::string& icon_file, bool white)
{
    auto* button = make_mode_button<Button>(parent, mode, icon_file, white);
    // Without tool data the button stays unchecked; otherwise mode 0 would match the 0 that
    // current_mode() falls back to.
    if (get_tool_data())
        button->setChecked(mode == button->current_mode());
    return button;
}

}  // namespace

QGradModeButton* make_grad_mode_button(QWidget* parent, int mode, const std::string& icon_file)
{
    return make_tool_mode_button<QGradModeButton>(parent, mode, icon_file, true);
}

QLassoModeButton* make_lasso_mode_button(QWidget* parent, int mode, const std::string& icon_file)
{
    return make_tool_mode_button<QLassoModeButton>(parent, mode, icon_file, false);
}

QShapeModeButton* make_shape_mode_button(QWidget* parent, int mode, const std::string& icon_file)
{
    return make_tool_mode_button<QShapeModeButton>(parent, mode, icon_file, false);
}
