/*
 * Builds the docks and toolbars around a main window's canvas and fills them late. The OrvoBase
 * constructor creates the toolbars, walks dock_table for the named docks, then asks the plug-in
 * manager for one dock per panel, so the docks list holds the named ones first. Docks and toolbars
 * listen to their own visibility signal and make missing content from there, guarded by content or
 * filled so that it happens once. A timer drives the selection outline.
 */
#include "app/window/dock_window.h"

#include <QAction>
#include <QKeyEvent>
#include <QPushButton>
#include <QSettings>
#include <QTimer>

#include "app/base/app_text.h"
#include "app/core/app_object.h"
#include "app/commands/command_texts.h"
#include "app/commands/command_icons.h"
#include "app/panels/command_buttons.h"
#include "app/panels/dock_panel.h"
#include "app/panels/panel_factory.h"
#include "app/plugin_host/plugin_manager.h"
#include "app/panels/tool/toolbox.h"
#include "paint/base/utility.h"
#include "paint/canvas/app_commands.h"
#include "paint/canvas/canvas_view.h"
#include "paint/picture/pic.h"
#include "paint/seams/app_picture_services.h"
#include "paint/settings/config_params.h"
#include "paint/tools/tool_data.h"
#include "paint/view/view_devices.h"
#include "platform/cp932.h"

namespace {

// The window index keeps the values of several windows apart: "navi_panel", 0 and ".fold" give
// "navi_panel[0].fold". load_fold_state and save_fold_state both build their keys here, so a
// changed format would leave stored values unread.
QString fold_key(const QString& name, int window_index, const char* suffix)
{
    return name + "[" + QString::number(window_index) + "]" + suffix;
}

// The GUI-scale broadcast for widgets made after the start, when the scale is not 100.
void scale_new_content()
{
    if (paint::params::gui_scale != 100)
        paint::broadcast_gui_scale();
}


enum allowed_areas { areas_default, areas_left_right, areas_none };
// The two _made states build the content during construction; the other two wait for the first
// visibility change.
enum start_state { start_shown, start_hidden, start_shown_made, start_hidden_made };

struct dock_spec {
    const char* name;
    const char* japanese;
    const char* english;
    Qt::DockWidgetArea area;
    allowed_areas allowed;
    start_state start;
    NDockWidget* OrvoBase::*member;
};

constexpr Qt::DockWidgetArea L = Qt::LeftDockWidgetArea;
constexpr Qt::DockWidgetArea R = Qt::RightDockWidgetArea;

// Row order is the creation order and so the order of the docks list. The name in a row is also
// the dock's object name, the panel factory's key and the start of the fold keys, so renaming one
// cuts the dock off from its stored values.
const dock_spec dock_table[] = {
    {"color_panel", "色", "color", L, areas_left_right, start_hidden, &OrvoBase::color_dock},
    {"back_color_panel", "背景色", "back color", L, areas_left_right, start_hidden, &OrvoBase::back_color_dock},
    {"rgb_slider_panel", "RGBスライダー", "rgb slider", L, areas_left_right, start_hidden, &OrvoBase::rgb_slider_dock},
    {"hsv_slider_panel", "HSVスライダー", "hsv slider", L, areas_left_right, start_hidden, &OrvoBase::hsv_slider_dock},
    {"swatch_panel", "パレット", "swatches", L, areas_left_right, start_hidden, &OrvoBase::swatch_dock},
    {"color_list_panel", "カラーリスト", "color list", R, areas_left_right, start_shown, &OrvoBase::color_list_dock},
    {"brush_panel", "ブラシ", "brush", L, areas_left_right, start_shown, &OrvoBase::brush_dock},
    {"brush_rot_panel", "ブラシ 回転", "brush rotate", L, areas_left_right, start_hidden, &OrvoBase::brush_rot_dock},
    {"brush_mix_panel", "ブラシ 混色", "brush mix", L, areas_left_right, start_hidden, &OrvoBase::brush_mix_dock},
    {"brush_set_panel", "ブラシセット", "brush set", L, areas_left_right, start_shown, &OrvoBase::brush_set_dock},
    {"brush_prs_panel", "ブラシ 筆圧", "brush prs", L, areas_left_right, start_hidden, &OrvoBase::brush_prs_dock},
    {"brush_prs_curve_panel", "ブラシ 筆圧曲線", "brush prs curve", L, areas_left_right, start_hidden,
     &OrvoBase::brush_prs_curve_dock},
    {"brush_ex_panel", "ブラシ ex", "brush ex", L, areas_left_right, start_hidden, &OrvoBase::brush_ex_dock},
    {"brush_bitmap", "ブラシビットマップ", "brush bitmap", L, areas_left_right, start_hidden, &OrvoBase::brush_bitmap_dock},
    {"texture_bitmap", "テクスチャ", "texture bitmap", L, areas_left_right, start_hidden, &OrvoBase::texture_bitmap_dock},
    {"sample_brush_panel", "サンプルブラシ", "sample brush", R, areas_left_right, start_shown, &OrvoBase::sample_brush_dock},
    {"navi_panel", "ナビゲーター", "navigator", R, areas_left_right, start_shown, &OrvoBase::navi_dock},
    {"navi_panel2", "ナビゲーター2", "navigator2", R, areas_left_right, start_hidden, &OrvoBase::navi2_dock},
    {"layer_view_panel", "レイヤービュー", "layer view", R, areas_left_right, start_shown, &OrvoBase::layer_view_dock},
    {"layer_panel", "レイヤー", "layer", R, areas_left_right, start_shown_made, &OrvoBase::layer_dock},
    {"tool_box_panel", "ツールボックス", "tool box", L, areas_left_right, start_shown, &OrvoBase::tool_box_dock},
    {"tool_option_panel", "ツールオプション", "tool option", L, areas_left_right, start_shown, &OrvoBase::tool_option_dock},
    {"ruler_panel", "定規", "ruler", R, areas_left_right, start_hidden, &OrvoBase::ruler_dock},
    {"channel_panel", "チャンネル", "channel", R, areas_left_right, start_hidden_made, &OrvoBase::channel_dock},
    {"key1_panel", "key1", "key1", R, areas_left_right, start_hidden_made, &OrvoBase::key1_dock},
    {"vec_prs_panel", "vec prs", "vec prs", R, areas_default, start_hidden_made, &OrvoBase::vec_prs_dock},
    {"html1_panel", "html1", "html1", L, areas_default, start_hidden, &OrvoBase::html1_dock},
    {"html2_panel", "html2", "html2", L, areas_default, start_hidden, &OrvoBase::html2_dock},
    {"html3_panel", "html3", "html3", L, areas_default, start_hidden, &OrvoBase::html3_dock},
    {"html4_panel", "html4", "html4", L, areas_default, start_hidden, &OrvoBase::html4_dock},
    {"html_edit_panel", "html edit", "html edit", L, areas_none, start_hidden, &OrvoBase::html_edit_dock},
    {"layer_mask_panel", "レイヤーマスク", "layer mask", L, areas_left_right, start_hidden, &OrvoBase::layer_mask_dock},
};

}  // namespace

