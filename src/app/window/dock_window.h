#pragma once
// Holds OrvoBase with its docks and toolbars (NDockWidget, KvpDockWidget, NToolBar).
// The level of the main window that owns what stands around the canvas: the two toolbars, the
// 32 named dock panels and one dock per plug-in panel (every dock in creation order, which the
// window's settings and the Tab toggle walk), the 200 ms timer that keeps the selection outline
// moving, and the key hooks that the window and its docks share. A dock's content is made by the
// panel factory the first time its visibility changes (four docks make theirs at once).
#include <QDockWidget>
#include <QSize>
#include <QString>
#include <QToolBar>

#include "app/core/view_ops.h"
#include "app/window/layout_window.h"
#include "paint/base/ptrvector.h"

class QAction;
class QKeyEvent;
class QSettings;
class QTimer;
class OrvoBase;

namespace paint {
class CPicture;
class NPlugin;
}

// A dock panel. Its content is made the first time its visibility changes; its fold values
// (a floating dock folds to a strip at the top of the screen) are kept per window in the
// window settings file.
class NDockWidget : public QDockWidget {
public:
    NDockWidget(OrvoBase* owner, const QString& name, const QString& title);

    // An OrvoPanel filled by the factory for the dock's name.
    virtual void make_content();
    // The four fold values under name "[" n "]" ".fold_width", ".fold_height", ".fold",
    // ".auto_fold".
    void load_fold_state(QSettings& settings, int window_index);
    void save_fold_state(QSettings& settings, int window_index) const;
    // The first change makes the content (and scales it when the GUI scale is not 100).
    void visibility_changed(bool visible);
    void show_hide();

    QString title;
    QString name;
    QWidget* content = nullptr;
    QAction* show_action = nullptr;
    OrvoBase* owner = nullptr;
    bool visible_before_hide = false;
    QSize size_before_hide{-1, -1};
    bool folded = false;
    bool auto_fold = true;
    int fold_width = 0;
    int fold_height = 0;
    // 0: the dock takes no keyboard focus and passes its keys to the window.
    int focus_mode = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
};

// The dock of one plug-in panel: its content is the plug-in's native surface.
class KvpDockWidget : public NDockWidget {
public:
    using NDockWidget::NDockWidget;
    void make_content() override;

    paint::NPlugin* plugin = nullptr;
    int panel_index = 0;
};

// A toolbar filled with its buttons on its first show.
class NToolBar : public QToolBar {
public:
    NToolBar(OrvoBase* owner, const QString& name, const QString& title, Qt::ToolBarArea area);

    void visibility_changed(bool visible);
    void show_hide();

    QString name;
    QAction* show_action = nullptr;
    bool filled = false;
};

// "main_bar": undo, redo, flip horizontally, clear layer; "tool_box_bar": the tool box's tools.
void fill_toolbar(NToolBar* bar);
// A command button for the id at 18 x 18 with its icon and the command's text as tooltip.
void add_command_button(QToolBar* bar, int id);

class OrvoBase : public CLayoutWindow {
public:
    explicit OrvoBase(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    // The application's current picture, or null.
    virtual paint::CPicture* current_picture();
    // Key presses and releases of the window and its docks; nothing here.
    virtual void on_key_down(QKeyEvent* event);
    virtual void on_key_up(QKeyEvent* event);

    // The sender action's data as a command id to the dispatcher.
    void exec_kv_cmd();
    // Restarts the selection outline pass of the current view and moves its stripes on.
    void ant_timeout();
    // The window menu's check marks from the docks' visibility.
    void update_dock_actions();
    // The dock of the name, or null.
    NDockWidget* find_dock(const QString& name) const;
    // The arrangement of a first start, without stored settings: a plug-in's layer-mask panel
    // waits as a tab behind its layer panel, so that the column has room for the layer rows.
    void arrange_first_start();

    // Every dock in creation order: the 32 named docks, then the plug-in docks; the window owns
    // them.
    ptrvector<NDockWidget> docks;
    ptrvector<NToolBar> toolbars;
    NDockWidget *color_dock = nullptr, *back_color_dock = nullptr, *color_list_dock = nullptr,
                *rgb_slider_dock = nullptr, *hsv_slider_dock = nullptr, *swatch_dock = nullptr,
                *layer_dock = nullptr, *brush_dock = nullptr, *brush_rot_dock = nullptr, *brush_mix_dock = nullptr,
                *brush_set_dock = nullptr, *brush_prs_dock = nullptr, *brush_prs_curve_dock = nullptr,
                *brush_ex_dock = nullptr, *brush_bitmap_dock = nullptr, *texture_bitmap_dock = nullptr,
                *sample_brush_dock = nullptr, *navi_dock = nullptr, *navi2_dock = nullptr,
                *layer_view_dock = nullptr, *tool_box_dock = nullptr, *tool_option_dock = nullptr,
                *ruler_dock = nullptr, *channel_dock = nullptr, *key1_dock = nullptr, *vec_prs_dock = nullptr,
                *html1_dock = nullptr, *html2_dock = nullptr, *html3_dock = nullptr, *html4_dock = nullptr;
    ptrvector<KvpDockWidget> plugin_docks;
    NDockWidget* layer_mask_dock = nullptr;
    NDockWidget* html_edit_dock = nullptr;
    // The content of "vec_prs_panel" once made.
    QWidget* pen_pressure_panel = nullptr;
    NToolBar* main_bar = nullptr;
    NToolBar* tool_box_bar = nullptr;
    QTimer* ant_timer = nullptr;

private:
    void make_named_docks();
    void make_plugin_docks();
};
