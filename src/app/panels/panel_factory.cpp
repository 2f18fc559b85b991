#include "app/panels/panel_factory.h"

#include <QHash>
#include <QPainter>

#include "app/plugin_host/plugin_window.h"

namespace {

// The class names are the keys of the registry and must match the registered names exactly, or the
// dock gets a placeholder. A class may occur several times, as CRSlider does in two docks and
// LayerPropCheck twice in layer_panel with the numbers 32 and 8, so its maker must be able to
// build more than one widget and tell the items apart.
const std::vector<panel_entry>& panel_table()
{
    static const std::vector<panel_entry> table = {
        {"color_panel", false, {{"CFBColorCtrl", 1, 0}, {"FHsvCtrl", 1, 0}, {"CRSlider", 1, 0}, {"CGSlider", 1, 0}, {"CBSlider", 1, 0}}},
        {"back_color_panel", false, {{"BHsvCtrl", 1, 0}}},
        {"rgb_slider_panel", false, {{"CRSlider", 1, 0}, {"CGSlider", 1, 0}, {"CBSlider", 1, 0}}},
        {"hsv_slider_panel", false, {{"CHSlider", 1, 0}, {"CSSlider", 1, 0}, {"CVSlider", 1, 0}}},
        {"color_list_panel", true, {{"CNamedColorList", 1, 0}}},
        {"swatch_panel", false, {{"QTSwatchControl", 1, 0}}},
        {"brush_panel", false,
         {{"CBrushBitmapCtrl", 1, 0}, {"CBrushBlendModeCtrl", 1, 0}, {"CBrushSlider", 1, 1}, {"CBrushSlider", 1, 2},
          {"CBrushSlider", 1, 48}, {"CBrushSlider", 1, 3}, {"CTextureBitmapCtrl", 1, 0}, {"CBrushTextureEffectCtrl", 1, 0},
          {"CBrushSlider", 1, 6}, {"CBrushCheckBox", 1, 30}, {"CBrushSlider", 1, 24}, {"CBrushSlider", 1, 26},
          {"CBrushSlider", 1, 16}, {"CBrushSlider", 1, 45}, {"CBrushCheckBox", 1, 34}, {"CBrushCheckBox", 1, 11},
          {"CBrushCheckBox", 1, 33}}},
        {"brush_rot_panel", false,
         {{"CBrushRotModeCtrl", 1, 0}, {"CBrushSlider", 1, 31}, {"CBrushSlider", 1, 32}, {"CBrushSlider", 1, 27},
          {"CBrushSlider", 1, 56}, {"CBrushSlider", 1, 57}, {"CBrushSlider", 1, 58}, {"CBrushSlider", 1, 59}}},
        {"brush_mix_panel", false,
         {{"CBrushMixModeCtrl", 1, 0}, {"CBrushSlider", 1, 4}, {"CBrushSlider", 1, 5}, {"CBrushSlider", 1, 13},
          {"CBrushSlider", 1, 14}, {"CBrushSlider", 1, 18}, {"CBrushSlider", 1, 49}, {"CBrushSlider", 1, 50},
          {"CBrushSlider", 1, 51}, {"CBrushSlider", 1, 52}, {"CBrushSlider", 1, 53}, {"CBrushSlider", 1, 54},
          {"CBrushSlider", 1, 55}}},
        {"brush_prs_panel", false,
         {{"CBrushCheckBox", 1, 99}, {"CBrushCheckBox", 1, 98}, {"CBrushCheckBox", 1, 42}, {"CBrushCheckBox", 1, 41},
          {"CBrushCheckBox", 1, 39}, {"CBrushCheckBox", 1, 40}, {"CBrushSlider", 1, 28}, {"CBrushSlider", 1, 29}}},
        {"brush_prs_curve_panel", false,
         {{"CBrushSplineCtrl", 1, 201}, {"CBrushSplineCtrl", 1, 202}, {"CBrushSplineCtrl", 1, 203},
          {"CBrushSplineCtrl", 1, 204}, {"CBrushSplineCtrl", 1, 205}}},
        {"brush_ex_panel", false,
         {{"CBrushTypeList", 1, 22}, {"CBrushSlider", 1, 35}, {"CBrushSlider", 1, 36}, {"CBrushSlider", 1, 37},
          {"CBrushSlider", 1, 38}, {"CBrushCheckBox", 1, 12}, {"CBrushSlider", 1, 60}, {"CBrushSlider", 1, 61}}},
        {"brush_set_panel", false, {{"QBrushSetPanel", 1, 0}}},
        {"brush_bitmap", true, {{"QBrushBitmapCtrl2", 1, 0}}},
        {"texture_bitmap", true, {{"QTextureCtrl2", 1, 0}}},
        {"sample_brush_panel", true, {{"CBrushSampleList", 1, 0}}},
        {"layer_panel", true,
         {{"LayerPopupButton", 0, 0}, {"CLayerCmdCtrl", 2, 0}, {"LayerBlendModeCtrl", 1, 0}, {"LayerOpacitySlider", 1, 0},
          {"LayerPropCheck", 1, 32}, {"LayerPropCheck", 1, 8}, {"LayerCtrls", 1, 0}}},
        {"navi_panel", true, {{"CZoomCmdCtrl", 2, 0}, {"CRotateCmdCtrl", 2, 0}, {"TNaviCtrl", 1, 0}}},
        {"navi_panel2", true, {{"CZoomCmdCtrl", 2, 0}, {"CRotateCmdCtrl", 2, 0}, {"TNaviCtrl", 1, 1}}},
        {"layer_view_panel", true, {{"TLayerViewCtrl", 1, 0}}},
        {"tool_box_panel", false, {{"CToolBox", 1, 0}}},
        {"tool_option_panel", false, {{"QToolOptionPanel", 1, 0}}},
        {"ruler_panel", false, {{"QRulerCheck", 1, 0}, {"QRulerType", 1, 0}, {"QRulerHDiv", 1, 0}, {"QRulerVDiv", 1, 0}}},
        {"channel_panel", true, {{"QChannelButtons", 2, 0}, {"QChannelCtrls", 1, 0}}},
        {"key1_panel", false, {{"Key1Ctrl", 1, 0}}},
        {"vec_prs_panel", true, {{"QVecPrs", 1, 0}}},
        {"layer_mask_panel", false, {{"PaintLayerMaskCheck", 1, 0}, {"LayerMaskColorSlider", 1, 0}, {"LayerMaskButtons", 1, 0}}},
    };
    return table;
}

// Created on first use, so makers can be registered during static initialization of other sources
// without depending on its order.
QHash<QString, panel_maker>& makers()
{
    static QHash<QString, panel_maker> registry;
    return registry;
}

void ensure_makers()
{
    static bool registered = false;
    if (registered)
        return;
    // Set before the call, so a lookup made while the makers are being registered returns at once
    // instead of starting the registration again.
    registered = true;
    register_panel_makers();
}

plugin_surface_maker& surface_maker()
{
    static plugin_surface_maker maker;
    return maker;
}

}  // namespace

