/*
 * Keeps the ruler controls in step with the program's state. The check box works both ways: a
 * click flips the current picture's ruler, and idle calls copy the picture's flag back into the
 * tick. The kind list starts from the current ruler type and writes choices straight back. The
 * slider loads its label, range and value from a numbered parameter of the configuration and sends
 * changes to it by the same id.
 */
#include "app/panels/tool/ruler_panel.h"

#include "app/base/app_text.h"
#include "app/core/app_object.h"
#include "paint/canvas/canvas_ruler.h"
#include "paint/picture/pic.h"
#include "paint/seams/app_picture_services.h"
#include "paint/settings/config.h"
#include "platform/cp932.h"

namespace {


QString label_text(const std::string& cp932)
{
    return paint::from_program(cp932);
}

}  // namespace

QRulerCheck::QRulerCheck() : NCheckBox(paint::qt_text("定規", "ruler")) {}

void QRulerCheck::on_toggled()
{
    // The service toggles rather than sets, so it is called just when flag and tick differ;
    // calling it when they agree would switch the ruler the wrong way.
    paint::Pic* pic = get_current_pic();
    if (pic && (pic->ruler_shown != 0) != ticked)
        paint::toggle_picture_ruler(pic);
}

void QRulerCheck::on_idle(int32_t, uint8_t*)
{
    const paint::Pic* pic = get_current_pic();
    if (pic && (pic->ruler_shown != 0) != ticked)
        set_ticked(pic->ruler_shown != 0);
}

QRulerType::QRulerType()
{
    // Table order is menu order; the type numbers passed to set_ruler_type do not follow it.
    const struct {
        const char* japanese;
        const char* english;
        int type;
    } kinds[] = {
        {"直線", "line", 1},     {"集中線", "", 3},         {"平行線", "", 2},
        {"曲線", "curve", 5},    {"円", "circle", 4},       {"同心円", "", 9},
        {"楕円", "ellipse", 6},  {"パースグリッド1", "", 7}, {"パースグリッド2", "", 8},
    };
    setFocusPolicy(Qt::NoFocus);
    setGeometry(0, 0, 100, 20);
    for (const auto& kind : kinds)
        add_item(paint::qt_text(kind.japanese, kind.english), kind.type);
    ready = true;
    select_id(paint::get_ruler_type());
}

void QRulerType::on_select(int id)
{
    paint::set_ruler_type(id);
}

void QKVSlider::bind(int id)
{
    // Stored before the configuration is looked up, so on_value_changed can still find the
    // parameter if the configuration appears later.
    param_id = id;
    const paint::c_config* config = get_config();
    if (!config)
        return;
    // Integer parameters are searched first and win if an id is in both tables. One without a
    // variable shows its default value.
    if (const paint::c_i_param* param = config->find_i_param(id)) {
        caption = label_text(param->label);
        one_decimal = 0;
        set_range(param->min, param->max);
        shown_max = param->display_max;
        set_value(param->variable ? *param->variable : param->default_value);
        return;
    }
    if (const paint::c_d_param* param = config->find_d_param(id)) {
        caption = label_text(param->label);
        set_range(param->min, param->max);
        shown_max = param->display_max;
        set_value(param->variable ? *param->variable : param->default_value);
    }
}

void QKVSlider::on_value_changed()
{
    paint::c_config* config = get_config();
    // An id of 0 means the slider is unbound; an id in neither table writes nothing.
    if (param_id != 0 && config && (config->find_i_param(param_id) || config->find_d_param(param_id)))
        config->set_number_param(param_id, value);
}
