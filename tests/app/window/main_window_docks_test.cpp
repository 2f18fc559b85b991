// The main window's docks offscreen: which docks a fresh window shows and which contents exist,
// the lazy panel factory with its placeholders, the panel layouts, plug-in docks and the ant
// timer.
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <gtest/gtest.h>

#include "app/core/app_object.h"
#include "app/window/main_window.h"
#include "app/panels/dock_panel.h"
#include "app/panels/panel_factory.h"
#include "app/plugin_host/plugin_manager.h"
#include "app/panels/layer/pressure_editor.h"
#include "app/window/window_manager.h"
#include "app/panels/layer/vec_prs_panel.h"
#include "app/core/native_hosts.h"
#include "core/vcvcl/twinhost.h"
#include "paint/canvas/layer_view.h"
#include "paint/seams/main_window_services.h"
#include "app/app_fixture.h"
#include "paint/canvas/canvas_view.h"
#include "paint/canvas/navi_view.h"
#include "paint/picture/pic.h"
#include "paint/seams/app_picture_services.h"

namespace docks_test {

using namespace paint;

// Opens a real main window through the window manager and reads its docks, their lazily made
// contents and the geometry of the stacked panels. Pictures, tools and views are then changed
// through the application object to see the navigator, the layer view and the selection outline
// follow. The plug-in test builds its own fixture, because its plug-in must be known before the
// window is made. Some state, such as the outline phase and the pressure sink, belongs to the
// process and not to the window.
class DocksTest : public testing::Test {
protected:
    DocksTest()
    {
        fixture.start();
        // Passing -1 leaves the choice of the window's index to the manager.
        form = fixture.app->ui_mgr->new_main_form(-1);
        // Queued events are delivered first, so that the tests see the docks after the window has
        // settled.
        QApplication::processEvents();
    }

    // Null for an unknown dock, for one whose content is not made yet and for content of another
    // type, so tests assert the result before using it.
    OrvoPanel* panel_of(const char* name)
    {
        NDockWidget* dock = form->find_dock(name);
        return dock ? dynamic_cast<OrvoPanel*>(dock->content) : nullptr;
    }

    // The item of the panel whose object name is the class name (placeholders carry it).
    static QWidget* item_named(OrvoPanel& panel, const QString& name)
    {
        // Matches the object name or the real class name, so a lookup works whether the item is a
        // placeholder or the finished control. The first match wins.
        for (int i = 0; i < panel.items.size(); ++i)
            if (panel.items[i]->widget->objectName() == name || name == panel.items[i]->widget->metaObject()->className())
                return panel.items[i]->widget;
        return nullptr;
    }

