#pragma once
// Area app/panels: the dock panels' frame (the dock panel, the panel factory), the command
// buttons and the program-drawn buttons; its sub-areas brush, colour, layer and tool hold the
// panels themselves, each above this one in that order. It may use app/plugin_host and the
// areas below it.
//
// The panel factory: what each named dock holds, in order, and the makers that build its items
// by class name. A class without a maker gets a placeholder of its kind, 20 pixels high, that
// shows the class name in grey, so that docks lay out, stretch, fold and keep their state before
// the real panel exists.
//
// A panel's own code registers its makers in register_panel_makers (panel_makers.cpp): one
// register_panel_maker call per class name; a later registration replaces an earlier one.
//
// A dock's first show. OrvoBase makes the 32 named docks hidden or shown; only "layer_panel",
// "channel_panel", "key1_panel" and "vec_prs_panel" make their content at once. Any other dock
// makes it at its first visibility change (NDockWidget::make_content): an OrvoPanel whose
// build_content looks the dock's name up in the factory table and makes each item, in order and
// with its kind (header, from the top, from the bottom), by the maker registered for its class name
// with the item's argument (a brush parameter, a layer-property bit); a class without a maker gets
// a 20-pixel CPanelPlaceholder that shows its name, so layout, stretch, folding and the saved state
// already work. The GUI-scale broadcast follows when the scale is not 100. The panel lays its items
// out on every resize and relayout pass. A plug-in dock makes the plug-in's surface instead
// (make_plugin_surface: a KvpRootWidget for the plug-in and panel, unless a test set its own
// maker).
#include <QString>
#include <functional>
#include <vector>

#include "core/cwidget.h"

class OrvoPanel;

namespace paint {
class NPlugin;
}

// One item of a panel: kind 0 is the panel's header, 1 stacks from the top, 2 from the bottom.
// arg is the brush parameter of brush sliders and check boxes, the bit of a layer property
// check box, 0 otherwise.
struct panel_item {
    const char* class_name;
    int kind;
    int arg;
};

struct panel_entry {
    const char* dock_name;
    bool stretch_last;
    std::vector<panel_item> items;
};

// The entry of the dock name; null for a name without one (the panel stays empty).
const panel_entry* find_panel_entry(const QString& dock_name);

// Makes one item's widget for the panel; the panel adopts it.
using panel_maker = std::function<QWidget*(const panel_item& item, OrvoPanel& panel)>;
void register_panel_maker(const QString& class_name, panel_maker maker);
// True when a maker is registered for the class.
bool has_panel_maker(const QString& class_name);
// The registered maker's widget, or a placeholder.
QWidget* make_panel_widget(const panel_item& item, OrvoPanel& panel);
// Every maker the program has; called once, before the first panel is made.
void register_panel_makers();

// The native surface of a plug-in panel; a placeholder until the plug-in host provides one.
using plugin_surface_maker = std::function<QWidget*(paint::NPlugin* plugin, int panel_index)>;
void set_plugin_surface_maker(plugin_surface_maker maker);
QWidget* make_plugin_surface(paint::NPlugin* plugin, int panel_index);

// Stands in for a panel class that is not built yet.
class CPanelPlaceholder : public CWidget {
public:
    CPanelPlaceholder(const QString& class_name, int kind);

    QString class_name;
    int kind;

protected:
    void paintEvent(QPaintEvent* event) override;
};
