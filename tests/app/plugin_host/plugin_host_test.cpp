// The plug-in host with the fixture library copied into a program folder of the test's own:
// which libraries are tried from which folder, the version check, a library without init, what
// the program's services broadcast to a loaded library, and the window side (root widgets,
// popups, the deactivation hook). The fixture traces every call it receives ("fx ..." lines).
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "app/window/main_window.h"
#include "app/plugin_host/plugin_window.h"
#include "app/plugin_host/plugin_manager.h"
#include "app/window/dock_window.h"
#include "app/window/window_manager.h"
#include "app/app_fixture.h"
#include "kv_devu_qt/toolkit/lslider.h"
#include "paint/color/color_mgr.h"
#include "paint/layer/layer.h"
#include "paint/picture/pic.h"
#include "paint/picture/pic_layer_ops.h"
#include "paint/canvas/app_commands.h"
#include "paint/seams/paint_modes.h"
#include "paint/seams/plugin_layer_notify.h"
#include "platform/test_hooks.h"
#include "platform/win32_time.h"
#include "platform/win32_window.h"

using namespace paint;

namespace {

// The fixture's trace lines since the last clear, without the "fx " prefix.
std::vector<std::string> fx_lines()
{
    std::vector<std::string> lines;
    std::istringstream in(kvplatform::trace_buffer());
    std::string line;
    while (std::getline(in, line)) {
        // The marker is looked for anywhere in the line, so text in front of it is dropped as
        // well. Lines without it are the host's own traces and are left out.
        const auto at = line.find("fx ");
        if (at != std::string::npos)
            lines.push_back(line.substr(at + 3));
    }
    return lines;
}

// Compares only the start of each line, so a short prefix counts more than one kind of line:
// "init" takes every init line, and an id at the end also matches longer ids that begin with it. A
// space after the word keeps "color 0" apart from "color_state".
int fx_count(const std::string& prefix)
{
    const std::vector<std::string> lines = fx_lines();
    return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                          [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
}

// The whole line must be equal, so this is the choice when the arguments matter, and fx_count when
// only the number of calls does.
bool fx_traced(const std::string& line)
{
    const std::vector<std::string> lines = fx_lines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// A program folder with the fixture form copied in as kv_devu_qt.so (under "plugin_debug" when
// asked); the debug switches are restored afterwards.
class ProgramFolder {
public:
    // Each folder starts with an empty trace, so what a test reads afterwards comes from the
    // manager it makes next and not from an earlier test or loop round.
    ProgramFolder() { kvplatform::clear_trace_buffer(); }
    ~ProgramFolder()
    {
        plugin_debug_kv_devu = false;
        plugin_debug_kv_ex = false;
    }
    void place(const char* form, const std::string& sub = "") const
    {
        const QString folder = dir.path() + (sub.empty() ? "" : "/" + QString::fromStdString(sub));
        QDir().mkpath(folder);
        // QFile::copy does not overwrite, so a folder takes one form only; placing a second would
        // leave the first in use. Whatever the form, the copy gets the one name the manager looks
        // for.
        QFile::copy(QString(KV_PLUGIN_FIXTURES "/") + form + ".so", folder + "/kv_devu_qt.so");
    }
    std::string path() const { return dir.path().toStdString(); }

    // Removes the folder with everything in it when destroyed, so it has to outlive the manager
    // that loads from it.
    QTemporaryDir dir;
};

// The two switches are tried in all four combinations. A switch for one library alone leaves the
// other out with a "skip" trace, and the first switch also moves the search for kv_devu_qt into
// the plugin_debug folder.
TEST(PluginLoadingTest, TheSwitchesChooseTheFoldersAndTheLibraries)
{
    struct Case {
        bool devu, ex;
        const char* sub;  // where the fixture lies
        std::vector<std::string> tried;
        const char* skip;  // the trace of the library left out
    };
    const Case cases[] = {
        {false, false, "", {"kv_devu_qt", "kv_ex"}, nullptr},
        {true, false, "plugin_debug", {"kv_devu_qt"}, "skip kv_ex"},
        {false, true, "", {"kv_ex"}, "skip kv_devu"},
        {true, true, "plugin_debug", {"kv_devu_qt", "kv_ex"}, nullptr},
    };
    for (const Case& c : cases) {
        // Made anew in every round, and destroyed in reverse: first the manager, then the folder,
        // which also resets the switches, then the program. The switches must be set before the
        // manager is made, as it loads in its constructor.
        AppFixture fixture;
        ProgramFolder folder;
        // A copy in the other folder, which must not be the one loaded.
        folder.place("fixture_v1", c.sub);
        plugin_debug_kv_devu = c.devu;
        plugin_debug_kv_ex = c.ex;
        NPluginManager manager(folder.path());
        std::vector<std::string> tried;
        // The manager keeps an entry for each library it tried, also for kv_ex, which does not
        // exist here, so the names list the attempts and not the successes.
        for (int i = 0; i < manager.plugins.size(); ++i)
            tried.push_back(manager.plugins[i]->name);
        EXPECT_EQ(tried, c.tried) << c.devu << c.ex;
        const std::string trace = kvplatform::trace_buffer();
        // Both sides are true or both false: the trace must be there exactly when the case names
        // it. The null test comes first because a std::string cannot be made from a null pointer.
        EXPECT_EQ(trace.find("skip kv_devu") != std::string::npos, c.skip && std::string(c.skip) == "skip kv_devu");
        EXPECT_EQ(trace.find("skip kv_ex") != std::string::npos, c.skip && std::string(c.skip) == "skip kv_ex");
        // The missing "kv_ex" goes unreported.
        EXPECT_TRUE(fixture.messages.empty());
        const bool devu_tried = c.tried.front() == "kv_devu_qt";
        ASSERT_EQ(devu_tried, manager.plugins[0]->name == "kv_devu_qt");
        if (devu_tried) {
            EXPECT_TRUE(manager.plugins[0]->loaded);
            EXPECT_EQ(manager.plugins[0]->panel_count(), 2);
            EXPECT_TRUE(fx_traced("init zeroed 1 self 1 ops 1 ui 1 factories 1"));
        }
        // In the third case the fixture lies in the folder but its library is left out, so not
        // even its version is asked.
        EXPECT_EQ(fx_count("get_api_version"), devu_tried ? 1 : 0);
        EXPECT_NE(trace.find("NPlugin::NPlugin0"), std::string::npos);
    }
}

TEST(PluginLoadingTest, TheDefaultFolderIsTheProgramFolderAsSet)
{
    // A manager made without a folder loads from the program folder set, not from the folder
    // the test program runs in.
    AppFixture fixture;
    ProgramFolder folder;
    folder.place("fixture_v1");
    // The folder has to be set before the manager is made, since the constructor without arguments
    // reads it and loads at once.
    set_app_dir_string(kvplatform::from_native_path(folder.path()));
    NPluginManager manager;
    ASSERT_EQ(manager.plugins.size(), 2);
    EXPECT_TRUE(manager.plugins[0]->loaded);
    EXPECT_EQ(fx_count("get_api_version"), 1);
}

// A library of another version keeps its entry in the list, unloaded and with no panels, so
// callers that walk the list must expect such entries. The one message belongs to it; the absent
// kv_ex adds none.
TEST(PluginLoadingTest, AWrongVersionIsReportedOnceAndGivesNoPanel)
{
    AppFixture fixture;
    ProgramFolder folder;
    folder.place("fixture_v2");
    NPluginManager manager(folder.path());
    ASSERT_EQ(manager.plugins.size(), 2);
    NPlugin* plugin = manager.plugins[0];
    EXPECT_FALSE(plugin->loaded);
    EXPECT_EQ(plugin->panel_count(), 0);
    // Asking for a title that does not exist gives an empty text, even for the first index.
    EXPECT_EQ(plugin->panel_title(0), "");
    ASSERT_EQ(fixture.messages.size(), 1u);
    EXPECT_EQ(fixture.messages[0], "Error: kv_devu_qt.dllのバージョンが異なります");
    EXPECT_EQ(fx_count("init"), 0) << "the block never reaches it";
    // Broadcasts over plug-ins that are not loaded reach nobody.
    plugin_notify_idle(5);
    plugin_notify_active_picture(-1);
    plugin_notify_layer_property(3, 2);
    EXPECT_EQ(fx_count("idle"), 0);
}

TEST(PluginLoadingTest, ALibraryWithoutInitIsLoadedButTakesPartInNothing)
{
    AppFixture fixture;
    ProgramFolder folder;
    folder.place("fixture_without_init");
    NPluginManager manager(folder.path());
    NPlugin* plugin = manager.plugins[0];
    EXPECT_TRUE(plugin->loaded);
    EXPECT_TRUE(fixture.messages.empty());
    const auto* entry_slots = reinterpret_cast<void* const*>(&plugin->api.entries);
    // The entry table is read as a row of 22 pointers, so the number here has to match the table's
    // entries if they change.
    EXPECT_TRUE(std::all_of(entry_slots, entry_slots + 22, [](void* p) { return p == nullptr; }));
    EXPECT_EQ(plugin->api.host_op_table.get_config_int, nullptr) << "the tables are filled only for an init";
    EXPECT_EQ(plugin->panel_count(), 0);
    plugin_notify_idle(5);
    // A root widget can be made for a plug-in that never bound it. Its callbacks stay null, and
    // the click shows that the host checks them before calling.
    KvpRootWidget root(plugin, 0);
    QTest::mouseClick(&root, Qt::LeftButton);
    EXPECT_EQ(root.binding.on_left_down, nullptr);
}

TEST(PluginLoadingTest, BroadcastsWithoutAManagerDoNothing)
{
    // Earlier tests must have destroyed their managers, or the calls below would reach one and
    // prove nothing.
    ASSERT_EQ(get_plugin_manager(), nullptr);
    plugin_notify_idle(5);
    plugin_notify_active_picture(0);
    plugin_notify_current_layer(1, 2);
    plugin_notify_layer_section(1);
    // The window table can be filled without a manager, and its calls must then cope with having
    // none: hiding popups does nothing and the main window is null.
    KvHostUiOps ui{};
    fill_host_ui_ops(ui);
    ui.hide_popups();
    hide_plugin_popups_on_deactivate(nullptr);
    EXPECT_EQ(ui.get_main_window(), nullptr);
}

// The fixture loaded into a program with the application object.
class PluginBroadcastTest : public testing::Test {
protected:
    // The manager is made before the program starts, so the plug-in is loaded when the first
    // picture opens its window. The trace is emptied last, which leaves each test only the calls
    // it causes itself.
    PluginBroadcastTest()
    {
        folder.place("fixture_v1");
        manager = std::make_unique<NPluginManager>(folder.path());
        fixture.start();
        plugin = manager->plugins[0];
        pic = fixture.app->new_picture(128, 128, 72, "A");
        kvplatform::clear_trace_buffer();
    }
    ~PluginBroadcastTest() override
    {
        // The manager goes first, while the program still runs; only then is the program stopped.
        // The order must hold because the plug-in listens to pictures the program owns.
        manager.reset();
        fixture.stop();
    }

    // Declared first and so destroyed last: the library's file stays in place until the manager
    // and the program are gone.
    ProgramFolder folder;
    AppFixture fixture;
    std::unique_ptr<NPluginManager> manager;
    // Owned by the manager and valid only until it is reset.
    NPlugin* plugin = nullptr;
    Pic* pic = nullptr;
};

TEST_F(PluginBroadcastTest, TheProgramsServicesReachThePluginOnceEach)
{
    ASSERT_NE(pic, nullptr);
    Layer* layer = pic->current_layer();
    ASSERT_NE(layer, nullptr);
    const int id = layer->handle;
    PicLayerOps* ops = pic_layer_ops(pic);

    // Each change arrives as one line with the layer's id and a property bit, 2 for the opacity
    // and 16 for the name. The whole list is compared, so an extra call would fail the test too.
    ops->set_opacity(layer, 100);
    ops->set_name(layer, "renamed");
    EXPECT_EQ(fx_lines(), (std::vector<std::string>{"layer_property " + std::to_string(id) + " 2",
                                                     "layer_property " + std::to_string(id) + " 16"}));

    kvplatform::clear_trace_buffer();
    Layer* header = pic->new_folder(pic->layer_count());
    ASSERT_TRUE(header && header->is_folder());
    pic->rebuild_tree();
    // Closed and then opened again, so both calls change something and each must be told once,
    // which makes two lines.
    pic->set_section_type(header, SECTION_CLOSED_FOLDER);
    pic->set_section_type(header, SECTION_OPEN_FOLDER);
    EXPECT_EQ(fx_count("folder_state " + std::to_string(header->handle)), 2);

    // A layer switch undone: back to the first layer, from the copy.
    pic->set_current_layer(layer);
    Layer* copy = ops->duplicate_layer(layer);
    ASSERT_NE(copy, nullptr);
    // The copy's id is read before the undo, which takes the copy away again. The line expected
    // below names the layer now active first and the one left second.
    const int copy_id = copy->handle;
    kvplatform::clear_trace_buffer();
    pic->undo();
    EXPECT_EQ(fx_count("active_layer " + std::to_string(id) + " " + std::to_string(copy_id)), 1);

    ASSERT_NE(get_color_mgr(), nullptr);
    kvplatform::clear_trace_buffer();
    // The colour has to be set from transparent mode to show that it leaves that mode. The second
    // clearing drops the lines of entering it, so only the effects of the colour itself are
    // counted.
    get_color_mgr()->set_transparent(true);
    kvplatform::clear_trace_buffer();
    set_select_color_rgb(Rgb{10, 20, 30});
    const int slot = get_color_mgr()->index;
    EXPECT_EQ(fx_count("color " + std::to_string(slot)), 1);
    EXPECT_EQ(fx_count("color_state 2"), 1) << "the colour leaves transparent-colour mode";

    kvplatform::clear_trace_buffer();
    // The command switches the layer mask edit mode, a setting of the whole program, and tells the
    // plug-in that state 4 changed. It is run again below to put the mode back.
    run_command(34160);
    EXPECT_EQ(fx_lines(), std::vector<std::string>{"app_state 4"});
    run_command(34160);

    kvplatform::clear_trace_buffer();
    // The unsigned count is handed on as a signed number: 0xFFFFFFF0 is 4294967280, and less
    // 4294967296 it is -16.
    plugin_notify_idle(0xFFFFFFF0u);
    EXPECT_EQ(fx_lines(), std::vector<std::string>{"idle -16 0"}) << "sign-extended, flag 0";
    uint8_t done = 1;
    kvplatform::clear_trace_buffer();
    fixture.app->on_idle(&done);
    EXPECT_EQ(fx_count("idle "), 1);

    // The reserved entries are never called.
    EXPECT_EQ(kvplatform::trace_buffer().find("reserved"), std::string::npos);
}

// Making the same picture active twice tells the plug-in twice, but adds it to the picture's
// listeners once. A second entry would deliver every later layer event double.
TEST_F(PluginBroadcastTest, APictureMadeCurrentTwiceListensOnceAndPassesLayerEvents)
{
    int listed = 0;
    plugin_notify_active_picture(pic->handle);
    plugin_notify_active_picture(pic->handle);
    for (int i = 0; i < pic->listeners.count(); ++i)
        listed += pic->listeners.at(i) == plugin;
    EXPECT_EQ(listed, 1);
    EXPECT_EQ(fx_count("active_picture " + std::to_string(pic->handle)), 2);

    kvplatform::clear_trace_buffer();
    pic->new_layer(pic->layer_count());
    EXPECT_EQ(fx_count("layer_added " + std::to_string(pic->handle)), 1);
    // The plug-in's entry takes a picture id and not a pointer, so a missing layer and a layer
    // without a picture are both passed on as -1.
    plugin->layer_added(nullptr);
    Layer orphan(pic);
    orphan.pic = nullptr;  // a layer without a picture
    plugin->layer_moved(&orphan);
    // Given back before the layer goes out of scope, so its destructor finds the picture it was
    // made with.
    orphan.pic = pic;
    EXPECT_TRUE(fx_traced("layer_added -1"));
    EXPECT_TRUE(fx_traced("layer_moved -1"));
}

// Root widgets and popups of the loaded fixture.
class PluginWindowTest : public PluginBroadcastTest {};

// A slider of the plug-in's toolkit behind a root widget's binding, on a clock of the test's.
kvdevu::LSlider* g_slider = nullptr;
DWORD g_slider_now = 0;
DWORD slider_clock() { return g_slider_now; }
kvdevu::LMouseEvent slider_event(const KvpMouseRecord* r)
{
    kvdevu::LMouseEvent e;
    e.x = r->x;
    e.y = r->y;
    // The button comes from Qt's own state and not from the record. That state follows events of
    // the window system, which is why the slider test brings its events in there and does not send
    // them to the widget.
    e.left_down = (QApplication::mouseButtons() & Qt::LeftButton) != 0;
    return e;
}
void slider_down(const KvpMouseRecord* r)
{
    kvdevu::LMouseEvent e = slider_event(r);
    g_slider->on_left_down(&e);
}
void slider_move(const KvpMouseRecord* r)
{
    kvdevu::LMouseEvent e = slider_event(r);
    g_slider->on_mouse_move(&e);
}

// The window system's moves reach the plug-in with the time they happened: a slider ignores one
// that waited 100 ms or more behind a slow repaint and follows the next fresh one.
TEST_F(PluginWindowTest, ASliderIgnoresAMoveThatWaitedBehindASlowRepaint)
{
    KvpRootWidget root(plugin, 1);
    root.resize(200, 100);
    // The widget needs a native window before its windowHandle() can be used by the lambda below.
    root.show();
    kvdevu::LSlider slider;
    slider.set_rect({0, 0, 200, 20});
    g_slider = &slider;
    root.binding.on_left_down = slider_down;
    root.binding.on_mouse_move = slider_move;
    // No release handler is needed; null keeps the release from reaching the loaded fixture's own
    // callback.
    root.binding.on_left_up = nullptr;
    const kvplatform::time_source previous = kvplatform::set_time_source(slider_clock);
    // Feeds an event in as the window system would. The last argument is the time it happened, on
    // a clock of its own that need not agree with the slider's; a move names no button, only those
    // held.
    const auto bring = [&root](QEvent::Type type, int x, Qt::MouseButtons held, int happened) {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        qt_handleMouseEvent(root.windowHandle(), QPointF(x, 10), root.mapToGlobal(QPoint(x, 10)), held, button, type,
                            Qt::NoModifier, happened);
    };
    // The press ties the clocks together: 2000 there is 50000 here, a distance of 48000. At x = 50
    // of 200 the value is 25.
    g_slider_now = 50000;
    bring(QEvent::MouseButtonPress, 50, Qt::LeftButton, 2000);
    EXPECT_EQ(slider.value, 25);
    // The move happened at 2010, or 50010 on the slider's clock, and is delivered at 50150. It
    // waited 140 ms, over the limit of 100, so the value stays 25.
    g_slider_now = 50150;  // a slow repaint held the move
    bring(QEvent::MouseMove, 100, Qt::LeftButton, 2010);
    EXPECT_EQ(slider.value, 25) << "the move that waited was ignored";
    // This one happened at 2158, or 50158, and arrives 2 ms later. It is followed: 150 of 200
    // gives 75.
    g_slider_now = 50160;
    bring(QEvent::MouseMove, 150, Qt::LeftButton, 2158);
    EXPECT_EQ(slider.value, 75) << "the fresh move";
    // Ends the press in Qt's own button state, which would otherwise stay held for the tests that
    // follow. The clock and the slider pointer are then put back, as both outlive this test.
    bring(QEvent::MouseButtonRelease, 150, Qt::NoButton, 2160);
    kvplatform::set_time_source(previous);
    g_slider = nullptr;
}

TEST_F(PluginWindowTest, EventsReachTheBindingWithWholePixelsAndTheRecordsAddress)
{
    KvpRootWidget root(plugin, 1);
    root.resize(200, 100);
    // The binding's address written as the fixture writes it. It marks the lines of this one root
    // widget, so that others can be filtered out.
    const std::string b = QString::asprintf("%p", static_cast<void*>(&root.binding)).toStdString();
    EXPECT_EQ(root.binding.panel_index, 1);
    EXPECT_EQ(root.binding.host_widget, &root);
    EXPECT_TRUE(root.hasMouseTracking());
    EXPECT_TRUE(fx_traced("bind_window 1 " + b));
    EXPECT_TRUE(fx_traced("create_root 1"));

    kvplatform::clear_trace_buffer();
    QTest::mousePress(&root, Qt::LeftButton, Qt::NoModifier, QPoint(10, 20));
    QMouseEvent move(QEvent::MouseMove, QPointF(30, 40), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&root, &move);
    QTest::mouseRelease(&root, Qt::LeftButton, Qt::NoModifier, QPoint(30, 40));
    QTest::mousePress(&root, Qt::RightButton, Qt::NoModifier, QPoint(5, 6));
    // A release without a press before it is still forwarded; the host does not pair the middle
    // button.
    QTest::mouseRelease(&root, Qt::MiddleButton, Qt::NoModifier, QPoint(5, 6));
    // The fractions tell cutting from rounding: 12.75 and 7.5 must arrive as 12 and 7, where
    // rounding would give 13 and 8.
    QWheelEvent wheel(QPointF(12.75, 7.5), QPointF(12.75, 7.5), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&root, &wheel);
    EXPECT_TRUE(wheel.isAccepted()) << "the wheel never travels on to the dock";
    QTest::keyClick(&root, Qt::Key_F5);
    std::vector<std::string> forwarded;
    for (const std::string& line : fx_lines())
        if (line.find(b) != std::string::npos)
            forwarded.push_back(line);
    EXPECT_EQ(forwarded, (std::vector<std::string>{
                              "left_down 1 10 20 " + b,
                              "move 1 30 40 " + b,
                              "left_up 1 30 40 " + b,
                              "right_down 1 5 6 " + b,
                              "middle_up 1 5 6 " + b,
                              "wheel 1 12 7 120 " + b,
                              "key_down 1 " + std::to_string(Qt::Key_F5) + " 116 " + b,
                              "key_up 1 " + std::to_string(Qt::Key_F5) + " 116 " + b,
                          }));
    // The plug-in asks the program during its callback.
    kvplatform::clear_trace_buffer();
    QTest::keyClick(&root, Qt::Key_H);
    EXPECT_TRUE(fx_traced("host picture " + std::to_string(pic->handle) + " info 1 A layers " +
                          std::to_string(pic->layer_count())));
    // Every forwarded event stamps the message time the plug-in reads.
    const auto previous = kvplatform::set_message_time_stamp(4321);
    QTest::keyClick(&root, Qt::Key_A);
    EXPECT_EQ(GetMessageTime(), 4321);
    kvplatform::set_message_time_stamp(previous);
    // The right press of a panel opens the fixture's popup (covered below); close it here.
    KvHostUiOps& ui = plugin->api.host_ui_op_table;
    ui.hide_popups();
}

// Holds the fixture's own press handler while the test's stands in its place; a plain function
// cannot capture it.
void (*fixture_left_down)(const KvpMouseRecord*) = nullptr;

// The plug-in's press opens a form (its rename form does): the release goes to the form.
void left_down_opening_a_form(const KvpMouseRecord* record)
{
    fixture_left_down(record);
    QDialog form;
    form.resize(100, 50);
    // Has to be queued before exec(), which blocks until the form closes. The timer runs inside
    // the form's own event loop, gives the release to the form and then ends it.
    QTimer::singleShot(0, &form, [&form] {
        QTest::mouseRelease(&form, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        form.accept();
    });
    form.exec();
}

TEST_F(PluginWindowTest, APressWhoseReleaseAFormTookEndsInThePlugin)
{
    KvpRootWidget root(plugin, 1);
    root.resize(200, 100);
    root.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&root));
    const std::string b = QString::asprintf("%p", static_cast<void*>(&root.binding)).toStdString();
    fixture_left_down = root.binding.on_left_down;
    root.binding.on_left_down = left_down_opening_a_form;
    kvplatform::clear_trace_buffer();
    QTest::mousePress(&root, Qt::LeftButton, Qt::NoModifier, QPoint(10, 20));
    // The replaced handler is needed for one press only and goes back before the move.
    root.binding.on_left_down = fixture_left_down;
    // No button is held in this move, though the root widget saw a press and no release. The
    // plug-in must get the missing release before the move, at the position of the press, 10 and
    // 20, and not where the form took it.
    QMouseEvent move(QEvent::MouseMove, QPointF(30, 40), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&root, &move);
    std::vector<std::string> forwarded;
    for (const std::string& line : fx_lines())
        if (line.find(b) != std::string::npos)
            forwarded.push_back(line);
    EXPECT_EQ(forwarded, (std::vector<std::string>{"left_down 1 10 20 " + b, "left_up 1 10 20 " + b,
                                                   "move 1 30 40 " + b}));
}

TEST_F(PluginWindowTest, PaintAndResizeGoThroughTheBinding)
{
    KvpRootWidget root(plugin, 0);
    root.resize(80, 60);
    kvplatform::clear_trace_buffer();
    const QImage image = root.grab().toImage();
    EXPECT_EQ(image.size(), QSize(80, 60));
    EXPECT_TRUE(fx_traced("paint 0 0 0 80 60 mode 1 window 1 painter 0"));

    // A resize ends with the whole widget repainted, with or without the plug-in's handler.
    for (bool with_handler : {true, false}) {
        if (!with_handler)
            root.binding.on_resize = nullptr;
        root.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&root));
        // Lets the paints of showing the widget happen before the trace is emptied; otherwise they
        // could be taken for the repaint after the resize.
        QCoreApplication::processEvents();
        kvplatform::clear_trace_buffer();
        root.resize(90, 70);
        QCoreApplication::processEvents();
        QTest::qWait(20);
        if (with_handler) {
            EXPECT_TRUE(fx_traced("resize 0 90 70"));
        }
        EXPECT_TRUE(fx_traced("paint 0 0 0 90 70 mode 1 window 1 painter 0")) << with_handler;
        // Back to the first size, so that the next round's 90 by 70 is again a change; setting the
        // size a widget already has sends no resize.
        root.resize(80, 60);
    }
}

