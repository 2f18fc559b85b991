// Start-up and the program's event filter: the debug switches, the root object with the GUI
// scale, Tab, Alt+Space, arrow keys and dropped files on a main window, the 3D mouse's dead
// zones, folding docks, the blend keys, the ruler type and the brush engine's first tip.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMimeData>
#include <QUrl>
#include <QtTest/QTest>

#include "app/start/app_root.h"
#include "app/core/blend_keys.h"
#include "app/start/event_filter.h"
#include "paint/seams/app_listener.h"
#include "app/window/dock_window.h"
#include "app/window/main_window.h"
#include "app/plugin_host/plugin_manager.h"
#include "app/window/window_manager.h"
#include "app/window/shrink_docks.h"
#include "app/core/space_mouse.h"
#include "paint/color/color_mgr.h"
#include "core/vcvcl/tapplication.h"
#include "app/app_fixture.h"
#include "common/round_tip.h"
#include "paint/base/modifier_keys.h"
#include "paint/brush/brush.h"
#include "paint/brush/brush_mgr.h"
#include "paint/brush/brush_resources.h"
#include "paint/brush_engine/brush_engine.h"
#include "paint/picture/pic.h"
#include "paint/settings/config_params.h"
#include "paint/canvas/canvas_view.h"
#include "paint/seams/app_picture_services.h"
#include "platform/test_hooks.h"
#include "platform/win32_input.h"
#include "platform/win32_time.h"

namespace {

using namespace paint;

class ScaleListener : public QAppListener {
public:
    void on_gui_scale(int percent) override { calls.push_back("scale " + std::to_string(percent)); }
    void on_gui_scale_relayout(int percent) override { calls.push_back("relayout " + std::to_string(percent)); }
    void on_ruler_type_changed(int type) override { calls.push_back("ruler " + std::to_string(type)); }
    std::vector<std::string> calls;
};

TEST(StartUpTest, DebugSwitchesAreExactWords)
{
    const char* lower[] = {"kovral", "a.psd", "debug_kv_devu"};
    const char* upper[] = {"kovral", "DEBUG_KV_DEVU", "debug_kv_ex "};
    plugin_debug_kv_devu = plugin_debug_kv_ex = false;
    read_debug_switches(3, const_cast<char**>(upper));
    EXPECT_FALSE(plugin_debug_kv_devu);
    EXPECT_FALSE(plugin_debug_kv_ex);
    read_debug_switches(3, const_cast<char**>(lower));
    EXPECT_TRUE(plugin_debug_kv_devu);
    EXPECT_FALSE(plugin_debug_kv_ex);
    plugin_debug_kv_devu = false;
}

TEST(StartUpTest, TheGuiScaleIsBroadcastOnlyWhenNot100)
{
    for (int scale : {100, 150}) {
        AppFixture fixture;
        fixture.write("config/kv.cfg", "n30535=" + std::to_string(scale) + "\r\n");
        class Plain : public AppListener {
        public:
            void on_gui_scale(int percent) override { calls.push_back("scale " + std::to_string(percent)); }
            void on_gui_scale_relayout(int percent) override { calls.push_back("relayout " + std::to_string(percent)); }
            std::vector<std::string> calls;
        } listener;
        add_app_listener(&listener);
        {
            AppRoot root;
            ASSERT_NE(root.app, nullptr);
            EXPECT_EQ(root.app->ui_mgr->main_form_count(), 1);
        }
        remove_app_listener(&listener);
        if (scale == 100)
            // Only the tool option panel's first page, made at the start, broadcasts the scale.
            EXPECT_EQ(listener.calls, (std::vector<std::string>{"scale 100", "relayout 100"}));
        else {
            // The docks whose content is made at the start broadcast too; every broadcast is a
            // scale pass followed by a relayout pass, the root's last.
            ASSERT_GE(listener.calls.size(), 2u);
            for (size_t i = 0; i < listener.calls.size(); i += 2) {
                EXPECT_EQ(listener.calls[i], "scale 150");
                EXPECT_EQ(listener.calls[i + 1], "relayout 150");
            }
        }
    }
    params::gui_scale = 100;
}

class EventFilterTest : public testing::Test {
protected:
    EventFilterTest()
    {
        fixture.start();
        form = fixture.app->ui_mgr->new_main_form(-1);
        qApp->installEventFilter(&filter);
    }
    ~EventFilterTest() override { qApp->removeEventFilter(&filter); }