const panel_entry* find_panel_entry(const QString& dock_name)
{
    // The answer points into the static table, so it stays valid until the program ends; an
    // unknown dock name gives null.
    for (const panel_entry& entry : panel_table())
        if (dock_name == entry.dock_name)
            return &entry;
    return nullptr;
}

void register_panel_maker(const QString& class_name, panel_maker maker)
{
    // A second registration under the same name replaces the first. This does not fill the
    // registry itself, so a maker added before the first lookup is replaced if
    // register_panel_makers uses the same name.
    makers().insert(class_name, std::move(maker));
}

bool has_panel_maker(const QString& class_name)
{
    ensure_makers();
    // Tests for the name alone, so an empty maker counts as present although make_panel_widget
    // would pass over it.
    return makers().contains(class_name);
}

// Answers a widget in every case: a missing maker, an empty one and one that returns null all lead
// to the placeholder, so callers need no null test.
QWidget* make_panel_widget(const panel_item& item, OrvoPanel& panel)
{
    ensure_makers();
    const auto found = makers().constFind(item.class_name);
    if (found != makers().constEnd() && *found)
        if (QWidget* widget = (*found)(item, panel))
            return widget;
    return new CPanelPlaceholder(item.class_name, item.kind);
}

void set_plugin_surface_maker(plugin_surface_maker maker)
{
    // An empty maker restores the default surface, because make_plugin_surface tests it before the
    // call.
    surface_maker() = std::move(maker);
}

QWidget* make_plugin_surface(paint::NPlugin* plugin, int panel_index)
{
    // The installed maker may decline a panel by returning null, and KvpRootWidget is then used
    // for it.
    if (surface_maker())
        if (QWidget* widget = surface_maker()(plugin, panel_index))
            return widget;
    return new KvpRootWidget(plugin, panel_index);
}

CPanelPlaceholder::CPanelPlaceholder(const QString& class_name, int kind) : class_name(class_name), kind(kind)
{
    // The object name lets the placeholder be found by the class name it stands for, just as Qt
    // finds other named widgets.
    setObjectName(class_name);
    resize(100, 20);
}

void CPanelPlaceholder::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(Qt::gray);
    // The rectangle's left edge moves in by 2 pixels, so the name does not touch the border.
    painter.drawText(rect().adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, class_name);
}
