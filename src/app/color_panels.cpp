#include "app/color_panels.h"

#include <QResizeEvent>

#include "app/qkvcolorctrl.h"
#include "app/qkvcolorlist.h"
#include "app/qkvswatch.h"

namespace {

const char* const kPanelNames[] = {"color_panel",  "back_color_panel", "rgb_slider_panel", "hsv_slider_panel",
                                   "swatch_panel", "color_list_panel", "layer_mask_panel"};

ColorPanelColumn* column_of(std::initializer_list<QWidget*> controls)
{
    auto* column = new ColorPanelColumn();
    for (QWidget* control : controls)
        column->add(control);
    column->resize(150, column->relayout());
    return column;
}

}  // namespace

void ColorPanelColumn::add(QWidget* control) { control->setParent(this); }

int ColorPanelColumn::relayout()
{
    int y = 0;
    const int w = width();
    for (QObject* child : children()) {
        auto* control = qobject_cast<QWidget*>(child);
        if (!control)
            continue;
        if (auto* picker = dynamic_cast<HsvCtrl*>(control)) {
            const int side = std::max(w, picker->minimumWidth());
            picker->setGeometry(0, y, side, picker->preferred_height(side));
        } else if (dynamic_cast<CFBColorCtrl*>(control)) {
            control->move(0, y);
        } else {
            control->setGeometry(0, y, w, control->height());
        }
        y += control->height();
    }
    return y;
}

void ColorPanelColumn::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

QWidget* make_color_panel(const QString& name)
{
    if (name == "color_panel")
        return column_of({new CFBColorCtrl(), new FHsvCtrl()});
    if (name == "back_color_panel")
        return column_of({new BHsvCtrl()});
    if (name == "rgb_slider_panel")
        return column_of({new CRSlider(), new CGSlider(), new CBSlider()});
    if (name == "hsv_slider_panel")
        return column_of({new CHSlider(), new CSSlider(), new CVSlider()});
    if (name == "layer_mask_panel")
        return column_of({new LayerMaskColorSlider()});
    if (name == "swatch_panel")
        return new QTSwatchControl();
    if (name == "color_list_panel") {
        auto* list = new CNamedColorList();
        list->load(named_color_list_path());
        return list;
    }
    return nullptr;
}

void register_color_panel_makers(const color_panel_registrar& add)
{
    for (const char* name : kPanelNames) {
        const QString key = QString::fromLatin1(name);
        add(key, [key] { return make_color_panel(key); });
    }
}
