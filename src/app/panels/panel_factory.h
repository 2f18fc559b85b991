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
