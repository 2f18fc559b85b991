/*
 * Turns a class name into a new colour widget. One table pairs each name with a plain maker
 * function; make_color_control searches it for a single widget, and register_color_panel_makers
 * hands the same pairs to a factory, so a control added to the table reaches both.
 */
#include "app/panels/colour/color_panels.h"

#include "app/panels/colour/color_controls.h"
#include "app/panels/colour/named_color_list.h"
#include "app/panels/colour/swatch_panel.h"

namespace {

template <class T>
QWidget* make_plain()
{
    return new T();
}

// The list's constructor leaves it empty, so this maker also reads the file; make_plain only
// constructs.
QWidget* make_loaded_named_color_list()
{
    auto* list = new CNamedColorList();
    list->load(named_color_list_path());
    return list;
}

// Every colour control's class name with its maker, in the order the panel factory gets them.
const struct {
    const char* name;
    QWidget* (*make)();
} kColorControls[] = {
    {"CFBColorCtrl", make_plain<CFBColorCtrl>},
    {"FHsvCtrl", make_plain<FHsvCtrl>},
    {"BHsvCtrl", make_plain<BHsvCtrl>},
    {"CRSlider", make_plain<CRSlider>},
    {"CGSlider", make_plain<CGSlider>},
    {"CBSlider", make_plain<CBSlider>},
    {"CHSlider", make_plain<CHSlider>},
    {"CSSlider", make_plain<CSSlider>},
    {"CVSlider", make_plain<CVSlider>},
    {"QTSwatchControl", make_plain<QTSwatchControl>},
    {"CNamedColorList", make_loaded_named_color_list},
    {"LayerMaskColorSlider", make_plain<LayerMaskColorSlider>},
};

}  // namespace

QWidget* make_color_control(const QString& name)
{
    for (const auto& control : kColorControls)
        if (name == QLatin1String(control.name))
            return control.make();
    // A name outside the table, or one that differs in case, ends here.
    return nullptr;
}

void register_color_panel_makers(const color_control_registrar& add)
{
    for (const auto& control : kColorControls)
        add(QString::fromLatin1(control.name), control.make);
}