NDockWidget::NDockWidget(OrvoBase* owner, const QString& name, const QString& title)
    : QDockWidget(title), title(title), name(name), owner(owner)
{
    setFocusPolicy(Qt::NoFocus);
    // QMainWindow's saveState and restoreState identify docks by object name, so it must stay
    // unique and unchanged between runs.
    setObjectName(name);
    connect(this, &QDockWidget::visibilityChanged, this, [this](bool visible) { visibility_changed(visible); });
    show_action = new QAction(title, this);
    show_action->setCheckable(true);
    // triggered comes from a user's choice and not from setChecked, so update_dock_actions can set
    // the mark without toggling the dock.
    connect(show_action, &QAction::triggered, this, [this] { show_hide(); });
}

void NDockWidget::make_content()
{
    auto* panel = new OrvoPanel(owner);
    // Set before build_content, so that a visibility change during the build finds the content and
    // does not start a second one.
    content = panel;
    panel->build_content(name);
    if (name == "vec_prs_panel" && owner && !panel->items.empty())
        owner->pen_pressure_panel = panel->items[0]->widget;
    setWidget(panel);
}

void NDockWidget::visibility_changed(bool)
{
    // The direction of the change does not matter: hiding makes the content as well as showing,
    // and Qt also sends this signal when a tabbed dock's tab is selected or left.
    if (content)
        return;
    make_content();
    scale_new_content();
}

void NDockWidget::show_hide()
{
    setVisible(!isVisible());
}

void NDockWidget::load_fold_state(QSettings& settings, int n)
{
    // The fallbacks equal the fields' initial values, so a dock without stored values starts
    // unfolded, with auto_fold on and a fold size of 0 x 0.
    fold_width = settings.value(fold_key(name, n, ".fold_width"), 0).toInt();
    fold_height = settings.value(fold_key(name, n, ".fold_height"), 0).toInt();
    folded = settings.value(fold_key(name, n, ".fold"), false).toBool();
    auto_fold = settings.value(fold_key(name, n, ".auto_fold"), true).toBool();
}

void NDockWidget::save_fold_state(QSettings& settings, int n) const
{
    settings.setValue(fold_key(name, n, ".fold_width"), fold_width);
    settings.setValue(fold_key(name, n, ".fold_height"), fold_height);
    settings.setValue(fold_key(name, n, ".fold"), folded);
    settings.setValue(fold_key(name, n, ".auto_fold"), auto_fold);
}

