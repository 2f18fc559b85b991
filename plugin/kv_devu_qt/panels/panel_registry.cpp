// The library's three panels, in the order the program numbers them.
#include "kv_devu_qt/panels/kv_plugin.h"
#include "kv_devu_qt/panels/lcolor_panel.h"
#include "kv_devu_qt/panels/llayer_mask_panel.h"
#include "kv_devu_qt/panels/llayer_panel.h"

namespace kvdevu {

namespace {

// A factory that fills a window's root with a new Panel, docked fill.
template <class Panel>
std::function<void(std::shared_ptr<LRootControl>)> fill_with() {
    return [](std::shared_ptr<LRootControl> root) {
        auto panel = std::make_shared<Panel>();
        panel->dock = 5;
        root->add_child(panel);
    };
}

std::shared_ptr<PanelInfo> panel(const char* id, const char* title_local, const char* title_en,
                                 std::function<void(std::shared_ptr<LRootControl>)> factory) {
    auto info = std::make_shared<PanelInfo>();
    info->id = id;
    info->title_local = title_local;
    info->title_en = title_en;
    info->dock_areas = 3;
    info->takes_focus = 0;
    info->factory = std::move(factory);
    return info;
}

}  // namespace

void register_builtin_panels(KVPlugin& plugin) {
    // "ﾚｲﾔｰﾏｽｸ+" in code page 932.
    plugin.register_panel(panel("layer_mask", "\xDA\xB2\xD4\xB0\xCF\xBD\xB8+", "layer mask+", fill_with<LLayerMaskPanel>()));
    plugin.register_panel(panel("layer", "layer+", "layer+", fill_with<LLayerPanel>()));
    plugin.register_panel(panel("color", "color+", "color+", fill_with<LColorPanel>()));
}

}  // namespace kvdevu