    bool send_key(QWidget* target, int key, Qt::KeyboardModifiers modifiers)
    {
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        return filter.eventFilter(target, &press);
    }

    AppFixture fixture;
    EventFilter filter;
    TKovralForm* form = nullptr;
};

TEST_F(EventFilterTest, TabOnTheMainWindowTogglesTheDocksAndAltSpaceIsSwallowed)
{
    form->activateWindow();
    form->setFocus();
    QApplication::setActiveWindow(form);
    form->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), form);
    EXPECT_TRUE(send_key(form, Qt::Key_Tab, Qt::NoModifier));
    EXPECT_TRUE(fixture.app->tool_windows_hidden);
    EXPECT_TRUE(send_key(form, Qt::Key_Tab, Qt::NoModifier));
    EXPECT_FALSE(fixture.app->tool_windows_hidden);
    EXPECT_TRUE(send_key(form, Qt::Key_Space, Qt::AltModifier));
    EXPECT_FALSE(send_key(form, Qt::Key_Space, Qt::NoModifier));
    EXPECT_FALSE(send_key(form, Qt::Key_Alt, Qt::AltModifier));
    QWidget field(form);
    field.setFocusPolicy(Qt::StrongFocus);
    field.show();
    field.setFocus();
    EXPECT_FALSE(send_key(&field, Qt::Key_Tab, Qt::NoModifier));
    EXPECT_FALSE(fixture.app->tool_windows_hidden);
}

DWORD g_later_clock = 0;
DWORD later_clock() { return g_later_clock; }

// Keys stamp the platform's message time wherever they arrive, so the arrow keys typed into the
// window scroll the view with the mouse at rest (a scroll whose message is 100 ms old is dropped).
TEST_F(EventFilterTest, ArrowKeysTypedIntoTheWindowScrollWithTheMouseAtRest)
{
    fixture.app->new_picture(400, 300, 72, "");
    CanvasView* view = get_current_canvas_view();
    ASSERT_NE(view, nullptr);
    QApplication::setActiveWindow(form);
    form->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), form);
    // Every message stamped so far is ten seconds old.
    g_later_clock = timeGetTime() + 10000;
    const kvplatform::time_source previous = kvplatform::set_time_source(later_clock);
    const double before = view->centre_x;
    QTest::keyClick(form, Qt::Key_Left);
    EXPECT_NE(view->centre_x, before);
    kvplatform::set_time_source(previous);
}

// A modifier let go while another application has the keyboard never reaches the program: it
// holds no key once it is left, so the tools do not act as if Ctrl and Alt were still down.
TEST_F(EventFilterTest, LeavingTheProgramLetsGoOfTheHeldKeys)
{
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 3), Qt::LeftButton, Qt::LeftButton,
                      Qt::ControlModifier | Qt::AltModifier);
    filter.eventFilter(form, &press);
    ASSERT_LT(GetKeyState(VK_CONTROL), 0);
    ASSERT_TRUE(held_modifiers().alt);
    QApplicationStateChangeEvent left(Qt::ApplicationInactive);
    filter.eventFilter(qApp, &left);
    EXPECT_GE(GetKeyState(VK_CONTROL), 0);
    EXPECT_GE(GetKeyState(VK_MENU), 0);
    EXPECT_GE(GetKeyState(VK_LBUTTON), 0);
    EXPECT_FALSE(held_modifiers().alt);
    EXPECT_FALSE(held_modifiers().ctrl);
}