void NDockWidget::keyPressEvent(QKeyEvent* event)
{
    // With another focus_mode the key ends here: the event is left accepted, so Qt does not pass
    // it on to a parent.
    if (focus_mode == 0 && owner)
        owner->on_key_down(event);
}

void NDockWidget::keyReleaseEvent(QKeyEvent* event)
{
    if (focus_mode == 0 && owner)
        owner->on_key_up(event);
}

// visibility_changed reaches this override through the virtual call, so plugin and panel_index
// must be set by then. The focus policy comes from focus_mode as it is at this moment;
// make_plugin_docks applies a later change to content that already exists.
void KvpDockWidget::make_content()
{
    content = make_plugin_surface(plugin, panel_index);
    content->setFocusPolicy(focus_mode == 1 || focus_mode == 2 ? Qt::ClickFocus : Qt::NoFocus);
    setWidget(content);
}

NToolBar::NToolBar(OrvoBase* owner, const QString& name, const QString& title, Qt::ToolBarArea area)
    : QToolBar(title), name(name)
{
    setFocusPolicy(Qt::NoFocus);
    setObjectName(name);
    connect(this, &QToolBar::visibilityChanged, this, [this](bool visible) { visibility_changed(visible); });
    show_action = new QAction(title, this);
    show_action->setCheckable(true);
    connect(show_action, &QAction::triggered, this, [this] { show_hide(); });
    owner->addToolBar(area, this);
    owner->toolbars.push_back(this);
}

void NToolBar::visibility_changed(bool visible)
{
    if (!visible || filled)
        return;
    // Set before filling, so that a visibility change during the filling cannot add the buttons a
    // second time.
    filled = true;
    fill_toolbar(this);
}

void NToolBar::show_hide()
{
    setVisible(!isVisible());
}

void fill_toolbar(NToolBar* bar)
{
    if (bar->name == "main_bar") {
        for (int id : {33537, 33538, 35616, 34058})
            add_command_button(bar, id);
        return;
    }
    if (bar->name == "tool_box_bar")
        for (int tool : tool_box_tools())
            bar->addWidget(new CToolBoxButton(tool));
}

void add_command_button(QToolBar* bar, int id)
{
    auto* button = new CCmdButton(id);
    button->setGeometry(button->x(), button->y(), 18, 18);
    // Without a focus policy of its own, a clicked button leaves the keyboard focus where it was.
    button->setFocusPolicy(Qt::NoFocus);
    button->setIcon(command_icon_pixmap(id));
    button->setToolTip(get_command_text(id));
    button->setStyleSheet("QPushButton {background-color: #FFFFFF}");
    bar->addWidget(button);
}

OrvoBase::OrvoBase(QWidget* parent, Qt::WindowFlags flags) : CLayoutWindow(parent, flags)
{
    setDockOptions(AllowNestedDocks | AllowTabbedDocks | VerticalTabs);
    main_bar = new NToolBar(this, "main_bar", paint::qt_text("メイン", "main"), Qt::TopToolBarArea);
    tool_box_bar = new NToolBar(this, "tool_box_bar", paint::qt_text("ツールボックス", "tool box"), Qt::TopToolBarArea);
    make_named_docks();
    make_plugin_docks();
    ant_timer = new QTimer(this);
    connect(ant_timer, &QTimer::timeout, this, [this] { ant_timeout(); });
    ant_timer->start(200);
}

void OrvoBase::make_named_docks()
{
    for (const dock_spec& spec : dock_table) {
        auto* dock = new NDockWidget(this, spec.name, paint::qt_text(spec.japanese, spec.english));
        addDockWidget(spec.area, dock);
        docks.push_back(dock);
        this->*spec.member = dock;
        // A dock is placed first and restricted afterwards: html_edit_panel starts on the left,
        // but once it is pulled out the user cannot drop it into an area again.
        if (spec.allowed == areas_left_right)
            dock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
        else if (spec.allowed == areas_none)
            dock->setAllowedAreas(Qt::NoDockWidgetArea);
        if (spec.start == start_hidden || spec.start == start_hidden_made)
            dock->setVisible(false);
        // Placing or hiding the dock may already have made the content through the visibility
        // signal, hence the test. vec_prs_panel is one of these rows, so pen_pressure_panel is set
        // before the constructor ends if the factory gives that panel an item.
        if ((spec.start == start_shown_made || spec.start == start_hidden_made) && !dock->content) {
            dock->make_content();
            scale_new_content();
        }
        if (dock == tool_box_dock)
            dock->setGeometry(0, 0, 200, 40);
    }
}