    AppFixture fixture;
    TKovralForm* form = nullptr;
};

TEST_F(DocksTest, AFreshWindowShowsNineDocksAndMakesFourContentsWhileHidden)
{
    QStringList shown;
    QStringList hidden_with_content;
    // A dock lands in at most one list: a visible one goes by name whether or not it has content,
    // and a hidden one counts only if its content exists.
    for (int i = 0; i < form->docks.size(); ++i) {
        NDockWidget* dock = form->docks[i];
        if (dock->isVisible())
            shown << dock->name;
        else if (dock->content)
            hidden_with_content << dock->name;
    }
    EXPECT_EQ(form->docks.size(), 32);
    shown.sort();
    QStringList expected{"color_list_panel", "brush_panel", "brush_set_panel", "sample_brush_panel", "navi_panel",
                         "layer_view_panel", "layer_panel", "tool_box_panel", "tool_option_panel"};
    // The shown names are compared sorted, so their order is free; the hidden ones are compared
    // unsorted and must keep the order of form->docks.
    expected.sort();
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(hidden_with_content, (QStringList{"channel_panel", "key1_panel", "vec_prs_panel"}));
    EXPECT_EQ(form->find_dock("html_edit_panel")->allowedAreas(), Qt::NoDockWidgetArea);
    EXPECT_EQ(form->find_dock("vec_prs_panel")->allowedAreas(), Qt::AllDockWidgetAreas);
    EXPECT_EQ(form->find_dock("ruler_panel")->allowedAreas(), Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    EXPECT_NE(form->pen_pressure_panel, nullptr);
    EXPECT_EQ(form->find_dock("layer_panel")->title, QString::fromUtf8("レイヤー"));
}

TEST_F(DocksTest, ABrushPanelIsMadeOnceWithItsSeventeenItems)
{
    NDockWidget* dock = form->find_dock("brush_panel");
    OrvoPanel* panel = panel_of("brush_panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->items.size(), 17);
    // Counting the direct children shows whether a second show builds the items again: the content
    // pointer could stay the same while its children double.
    const int children = panel->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size();
    dock->hide();
    dock->show();
    QApplication::processEvents();
    EXPECT_EQ(dock->content, panel);
    EXPECT_EQ(panel->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size(), children);
    // A hidden dock's first show makes its content; the html panels stay empty.
    NDockWidget* ruler = form->find_dock("ruler_panel");
    EXPECT_EQ(ruler->content, nullptr);
    ruler->show();
    ASSERT_NE(panel_of("ruler_panel"), nullptr);
    EXPECT_EQ(panel_of("ruler_panel")->items.size(), 4);
    form->find_dock("html1_panel")->show();
    EXPECT_TRUE(panel_of("html1_panel")->items.empty());
}

TEST_F(DocksTest, TheLayerPanelStacksItsBarAtTheBottomAndItsHeaderAtTheTopRight)
{
    OrvoPanel* panel = panel_of("layer_panel");
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->header, nullptr);
    // The expected rectangles follow from this size: 200 wide less 3 at each side gives 194, and a
    // bar 20 high at the bottom of 300 starts at 280.
    panel->resize(200, 300);
    QWidget* bar = item_named(*panel, "CLayerCmdCtrl");
    QWidget* blend = item_named(*panel, "LayerBlendModeCtrl");
    QWidget* list = item_named(*panel, "LayerCtrls");
    ASSERT_TRUE(bar && blend && list);
    EXPECT_EQ(bar->geometry(), QRect(3, 280, 194, 20));
    // QRect::bottom() is the last row inside the rectangle, y + height - 1, so one is added to get
    // the row where the bar begins.
    EXPECT_EQ(list->geometry().bottom() + 1, bar->y()) << "the layer list fills the space above the bar";
    EXPECT_EQ(panel->header->pos(), QPoint(200 - panel->header->width() - 3, 3));
    // The blend control and the header share the top row without a gap: the control ends at 3 +
    // 194 - header width, which is the header's left edge, 200 - header width - 3.
    EXPECT_EQ(blend->geometry(), QRect(3, 3, 194 - panel->header->width(), 20));
}

TEST_F(DocksTest, TheNavigatorPanelsStackZoomRotateAndTheNavigator)
{
    for (const char* name : {"navi_panel", "navi_panel2"}) {
        // Showing the dock makes its content, which panel_of needs.
        form->find_dock(name)->show();
        OrvoPanel* panel = panel_of(name);
        ASSERT_NE(panel, nullptr) << name;
        panel->resize(200, 300);
        ASSERT_EQ(panel->items.size(), 3);
        QWidget* zoom = panel->items[0]->widget;
        QWidget* rotate = panel->items[1]->widget;
        QWidget* navigator = panel->items[2]->widget;
        // Zoom sits at the very bottom, 299 being the last row of 300, rotate directly above it,
        // and the navigator takes the rest below a margin of 3.
        EXPECT_EQ(zoom->geometry().bottom(), 299) << name;
        EXPECT_EQ(rotate->geometry().bottom() + 1, zoom->y()) << name;
        EXPECT_EQ(navigator->geometry(), QRect(3, 3, 194, rotate->y() - 3)) << name;
        ASSERT_NE(panel->navigator, nullptr);
        // The two panels have the same layout and differ in this flag, which is true for the
        // second one only.
        EXPECT_EQ(panel->navigator->follow_rotation, std::string(name) == "navi_panel2");
    }
}

// A plug-in that reports one panel.
class FakePlugin : public NPlugin {
public:
    FakePlugin() : NPlugin("kvp") {}
    int panel_count() const override { return 1; }
    std::string panel_title(int) const override { return "layer"; }
    int panel_dock_areas(int) const override { return Qt::LeftDockWidgetArea; }
    int panel_takes_focus(int) const override { return 1; }
};

TEST(PluginDocksTest, APluginPanelGetsItsOwnDockAndFoldKeys)
{
    AppFixture fixture;
    fixture.start();
    NPluginManager manager;
    auto* plugin = new FakePlugin;
    // The plug-in goes into the manager before the window is made, since the window already has
    // the plug-in's dock when new_main_form returns.
    manager.plugins.push_back(plugin);
    TKovralForm* form = fixture.app->ui_mgr->new_main_form(-1);
    ASSERT_EQ(form->plugin_docks.size(), 1);
    KvpDockWidget* dock = form->plugin_docks[0];
    // The 32 built-in docks plus this one.
    EXPECT_EQ(form->docks.size(), 33);
    // The plug-in's name and the panel's title are joined by an underscore for the dock's name and
    // by a space for its title. The name also becomes the prefix of the settings keys below.
    EXPECT_EQ(dock->name, "kvp_layer");
    EXPECT_EQ(dock->title, "kvp layer");
    EXPECT_EQ(dock->allowedAreas(), Qt::LeftDockWidgetArea);
    EXPECT_EQ(dock->focusPolicy(), Qt::ClickFocus);
    EXPECT_EQ(dock->focus_mode, 1);
    // The dock's show action must be in the seventh menu of the bar, since the index counts from
    // 0.
    EXPECT_TRUE(form->menuBar()->actions()[6]->menu()->actions().contains(dock->show_action));
    dock->show();
    ASSERT_NE(dock->content, nullptr);
    EXPECT_EQ(dock->content->focusPolicy(), Qt::ClickFocus);
    // The settings are written now, so the ini file can be read back while the window still
    // exists. The 0 in the keys is the window's index.
    form->save_settings();
    QSettings ini(QString::fromStdString(fixture.native("qkv2b.ini")), QSettings::IniFormat);
    QStringList keys;
    for (const QString& key : ini.allKeys())
        if (key.startsWith("kvp_layer[0]"))
            keys << key;
    keys.sort();
    EXPECT_EQ(keys, (QStringList{"kvp_layer[0].auto_fold", "kvp_layer[0].fold", "kvp_layer[0].fold_height",
                                 "kvp_layer[0].fold_width"}));
    // Locals are destroyed in reverse order, so the manager would go before the fixture. Deleting
    // the window here ends it while the manager still exists, and its pointer is then taken out of
    // the window list.
    delete form;
    fixture.app->ui_mgr->forms.remove(form);
}

// A dock squeezed by its column keeps room for some of its content (a row of a list, the first
// controls of a stack), and asks for more than it keeps.
TEST_F(DocksTest, EveryShownDockKeepsRoomForItsContent)
{
    for (int i = 0; i < form->docks.size(); ++i) {
        NDockWidget* dock = form->docks[i];
        // Hidden docks and those without content have no hints to compare.
        if (!dock->isVisible() || !dock->content)
            continue;
        const QSize minimum = dock->content->minimumSizeHint();
        const QSize hint = dock->content->sizeHint();
        EXPECT_GE(minimum.height(), 20) << dock->name.toStdString();
        EXPECT_GE(hint.height(), minimum.height()) << dock->name.toStdString();
    }
    OrvoPanel* navigator = panel_of("navi_panel");
    ASSERT_NE(navigator, nullptr);
    EXPECT_GE(navigator->sizeHint().height(), 120) << "the navigator view asks for its own rows";
}

TEST_F(DocksTest, TheAntTimerMovesTheStripesUnlessASelectionToolIsCurrent)
{
    Pic* pic = fixture.app->new_picture(64, 64, 72, "");
    ASSERT_NE(get_current_canvas_view(), nullptr);
    pic->has_selection = 1;
    CanvasView* view = get_current_canvas_view();
    // 5, 6, 7 and 35 are the selection tools. The 4 at the end shows that the stripes move again
    // after a selection tool was current.
    for (int tool : {2, 5, 6, 7, 35, 4}) {
        fixture.app->set_tool(tool);
        // The row is set after the tool, so a change seen below comes from the timer step alone. A
        // row equal to the height means the outline is fully drawn; a step that moves the stripes
        // sets it back to 0 to draw again with the new phase.
        view->outline_row = view->height;
        const int before = selection_outline_phase();
        form->ant_timeout();
        const bool selection_tool = tool == 5 || tool == 6 || tool == 7 || tool == 35;
        EXPECT_EQ(selection_outline_phase(), before + (selection_tool ? 0 : 1)) << tool;
        EXPECT_EQ(view->outline_row, selection_tool ? view->height : 0) << tool;
    }
    // Tool 4 is still current, so only the missing selection can stop the phase here.
    pic->has_selection = 0;
    const int before = selection_outline_phase();
    form->ant_timeout();
    EXPECT_EQ(selection_outline_phase(), before) << "no selection, no outline";
}

TEST_F(DocksTest, ThePenPressurePanelTakesPointsThroughItsSink)
{
    // Made-up addresses that are only stored and compared; nothing on this path may read through
    // them.
    auto* view = reinterpret_cast<CanvasView*>(0x10);
    auto* points = reinterpret_cast<c_pen_points*>(0x20);
    // A null result means the panel took the points; getting the view back, as below without a
    // sink, means nobody did.
    EXPECT_EQ(vec_prs_panel_set_points(view, points), nullptr);
    auto* pressures = dynamic_cast<QVecPrs*>(form->pen_pressure_panel);
    ASSERT_NE(pressures, nullptr);
    EXPECT_EQ(pressures->stroke, points);
    // Takes the made-up address out of the panel, which would otherwise keep it as its stroke.
    pressures->set_points(nullptr, nullptr);
    // Setting a sink returns the one before it. The panel's own sink is kept so that it can be put
    // back at the end.
    const vec_prs_sink panel_sink = set_vec_prs_sink(nullptr);
    EXPECT_EQ(vec_prs_panel_set_points(view, points), view) << "without a sink nothing takes them";
    QWidget* got_panel = nullptr;
    c_pen_points* got_points = nullptr;
    // This sink holds references to locals, so it has to be replaced before the test returns.
    set_vec_prs_sink([&](QWidget* panel, CanvasView*, c_pen_points* p) {
        got_panel = panel;
        got_points = p;
    });
    EXPECT_EQ(vec_prs_panel_set_points(view, points), nullptr);
    set_vec_prs_sink(panel_sink);
    EXPECT_EQ(got_panel, form->pen_pressure_panel);
    EXPECT_EQ(got_points, points);
}

TEST_F(DocksTest, TheNavigatorAndLayerViewFollowTheCurrentView)
{
    // Without this show the second navigator would have no content and panel_of would give null.
    form->find_dock("navi_panel2")->show();
    Pic* first = fixture.app->new_picture(64, 64, 72, "");
    CanvasView* view = get_current_canvas_view();
    OrvoPanel* navi = panel_of("navi_panel2");
    ASSERT_TRUE(navi && navi->navigator);
    EXPECT_EQ(navi->navigator->main_view, view);
    EXPECT_EQ(navi->navigator->pic, first);
    auto* host = dynamic_cast<CWidget*>(panel_of("layer_view_panel")->items[0]->widget);
    ASSERT_NE(host, nullptr);
    // The layer view is not a Qt widget that can be found directly: the panel's item holds a
    // TWinHost, and that host's control is the TLayerViewCtrl.
    TLayerViewCtrl* layer = nullptr;
    for (QWidget* child : host->findChildren<QWidget*>())
        if (auto* twin = dynamic_cast<TWinHost*>(child))
            layer = dynamic_cast<TLayerViewCtrl*>(twin->control);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->layer_view->followed_view, view);
    // A new picture becomes the current one, so both panels must switch to it without being told.
    Pic* second = fixture.app->new_picture(32, 32, 72, "");
    EXPECT_EQ(navi->navigator->pic, second);
    EXPECT_EQ(layer->layer_view->pic, second);
    // With no current view both must let go of the old one, or they would keep a pointer to a view
    // that is no longer current.
    fixture.app->set_current_view(nullptr);
    EXPECT_EQ(navi->navigator->main_view, nullptr);
    EXPECT_EQ(layer->layer_view->followed_view, nullptr);
}

TEST_F(DocksTest, TheIdleStepDrawsTheOutlineWithTheTimersPhase)
{
    Pic* pic = fixture.app->new_picture(64, 64, 72, "");
    pic->has_selection = 1;
    CanvasView* view = get_current_canvas_view();
    // The phase is set for the process and the row to the start, so the view can only have 5 and a
    // row above 0 if the idle step copied the phase and drew some rows.
    selection_outline_phase() = 5;
    view->outline_row = 0;
    uint8_t done = 1;
    fixture.app->on_idle(&done);
    EXPECT_EQ(view->outline_phase, 5);
    EXPECT_GT(view->outline_row, 0);
}

}  // namespace docks_test