TEST_F(EventFilterTest, DroppedFilesOpenInOrder)
{
    std::vector<std::string> paths;
    QList<QUrl> urls;
    for (const char* name : {"one.png", "two.png", "three.png"}) {
        paths.push_back(fixture.png(name));
        urls << QUrl::fromLocalFile(QString::fromStdString(fixture.native(name)));
    }
    QMimeData data;
    data.setUrls(urls);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    EXPECT_TRUE(filter.eventFilter(form, &drop));
    ASSERT_EQ(fixture.app->open_pictures.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(fixture.app->open_pictures[i]->folder + fixture.app->open_pictures[i]->file_name, paths[size_t(i)]);
    EXPECT_EQ(fixture.app->current_view()->picture, fixture.app->open_pictures[2]);
    QWidget elsewhere;
    EXPECT_FALSE(filter.eventFilter(&elsewhere, &drop));
}

TEST(SnaviTest, DeadZones)
{
    const int32_t inside[6] = {0, 149, 0, 0, 0, 0};
    const int32_t beyond[6] = {0, 200, 0, -160, 520, 151};
    EXPECT_EQ(motion_from_record(inside).zoom, 0);
    const view_motion motion = motion_from_record(beyond);
    EXPECT_EQ(motion.zoom, -50);
    EXPECT_EQ(motion.pan_y, 10);
    EXPECT_EQ(motion.rotation, -20);
    EXPECT_EQ(motion.pan_x, -1);
    EXPECT_EQ(dead_zone(-100, 150), 0);
    EXPECT_EQ(dead_zone(0, 150), 0);
}

TEST(DockFoldTest, AFloatingDockAtTheTopFoldsAndUnfolds)
{
    NDockWidget dock(nullptr, "dock", "dock");
    dock.setFloating(true);
    dock.auto_fold = true;
    dock.setGeometry(40, 0, 200, 120);
    dock.show();
    const QRect frame = dock.frameGeometry();
    shrink_floating_docks({&dock}, frame.center(), false);
    EXPECT_FALSE(dock.folded);
    shrink_floating_docks({&dock}, QPoint(600, 400), true);
    EXPECT_FALSE(dock.folded);
    shrink_floating_docks({&dock}, QPoint(600, 400), false);
    ASSERT_TRUE(dock.folded);
    EXPECT_EQ(dock.geometry().y(), 15);
    EXPECT_EQ(dock.geometry().width(), 135);
    EXPECT_EQ(dock.geometry().height(), 1);
    shrink_floating_docks({&dock}, QPoint(dock.frameGeometry().left() + 5, 1), false);
    EXPECT_TRUE(dock.folded);
    shrink_floating_docks({&dock}, QPoint(dock.frameGeometry().left() + 5, 0), false);
    EXPECT_FALSE(dock.folded);
    EXPECT_EQ(dock.geometry().width(), 200);
    EXPECT_EQ(dock.geometry().height(), 120);
}

TEST(BlendKeyTest, OnlyKeysOfFourBytesMatch)
{
    c_blend_func_data short_key{"ab"};
    c_blend_func_data glow{"glow effect"};
    ptrvector<c_blend_func_data> list;
    list.push_back(&short_key);
    list.push_back(&glow);
    const int32_t key = 'g' | 'l' << 8 | 'o' << 16 | 'w' << 24;
    EXPECT_EQ(find_blend_func_by_key(list, key), &glow);
    EXPECT_EQ(find_blend_func_by_key(list, 'a' | 'b' << 8), nullptr);
    list.resize(0);
}

TEST(RulerTypeTest, ZeroClearsTheEnginesRuler)
{
    AppFixture fixture;
    fixture.start();
    ScaleListener listener;
    brush_engine()->ruler_kind = 2;
    set_ruler_type(0);
    EXPECT_EQ(brush_engine()->ruler_kind, 0);
    EXPECT_EQ(listener.calls, std::vector<std::string>{"ruler 0"});
    set_ruler_type(3);
    EXPECT_EQ(get_ruler_type(), 3);
    set_ruler_type(0);
}

}  // namespace

