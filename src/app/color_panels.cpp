/*
 * Turns a colour control's class name into a new widget, and hands a caller's registrar each known
 * name together with a maker for it. Nothing is built at registration: a maker runs the name
 * lookup when it is called and returns a fresh widget each time.
 */
#include "app/color_panels.h"

#include "app/qkvcolorctrl.h"
#include "app/qkvcolorlist.h"
#include "app/qkvswatch.h"

namespace {

// Must match the names tested in make_color_control: one listed only here would be registered with
// a maker that returns null.
const char* const kColorControlNames[] = {"CFBColorCtrl", "FHsvCtrl",        "BHsvCtrl",         "CRSlider",
                                   "CGSlider",     "CBSlider",        "CHSlider",         "CSSlider",
                                   "CVSlider",     "QTSwatchControl", "CNamedColorList", "LayerMaskColorSlider"};

CNamedColorList* loaded_named_color_list()
{
    auto* list = new CNamedColorList();
    list->load(named_color_list_path());
    return list;
}

}  // namespace

QWidget* make_color_control(const QString& name)
{
    if (name == "CFBColorCtrl")
        return new CFBColorCtrl();
    if (name == "FHsvCtrl")
        return new FHsvCtrl();
    if (name == "BHsvCtrl")
        return new BHsvCtrl();
    if (name == "CRSlider")
        return new CRSlider();
    if (name == "CGSlider")
        return new CGSlider();
    if (name == "CBSlider")
        return new CBSlider();
    if (name == "CHSlider")
        return new CHSlider();
    if (name == "CSSlider")
        return new CSSlider();
    if (name == "CVSlider")
        return new CVSlider();
    if (name == "LayerMaskColorSlider")
        return new LayerMaskColorSlider();
    if (name == "QTSwatchControl")
        return new QTSwatchControl();
    if (name == "CNamedColorList")
        return loaded_named_color_list();
    return nullptr;
}

void register_color_panel_makers(const color_control_registrar& add)
{
    for (const char* name : kColorControlNames) {
        const QString class_name = QString::fromLatin1(name);
        // The name is captured by value, because the maker may be called after this loop's string
        // is gone.
        add(class_name, [class_name] { return make_color_control(class_name); });
    }
}