void OrvoBase::make_plugin_docks()
{
    paint::NPluginManager* manager = paint::get_plugin_manager();
    if (!manager)
        return;
    for (int i = 0; i < manager->plugins.size(); ++i) {
        paint::NPlugin* plugin = manager->plugins[i];
        for (int j = 0; j < plugin->panel_count(); ++j) {
            // The texts are joined as CP932 and converted afterwards: plug-in "abc" with panel
            // "Layer" gives the name "abc_Layer" and the title "abc Layer".
            const std::string p = plugin->name;
            const std::string t = plugin->panel_title(j);
            const QString name = QString::fromStdString(kvplatform::cp932_to_utf8(p + "_" + t));
            const QString title = QString::fromStdString(kvplatform::cp932_to_utf8(p + " " + t));
            debug_print_line("kvp_dock_widget : " + p + "_" + t + "," + p + " " + t);
            auto* dock = new KvpDockWidget(this, name, title);
            // Both fields must be in place before addDockWidget, since the first visibility change
            // calls make_content, which reads them.
            dock->plugin = plugin;
            dock->panel_index = j;
            addDockWidget(Qt::LeftDockWidgetArea, dock);
            docks.push_back(dock);
            // The plug-in's number is used directly as Qt's area bits, so 1 means left, 2 right
            // and 3 both.
            dock->setAllowedAreas(Qt::DockWidgetAreas(plugin->panel_dock_areas(j)));
            const int focus = plugin->panel_takes_focus(j);
            // A dock starts with focus_mode 0 and NoFocus, so 0 needs no work. Content made while
            // the dock was being added took its policy from the old mode and has to be updated
            // too.
            if (focus != dock->focus_mode) {
                dock->focus_mode = focus;
                const Qt::FocusPolicy policy = focus ? Qt::ClickFocus : Qt::NoFocus;
                dock->setFocusPolicy(policy);
                if (dock->content)
                    dock->content->setFocusPolicy(policy);
            }
            plugin_docks.push_back(dock);
        }
    }
}

namespace {

// Matches both the plug-in and the panel id, so panels of different plug-ins with the same id are
// not mixed up; returns the first match or null.
KvpDockWidget* find_plugin_dock(const ptrvector<KvpDockWidget>& docks, const paint::NPlugin* plugin, const char* id)
{
    for (int i = 0; i < docks.size(); ++i)
        if (docks[i]->plugin == plugin && docks[i]->plugin->panel_id(docks[i]->panel_index) == id)
            return docks[i];
    return nullptr;
}

}  // namespace

void OrvoBase::arrange_first_start()
{
    for (int i = 0; i < plugin_docks.size(); ++i) {
        KvpDockWidget* layers = find_plugin_dock(plugin_docks, plugin_docks[i]->plugin, "layer");
        if (plugin_docks[i]->plugin->panel_id(plugin_docks[i]->panel_index) != "layer_mask" || !layers)
            continue;
        tabifyDockWidget(layers, plugin_docks[i]);
        // tabifyDockWidget puts the second dock on top of the first, so the layer panel has to be
        // raised again to be the visible tab.
        layers->raise();
    }
}

paint::CPicture* OrvoBase::current_picture()
{
    return paint::get_current_cpicture();
}

void OrvoBase::on_key_down(QKeyEvent*) {}
void OrvoBase::on_key_up(QKeyEvent*) {}

void OrvoBase::exec_kv_cmd()
{
    // sender() is set only while a signal is being delivered, so a direct call does nothing. An
    // action without data gives 0, which is still sent to run_command.
    if (auto* action = qobject_cast<QAction*>(sender()))
        paint::run_command(action->data().toInt());
}

void OrvoBase::ant_timeout()
{
    paint::Pic* pic = get_current_pic();
    paint::CanvasView* view = get_current_canvas_view();
    if (!pic || !pic->has_selection || !view || view->navigating || paint::gamepad_view_moved ||
        paint::mouse3d_view_moved)
        return;
    const int tool = get_current_tool();
    if (tool == 5 || tool == 6 || tool == 7 || tool == 35)
        return;
    // A pass starts over only after it has reached the bottom: with a height of 600, a row of 600
    // goes back to 0, while a row of 350 is left to go on. The phase moves at every tick that gets
    // this far, finished pass or not.
    if (view->outline_row >= view->height)
        view->outline_row = 0;
    ++selection_outline_phase();
}

void OrvoBase::update_dock_actions()
{
    // isVisible is also false for a docked panel while the window itself is hidden, so the marks
    // match the docks only once the window is shown.
    for (int i = 0; i < docks.size(); ++i)
        docks[i]->show_action->setChecked(docks[i]->isVisible());
}

NDockWidget* OrvoBase::find_dock(const QString& name) const
{
    for (int i = 0; i < docks.size(); ++i)
        if (docks[i]->name == name)
            return docks[i];
    return nullptr;
}
