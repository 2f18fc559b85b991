// The makers of the panel classes the program has. A panel's code adds its own registration
// here; classes without a maker keep their placeholder.
#include <QResizeEvent>
#include <memory>

#include "app/panels/brush/brush_type_list.h"
#include "app/panels/colour/color_panels.h"
#include "app/panels/tool/modifier_click_panel.h"
#include "app/core/native_hosts.h"
#include "app/panels/command_buttons.h"
#include "app/panels/dock_panel.h"
#include "app/panels/panel_factory.h"
#include "app/panels/brush/brush_sets.h"
#include "app/panels/brush/tip_picker.h"
#include "app/panels/brush/brush_controls.h"
#include "app/panels/layer/channel_panel.h"
#include "app/panels/layer/layer_list.h"
#include "app/panels/layer/layer_controls.h"
#include "app/panels/brush/texture_picker.h"
#include "app/panels/tool/tool_options.h"
#include "app/panels/layer/pressure_editor.h"
#include "app/panels/tool/ruler_panel.h"
#include "app/panels/brush/sample_brushes.h"
#include "app/panels/tool/toolbox.h"
#include "core/vcvcl/twinhost.h"

namespace {

// A toolkit window inside a panel: the widget owns the control and keeps its host at its size.
class CNativeHostWidget : public CWidget {
public:
    // Takes ownership of hosted, so callers pass a fresh control and must not delete it. The same
    // pointer goes to the host, which only borrows it. Both members are set before the body runs.
    explicit CNativeHostWidget(sgui::TWinControl2* hosted) : control(hosted), host(new TWinHost(hosted, this))
    {
        // Has to come after host is set, because on_resize uses host without a null check.
        resize(100, 100);
    }
    ~CNativeHostWidget() override
    {
        // The order matters: the host refers to the control, so it goes first. Members are
        // destroyed before the QWidget base deletes its children, so a host left to that cleanup
        // would outlive the control.
        delete host;
        control.reset();
    }
    void on_resize(int w, int h) override { host->setGeometry(0, 0, w, h); }

    std::unique_ptr<sgui::TWinControl2> control;
    TWinHost* host;
};

// Whether a panel's widget takes its class name as its object name (the layer, layer-mask,
// channel and pen-pressure panels do).
enum class naming { none, by_class };

// Hands back the same pointer, so a maker can create, name and return its widget in one
// expression. Qt matches the object name in findChild and in "#name" style sheet selectors, so
// renaming a class string registered with by_class also changes what those find.
QWidget* named(QWidget* widget, const char* class_name, naming name)
{
    if (name == naming::by_class)
        widget->setObjectName(class_name);
    return widget;
}

// For panels that need nothing from their item: T must be constructible without arguments and
// convert to QWidget*.
template <class T>
void register_plain(const char* class_name, naming name = naming::none)
{
    // The lambda keeps the class_name pointer, not a copy of the text, so the string must outlive
    // the registration; the literals passed in this code do.
    register_panel_maker(class_name, [class_name, name](const panel_item&, OrvoPanel&) -> QWidget* {
        return named(new T, class_name, name);
    });
}

// A control bound to the brush or layer property its item names.
template <class T>
void register_bound(const char* class_name, naming name = naming::none)
{
    // item.arg is read when the panel is made, not when it is registered. One registration
    // therefore serves many items: two CBrushSlider items with args 3 and 5 give two sliders,
    // built with 3 and 5.
    register_panel_maker(class_name, [class_name, name](const panel_item& item, OrvoPanel&) -> QWidget* {
        return named(new T(item.arg), class_name, name);
    });
}

void register_layer_panel_makers()
{
    register_plain<LayerPopupButton>("LayerPopupButton", naming::by_class);
    register_plain<CLayerCmdCtrl>("CLayerCmdCtrl", naming::by_class);
    register_plain<LayerBlendModeCtrl>("LayerBlendModeCtrl", naming::by_class);
    register_plain<LayerOpacitySlider>("LayerOpacitySlider", naming::by_class);
    register_bound<LayerPropCheck>("LayerPropCheck", naming::by_class);
    register_plain<LayerCtrls>("LayerCtrls", naming::by_class);
    register_plain<PaintLayerMaskCheck>("PaintLayerMaskCheck", naming::by_class);
    register_plain<LayerMaskButtons>("LayerMaskButtons", naming::by_class);
    register_plain<QChannelButtons>("QChannelButtons", naming::by_class);
    register_plain<QChannelCtrls>("QChannelCtrls", naming::by_class);
    register_plain<QVecPrs>("QVecPrs", naming::by_class);
    // Runs once per registration pass, not for each QVecPrs that is made.
    install_vec_prs_sink();
}

}  // namespace