TEST_F(PluginWindowTest, APluginWithoutBindWindowForwardsAndPaintsNothing)
{
    // Taken away before the root widget is made, because the constructor is where the binding
    // happens.
    plugin->api.entries.bind_window = nullptr;
    KvpRootWidget root(plugin, 0);
    root.resize(50, 50);
    QTest::mouseClick(&root, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    QTest::keyClick(&root, Qt::Key_A);
    const QImage image = root.grab().toImage();
    EXPECT_FALSE(image.isNull());
    EXPECT_TRUE(fx_lines().empty());
    // The binding starts with its callbacks, read here as a row of 20 pointers; the number and
    // their place at the front must stay in step with the record.
    const auto* callbacks = reinterpret_cast<void* const*>(&root.binding);
    EXPECT_TRUE(std::all_of(callbacks, callbacks + 20, [](void* p) { return p == nullptr; }));
}

// The manager records the popup shown last, and only that one is hidden when the program loses
// activation. Making a popup does not record it; showing it does.
TEST_F(PluginWindowTest, PopupsAreBoundBeforeTheyAreReturnedAndHiddenOnDeactivation)
{
    KvHostUiOps& ui = plugin->api.host_ui_op_table;
    auto* first = static_cast<KvpRootWidget*>(ui.create_popup_window(plugin->api.host_context));
    const std::string b = QString::asprintf("%p", static_cast<void*>(&first->binding)).toStdString();
    EXPECT_TRUE(fx_traced("bind_window -2 " + b)) << "bound before create_popup_window returned";
    EXPECT_EQ(first->binding.panel_index, -2);
    EXPECT_FALSE(first->isVisible());
    EXPECT_EQ(manager->popups.size(), 0) << "not recorded until shown";
    EXPECT_TRUE(first->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(first->windowFlags() & Qt::FramelessWindowHint);

    // hide_popups hides without telling the plug-in.
    first->binding.show_popup_at(&first->binding, 10, 10, 50, 40);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->geometry(), QRect(10, 10, 50, 40));
    kvplatform::clear_trace_buffer();
    ui.hide_popups();
    EXPECT_FALSE(first->isVisible());
    EXPECT_EQ(fx_count("popup_closed"), 0);

    // A second popup leaves the first visible and no longer recorded.
    auto* second = new KvpRootWidget(plugin, -2, Qt::Tool);
    // Shown again because hide_popups hid it above. Showing the second then takes over the record
    // while the first stays on the screen.
    first->binding.show_popup_at(&first->binding, 10, 10, 50, 40);
    second->binding.show_popup_at(&second->binding, 70, 10, 50, 40);
    EXPECT_TRUE(first->isVisible());
    ASSERT_EQ(manager->popups.size(), 1);
    EXPECT_EQ(manager->popups[0], second);

    // Activation moving into the popup keeps it; to another window it hides with the notice.
    kvplatform::clear_trace_buffer();
    // The argument is the window becoming active. The popup itself keeps the popup open; any
    // unrelated window hides it, empties the record and sends the closing notice that hide_popups
    // leaves out.
    hide_plugin_popups_on_deactivate(second);
    EXPECT_TRUE(second->isVisible());
    QWidget other;
    hide_plugin_popups_on_deactivate(&other);
    EXPECT_FALSE(second->isVisible());
    EXPECT_EQ(manager->popups.size(), 0);
    EXPECT_TRUE(fx_traced("popup_closed -2"));
    // The test owns both widgets and deletes them before the fixture resets the manager, whose
    // plug-in they were made for.
    delete second;
    delete first;
}

TEST_F(PluginWindowTest, TheMainWindowLosingActivationHidesTheOpenPopup)
{
    auto* popup = static_cast<KvpRootWidget*>(plugin->api.host_ui_op_table.create_popup_window(plugin));
    QWidget main_window;
    QWidget other;
    main_window.show();
    other.show();
    QApplication::setActiveWindow(&main_window);
    popup->binding.show_popup_at(&popup->binding, 0, 0, 30, 30);
    // The program's event filter sees the deactivation with the popup becoming active: kept.
    QApplication::setActiveWindow(popup);
    EXPECT_TRUE(popup->isVisible());
    QApplication::setActiveWindow(&other);
    // Called here with the window that is now active; since that is neither the popup nor part of
    // it, the popup is hidden.
    hide_plugin_popups_on_deactivate(QApplication::activeWindow());
    EXPECT_FALSE(popup->isVisible());
    delete popup;
}

// The docks exist because the plug-in was loaded before the picture opened its window. There are
// two, one for each panel of the fixture, as the absent kv_ex adds none.
TEST_F(PluginWindowTest, DocksTakeTheirFocusFromThePanelAndRootsFromTheDock)
{
    // The window that shows the picture made its plug-in docks.
    TKovralForm* form = fixture.app->ui_mgr->current_main_form();
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(form->plugin_docks.size(), 2);
    KvpDockWidget* alpha = form->plugin_docks[0];
    KvpDockWidget* beta = form->plugin_docks[1];
    EXPECT_EQ(alpha->name, "kv_devu_qt_alpha");
    EXPECT_EQ(alpha->title, "kv_devu_qt alpha");
    EXPECT_EQ(alpha->focus_mode, 3);
    EXPECT_EQ(alpha->focusPolicy(), Qt::ClickFocus);
    EXPECT_EQ(beta->focusPolicy(), Qt::NoFocus);
    alpha->show();
    beta->show();
    // The content is asked for only after the docks are shown. With focus value 3 the dock takes
    // the focus on a click while the root widget inside takes none.
    ASSERT_NE(alpha->content, nullptr);
    EXPECT_NE(dynamic_cast<KvpRootWidget*>(alpha->content), nullptr);
    EXPECT_EQ(alpha->content->focusPolicy(), Qt::NoFocus) << "focus value 3: a root without focus";
    EXPECT_EQ(plugin->api.host_ui_op_table.get_main_window(), kvplatform::window_for_widget(form));
}

}  // namespace
