// The makers of the panel classes the program has. A panel's code adds its own registration
// here; classes without a maker keep their placeholder.
#include <QResizeEvent>
#include <memory>

#include "app/brush_type_list.h"
#include "app/color_panels.h"
#include "app/key1ctrl.h"
#include "app/native_hosts.h"
#include "app/ncbtn.h"
#include "app/orvopanel.h"
#include "app/panel_factory.h"
#include "app/qkvchannel.h"
#include "app/qkvlayerctrl.h"
#include "app/qkvlayerprops.h"
#include "app/qkvtoolopt.h"
#include "app/qvecprs.h"
#include "app/ruler_panel.h"
#include "app/toolbox.h"
#include "core/vcvcl/twinhost.h"

namespace {

// A toolkit window inside a panel: the widget owns the control and keeps its host at its size.
class CNativeHostWidget : public CWidget {
public:
    explicit CNativeHostWidget(sgui::TWinControl2* hosted) : control(hosted), host(new TWinHost(hosted, this))
    {
        resize(100, 100);
    }
    ~CNativeHostWidget() override
    {
        delete host;
        control.reset();
    }
    void on_resize(int w, int h) override { host->setGeometry(0, 0, w, h); }

    std::unique_ptr<sgui::TWinControl2> control;
    TWinHost* host;
};

template <class T>
void register_plain(const char* class_name)
{
    register_panel_maker(class_name, [](const panel_item&, OrvoPanel&) -> QWidget* { return new T; });
}

// The layer, layer-mask, channel and pen-pressure panels, each named after its class.
template <class T>
void register_named(const char* class_name)
{
    register_panel_maker(class_name, [class_name](const panel_item&, OrvoPanel&) -> QWidget* {
        QWidget* widget = new T;
        widget->setObjectName(class_name);
        return widget;
    });
}

void register_layer_panel_makers()
{
    register_named<LayerPopupButton>("LayerPopupButton");
    register_named<CLayerCmdCtrl>("CLayerCmdCtrl");
    register_named<LayerBlendModeCtrl>("LayerBlendModeCtrl");
    register_named<LayerOpacitySlider>("LayerOpacitySlider");
    register_panel_maker("LayerPropCheck", [](const panel_item& item, OrvoPanel&) -> QWidget* {
        QWidget* widget = new LayerPropCheck(item.arg);
        widget->setObjectName("LayerPropCheck");
        return widget;
    });
    register_named<LayerCtrls>("LayerCtrls");
    register_named<PaintLayerMaskCheck>("PaintLayerMaskCheck");
    register_named<LayerMaskButtons>("LayerMaskButtons");
    register_named<QChannelButtons>("QChannelButtons");
    register_named<QChannelCtrls>("QChannelCtrls");
    register_named<QVecPrs>("QVecPrs");
    install_vec_prs_sink();
}

}  // namespace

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
    register_panel_maker("TNaviCtrl", [](const panel_item& item, OrvoPanel& panel) -> QWidget* {
        auto* control = new TNaviCtrl;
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
    register_color_panel_makers([](const QString& class_name, std::function<QWidget*()> make) {
        register_panel_maker(class_name, [make](const panel_item&, OrvoPanel&) { return make(); });
    });
}