namespace {

using namespace paint;

TEST(StartUpTest, AServiceThatThrowsEndsStartUpWithItsReason)
{
    AppFixture fixture;
    // A damaged key-binding file without a backup is reported; here the report itself fails.
    fixture.write("config/key2.dat", std::string("\x02\x00\x00\x00", 4));
    bool fail_report = true;
    std::vector<std::string> shown;
    auto previous = kvplatform::set_message_box_handler([&](HWND, const char* text, const char*, UINT) {
        shown.push_back(kvplatform::cp932_to_utf8(text));
        if (fail_report) {
            fail_report = false;
            throw "error";
        }
        return 1;
    });
    std::unique_ptr<AppRoot> root = start_application();
    EXPECT_EQ(root, nullptr);
    EXPECT_EQ(get_c_app0(), nullptr);
    EXPECT_EQ(toolkit_application(), nullptr);
    EXPECT_EQ(shown, (std::vector<std::string>{"confit\\key2.dat 読み込みエラー", "起動できません: error"}));
    shown.clear();
    // What was built is taken down: a later start works.
    root = start_application();
    EXPECT_NE(root, nullptr);
    root.reset();
    kvplatform::set_message_box_handler(previous);
}

}  // namespace

namespace {

using namespace paint;

TEST(ColourTest, TheSelectColourBecomesTheStrokeColour)
{
    AppFixture fixture;
    fixture.start();
    EXPECT_EQ(app_get_back_color().g, 255);
    get_color_mgr()->set_select_hsv(Hsv{0, 255, 255});
    const Rgb red = app_get_select_color();
    EXPECT_EQ(red.r, 255);
    EXPECT_EQ(red.g, 0);
    const uint16_t* stroke = brush_engine()->stroke_color;
    EXPECT_EQ(stroke[0], 0);
    EXPECT_GT(stroke[2], 0);
    get_color_mgr()->set_back_hsv(Hsv{120, 255, 255});
    EXPECT_GT(brush_engine()->stroke_color[2], 0) << "the back colour does not paint";
    EXPECT_EQ(brush_engine()->stroke_color[1], 0);
}

}  // namespace

namespace {

using namespace paint;

// A round tip dropped into the folder's tips by hand.
void drop_round_tip(const AppFixture& fixture)
{
    ASSERT_TRUE(write_round_tip(QString::fromStdString(fixture.native("brush_bitmap/round.png"))));
}

// The tip the current brush names, loaded, and the one the engine cuts its dabs from are the same
// from the start, before any tool is chosen.
void expect_engine_paints_the_current_tip(const char* when)
{
    const c_brush* brush = current_brush();
    ASSERT_NE(brush, nullptr) << when;
    ASSERT_NE(brush->tip(), nullptr) << when;
    EXPECT_EQ(brush->tip()->name, "round") << when;
    ASSERT_NE(brush->tip()->bitmap, nullptr) << when;
    EXPECT_EQ(brush_engine()->tip_factories.current_factory()->source, brush->tip()->bitmap) << when;
}

TEST(StartUpTest, TheEngineStartsWithTheCurrentBrushsTip)
{
    {
        AppFixture fixture;
        ASSERT_NO_FATAL_FAILURE(drop_round_tip(fixture));
        fixture.start();
        expect_engine_paints_the_current_tip("first start, no brush.cfg");
        fixture.stop();
        fixture.start();
        expect_engine_paints_the_current_tip("a later start with the brush.cfg naming the tip");
    }
    // A brush.cfg written before there was any tip names none: the brush keeps the first one.
    AppFixture earlier;
    earlier.start();
    earlier.stop();
    ASSERT_FALSE(earlier.read("config/brush.cfg").empty());
    ASSERT_NO_FATAL_FAILURE(drop_round_tip(earlier));
    earlier.start();
    expect_engine_paints_the_current_tip("a brush.cfg from before the tip was dropped");
}

}  // namespace