// The class strings are the keys by which panels are looked up, so each must match the name a
// panel item carries. The makers registered here are lambdas, and their widgets are created only
// when a maker is called.
void register_panel_makers()
{
    register_plain<CZoomCmdCtrl>("CZoomCmdCtrl");
    register_plain<CRotateCmdCtrl>("CRotateCmdCtrl");
    register_plain<CToolBox>("CToolBox");
    register_plain<QRulerCheck>("QRulerCheck");
    register_plain<QRulerType>("QRulerType");
    register_plain<QRulerHDiv>("QRulerHDiv");
    register_plain<QRulerVDiv>("QRulerVDiv");
    register_plain<CBrushTypeList>("CBrushTypeList");
    // The brush panels.
    register_bound<CBrushSlider>("CBrushSlider");
    register_bound<CBrushCheckBox>("CBrushCheckBox");
    register_bound<CBrushSplineCtrl>("CBrushSplineCtrl");
    register_plain<CBrushBlendModeCtrl>("CBrushBlendModeCtrl");
    register_plain<CBrushMixModeCtrl>("CBrushMixModeCtrl");
    register_plain<CBrushRotModeCtrl>("CBrushRotModeCtrl");
    register_plain<CBrushTextureEffectCtrl>("CBrushTextureEffectCtrl");
    register_plain<CBrushBitmapCtrl>("CBrushBitmapCtrl");
    register_plain<CTextureBitmapCtrl>("CTextureBitmapCtrl");
    register_plain<CBrushSampleList>("CBrushSampleList");
    register_plain<QBrushBitmapCtrl2>("QBrushBitmapCtrl2");
    register_plain<QTextureCtrl2>("QTextureCtrl2");
    register_plain<QBrushSetPanel>("QBrushSetPanel");
    register_panel_maker("TNaviCtrl", [](const panel_item& item, OrvoPanel& panel) -> QWidget* {
        auto* control = new TNaviCtrl;
        // A borrowed pointer: the control holds the navigator and the returned widget owns the
        // control, so panel.navigator is valid only while that widget lives.
        panel.navigator = control->navi.get();
        // The second navigator turns and mirrors with the view it follows.
        if (item.arg == 1)
            control->navi->set_follow_rotation(true);
        return new CNativeHostWidget(control);
    });
    // The tool options and the modifier-click panel.
    register_plain<QToolOptionPanel>("QToolOptionPanel");
    register_plain<Key1Ctrl>("Key1Ctrl");
    register_panel_maker("TLayerViewCtrl",
                         [](const panel_item&, OrvoPanel&) -> QWidget* { return new CNativeHostWidget(new TLayerViewCtrl); });
    register_layer_panel_makers();
    // Adapts the colour panels, whose makers take no arguments, to the common maker signature by
    // dropping the item and the panel. The inner lambda copies make, since the parameter is gone
    // once the adapter returns.
    register_color_panel_makers([](const QString& class_name, std::function<QWidget*()> make) {
        register_panel_maker(class_name, [make](const panel_item&, OrvoPanel&) { return make(); });
    });
}
