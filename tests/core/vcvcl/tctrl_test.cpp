/*
 * Tests the base control: how windows are created and destroyed with their controls, how bounds
 * relate to the real window, and how messages become calls on virtual operations. A probe control
 * overrides those operations and writes them to one shared log, so a test sends messages and
 * compares the log with the expected sequence. Creating a window logs too, so tests that look only
 * at input clear the log after attaching the control to the host. Resizes, moves and paints are
 * counted instead of logged and do not disturb those sequences.
 */
#include <QtGlobal>
#include <string>
#include <vector>

#include "core/vcvcl/tcanvas.h"
#include "core/vcvcl/tctrl.h"
#include "core/vcvcl/toolkit_fixture.h"
#include "paint/base/input_devices.h"
#include "platform/win32_input.h"

namespace {

std::vector<std::string>& events() {
    static std::vector<std::string> log;
    return log;
}

// A control that logs the operations the dispatcher calls.
class Probe : public sgui::TWinControl2 {
public:
    explicit Probe(std::string probe_name = "") : name(std::move(probe_name)) {}
    void on_window_created() override { events().push_back("created " + name); }
    void on_resize() override { ++resizes; }
    void on_move() override { ++moves; }
    void on_left_down(int x, int y, WPARAM) override { events().push_back(log_point("down", x, y)); }
    void on_left_up(int x, int y, WPARAM) override { events().push_back(log_point("up", x, y)); }
    void on_left_drag(int x, int y, WPARAM) override { events().push_back(log_point("drag", x, y)); }
    void on_hover(int x, int y, WPARAM) override { events().push_back(log_point("hover", x, y)); }
    void on_right_down(int x, int y, WPARAM) override { events().push_back(log_point("rdown", x, y)); }
    void on_key_down(WPARAM key) override { events().push_back("key " + std::to_string(key)); }
    void on_command(int code, int id, LPARAM) override {
        events().push_back("command " + std::to_string(code) + " " + std::to_string(id));
    }
    void on_paint() override {
        // Thrown before the counter moves, so paints counts completed paints only.
        if (throw_in_paint) throw std::runtime_error("paint failed");
        ++paints;
    }
    static std::string log_point(const char* what, int x, int y) {
        return std::string(what) + " " + std::to_string(x) + "," + std::to_string(y);
    }
    std::string name;
    int resizes = 0, moves = 0, paints = 0;
    bool throw_in_paint = false;
};

class Graphic : public sgui::TGraphicControl2 {};

std::vector<std::string> g_debug_lines;
void keep_debug(QtMsgType, const QMessageLogContext& context, const QString& text) {
    // Qt leaves the function name null when message context is not compiled in, and a string
    // cannot be built from null.
    g_debug_lines.push_back(text.toStdString() + "@" + (context.function ? context.function : ""));
}

}  // namespace

class TControlTest : public ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        // The log is static and would otherwise carry entries over from the test before.
        events().clear();
    }
};

TEST_F(TControlTest, WindowsAreMadeParentFirstThenChildrenDepthFirst) {
    Probe root("root"), a("a"), b("b"), a1("a1");
    a.set_parent(&root);
    b.set_parent(&root);
    a1.set_parent(&a);
    // Set as a bare field, this creates nothing yet; set_parent_window would make the window at
    // once and hide who asked for it.
    root.parent_window = host();
    EXPECT_EQ(a1.window, nullptr);
    // The request climbs to the root, which creates itself and then its whole tree. So a1 comes
    // before b, although b was attached earlier.
    a1.handle();  // the deepest asks first
    EXPECT_EQ(events(), (std::vector<std::string>{"created root", "created a", "created a1", "created b"}));
    EXPECT_EQ(GetParent(a1.window), a.window);
    EXPECT_EQ(GetParent(root.window), host());
    EXPECT_TRUE(GetWindowLongPtrA(a1.window, GWL_STYLE) & WS_CHILD);
    // A child given to a parent that has a window gets its own at once.
    Probe late("late");
    late.set_parent(&b);
    EXPECT_NE(late.window, nullptr);
    // Taking the parent away destroys the window.
    const HWND old = late.window;
    late.set_parent(nullptr);
    EXPECT_EQ(late.window, nullptr);
    EXPECT_FALSE(IsWindow(old));
}

TEST_F(TControlTest, AControlWithoutParentIsOverlappedAndSaysSo) {
    g_debug_lines.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keep_debug);
    Probe top;
    // Keeps the top-level window from appearing on screen.
    top.visible = false;
    top.handle();
    // The handler is process-wide, so it is put back before the ASSERT, which could leave the test
    // early.
    qInstallMessageHandler(previous);
    ASSERT_EQ(g_debug_lines.size(), 1u);
    EXPECT_EQ(g_debug_lines[0], "overlap@TControl::create_wnd");
    const DWORD style = static_cast<DWORD>(GetWindowLongPtrA(top.window, GWL_STYLE));
    EXPECT_EQ(style & WS_OVERLAPPEDWINDOW, WS_OVERLAPPEDWINDOW);
    EXPECT_FALSE(style & WS_CHILD);
}

TEST_F(TControlTest, ClientSizeComesFromTheFieldsUntilTheWindowExists) {
    Probe win;
    Graphic graphic;
    win.set_bounds(3, 4, 50, 40);
    graphic.set_bounds(3, 4, 50, 40);
    EXPECT_EQ(win.client_width(), 50);
    EXPECT_EQ(win.client_height(), 40);
    win.set_parent_window(host());
    graphic.set_parent_window(host());
    // Writing the fields directly leaves the real window at 50 by 40, so field and window disagree
    // and show which one each query reads.
    win.width = graphic.width = 999;  // the fields no longer decide for a window control
    EXPECT_EQ(win.client_width(), 50);
    EXPECT_EQ(win.client_height(), 40);
    // A graphic control keeps answering from its field even after it was given a parent window.
    EXPECT_EQ(graphic.client_width(), 999);
    RECT r = win.client_rect();
    // The rectangle, unlike client_width(), still follows the field: 999 against 50.
    EXPECT_EQ(r.right, 999);
}

TEST_F(TControlTest, SetBoundsIgnoresNoChangeAndAMoveDoesNotResize) {
    Probe c;
    c.set_bounds(10, 10, 60, 30);
    EXPECT_EQ(c.resizes, 1);
    c.set_bounds(10, 10, 60, 30);
    EXPECT_EQ(c.resizes, 1);
    c.set_parent_window(host());
    // Creating the window may itself report a size, so later checks compare with this count and
    // not with 1.
    const int after_creation = c.resizes;
    c.set_bounds_if_changed(10, 10, 60, 30);
    c.set_bounds(20, 25, 60, 30);
    EXPECT_EQ(c.resizes, after_creation);
    // Counted since construction, so neither the first set_bounds nor the creation may have
    // reported a move.
    EXPECT_EQ(c.moves, 1);
    EXPECT_EQ(c.x, 20);
    EXPECT_EQ(c.y, 25);
    c.set_bounds(20, 25, 70, 30);
    // Only "more than before" is required; how often one size change is reported is left open.
    EXPECT_GT(c.resizes, after_creation);
    EXPECT_EQ(c.width, 70);
    EXPECT_EQ(c.client_width_seen, 70);
}

TEST_F(TControlTest, MouseMessagesReachTheOperations) {
    Probe c;
    c.set_parent_window(host());
    // Drops the "created" entry, leaving only input in the log.
    events().clear();
    SendMessageA(c.window, WM_MOUSEMOVE, 0, at(1, 2));
    SendMessageA(c.window, WM_LBUTTONDOWN, MK_LBUTTON, at(3, 4));
    EXPECT_EQ(toolkit_captured_window(), c.window);
    EXPECT_EQ(GetCapture(), c.window);
    // With the mouse captured, the pointer can be left of the window. The low word 0xFFFB has to
    // be read as signed, giving -5 and not 65531.
    SendMessageA(c.window, WM_MOUSEMOVE, MK_LBUTTON, at(-5, 6));
    SendMessageA(c.window, WM_LBUTTONUP, 0, at(7, 8));
    EXPECT_EQ(toolkit_captured_window(), nullptr);
    // A double click is a second press, and its release an ordinary release.
    SendMessageA(c.window, WM_LBUTTONDBLCLK, MK_LBUTTON, at(9, 9));
    // Without a press here, the following release would have no matching "down".
    EXPECT_TRUE(c.left_held);
    SendMessageA(c.window, WM_LBUTTONUP, 0, at(9, 9));
    EXPECT_FALSE(c.left_held);
    EXPECT_EQ(events(), (std::vector<std::string>{"hover 1,2", "down 3,4", "drag -5,6", "up 7,8", "down 9,9",
                                                  "up 9,9"}));
}

TEST_F(TControlTest, PenContactBlocksTheMouseButNotTheRightButton) {
    Probe c;
    c.set_parent_window(host());
    // Static because the captureless stub below needs the window to work out its position.
    static HWND pen_window;
    pen_window = c.window;
    events().clear();
    paint::tabletpc_api().pointer_down = [](HWND, UINT, WPARAM, LPARAM) { return 1; };
    paint::tabletpc_api().pointer_up = [](HWND, UINT, WPARAM, LPARAM) { return 1; };
    paint::tabletpc_api().get_pen_info = [](paint::pen_info* info) {
        POINT origin{0, 0};
        // Pen positions are screen coordinates, so the stub adds the window's origin and the
        // control has to take it off again to log 11,12.
        ClientToScreen(pen_window, &origin);
        *info = paint::pen_info{origin.x + 11, origin.y + 12, 2048, 0, pen_window};
    };
    SendMessageA(c.window, WM_POINTERDOWN, 0, 0);
    EXPECT_TRUE(c.pen_contact);
    EXPECT_EQ(paint::pointer_pressure(), 2048);
    // These two must leave no trace in the log: during contact the pen alone moves and presses.
    // The right button still gets through.
    SendMessageA(c.window, WM_MOUSEMOVE, 0, at(1, 1));
    SendMessageA(c.window, WM_LBUTTONDOWN, 0, at(1, 1));
    SendMessageA(c.window, WM_RBUTTONDOWN, 0, at(2, 2));
    SendMessageA(c.window, WM_RBUTTONUP, 0, at(2, 2));
    SendMessageA(c.window, WM_POINTERUP, 0, 0);
    EXPECT_FALSE(c.pen_contact);
    SendMessageA(c.window, WM_MOUSEMOVE, 0, at(3, 3));
    // TearDown does not reset these process-wide entry points, so the test empties them itself,
    // which also sets up the case without the library.
    paint::tabletpc_api() = paint::tabletpc_entry_points{};
    // Without the library a pointer message is the system's.
    SendMessageA(c.window, WM_POINTERDOWN, 0, 0);
    EXPECT_FALSE(c.pen_contact);
    EXPECT_EQ(events(), (std::vector<std::string>{"down 11,12", "rdown 2,2", "up 11,12", "hover 3,3"}));
}

TEST_F(TControlTest, CommandsRunRegisteredHandlersAndRefuseIdsOutsideTheTable) {
    Probe c;
    c.set_parent_window(host());
    static std::vector<int> ran;
    ran.clear();
    TCommandHandler first{[](void*, TCommandHandler*) { ran.push_back(0); }, &ran};
    TCommandHandler last{[](void*, TCommandHandler*) { ran.push_back(29999); }, &ran};
    // Registered with a null object, so its -1 must never show up in the result.
    TCommandHandler no_object{[](void*, TCommandHandler*) { ran.push_back(-1); }, nullptr};
    TApplication* app = toolkit_application();
    ASSERT_TRUE(app->set_command_handler(0, &first));
    ASSERT_TRUE(app->set_command_handler(29999, &last));
    ASSERT_TRUE(app->set_command_handler(5, &no_object));
    EXPECT_FALSE(app->set_command_handler(30000, &first));
    // 5 has no object, 7 has no handler, and 30000 is the first id past the end. Read as signed
    // 16-bit numbers, 0x8000 and 65535 would turn into -32768 and -1 and index in front of the
    // table.
    for (int id : {0, 5, 7, 29999, 30000, 0x8000, 65535}) SendMessageA(c.window, WM_COMMAND, MAKEWPARAM(id, 0), 0);
    EXPECT_EQ(ran, (std::vector<int>{0, 29999}));
    // True means the id lies within the table, even though slot 7 is empty and nothing runs.
    EXPECT_TRUE(app->run_command_handler(7));
    EXPECT_FALSE(app->run_command_handler(30000));
    EXPECT_FALSE(app->run_command_handler(65535));
    EXPECT_FALSE(app->run_command_handler(-1));
    // A non-zero notify code goes to the control.
    SendMessageA(c.window, WM_COMMAND, MAKEWPARAM(40000, 3), 0);
    // Ids passed on to the control are not limited to the table and stay unsigned: 40000 must not
    // arrive as -25536.
    EXPECT_EQ(events().back(), "command 3 40000");
}

TEST_F(TControlTest, AThrowingHandlerShowsErrorAndTheControlStaysUsable) {
    Probe c;
    c.set_parent_window(host());
    c.throw_in_paint = true;
    InvalidateRect(c.window, nullptr, FALSE);
    // The exception must not leave the window procedure; it ends in a message box and a result of
    // 0.
    EXPECT_EQ(SendMessageA(c.window, WM_PAINT, 0, 0), 0);
    EXPECT_EQ(boxes_, (std::vector<std::string>{"error|error"}));
    // The paint context has to be let go on the throwing path as well, or the next paint would
    // start with a stale one.
    EXPECT_EQ(c.canvas->dc, nullptr);
    c.throw_in_paint = false;
    // UpdateWindow sends a paint only when some area is invalid, so this has to come first.
    InvalidateRect(c.window, nullptr, FALSE);
    UpdateWindow(c.window);
    EXPECT_EQ(c.paints, 1);
    EXPECT_EQ(SendMessageA(c.window, WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS | DLGC_WANTTAB);
    c.erase_background = false;
    // Reporting the background as erased keeps the system from filling it.
    EXPECT_EQ(SendMessageA(c.window, WM_ERASEBKGND, 0, 0), 1);
}

TEST_F(TControlTest, ModifierKeysAreSetByKeyDownAndRecomputedByKeyUp) {
    Probe c;
    c.set_parent_window(host());
    modifier_state& held = held_modifiers();
    // Sets the simulated key state, which is separate from the message: a key-down message sets
    // the flag, a key-up reads this state.
    kvplatform::set_key_down(VK_SHIFT, true);
    SendMessageA(c.window, WM_KEYDOWN, VK_SHIFT, 0);
    EXPECT_TRUE(held.shift);
    kvplatform::set_key_down(VK_SHIFT, false);
    SendMessageA(c.window, WM_KEYDOWN, 'A', 0);  // a key-down never clears
    EXPECT_TRUE(held.shift);
    SendMessageA(c.window, WM_KEYDOWN, VK_SPACE, 0);
    SendMessageA(c.window, WM_KEYDOWN, VK_CONVERT, 0);
    SendMessageA(c.window, WM_KEYDOWN, VK_NONCONVERT, 0);
    EXPECT_TRUE(held.space && held.henkan && held.muhenkan);
    kvplatform::set_key_down(VK_MENU, true);
    SendMessageA(c.window, WM_SYSKEYUP, 'X', 0);  // recomputed from the key state
    // Any key-up, here 'X', refreshes shift, alt and muhenkan from the key state. Space and henkan
    // are left until their own key-up arrives.
    EXPECT_FALSE(held.shift);
    EXPECT_TRUE(held.alt);
    EXPECT_FALSE(held.muhenkan);
    EXPECT_TRUE(held.space && held.henkan);
    SendMessageA(c.window, WM_KEYUP, VK_SPACE, 0);
    SendMessageA(c.window, WM_KEYUP, VK_CONVERT, 0);
    EXPECT_FALSE(held.space || held.henkan);
    // 29 is VK_NONCONVERT, the last of the key-downs; key-ups add nothing to the log.
    EXPECT_EQ(events().back(), "key 29");
    EXPECT_TRUE(modifiers_match_key_text(held, "alt"));
    EXPECT_FALSE(modifiers_match_key_text(held, "ctrl alt"));
}

TEST_F(TControlTest, ADestroyedControlTakesItsWindowsAlong) {
    // Held by pointer so the parent can die while its child, a local, lives on.
    auto parent = std::make_unique<Probe>("p");
    Probe child("c");
    child.set_parent(parent.get());
    parent->set_parent_window(host());
    const HWND parent_window = parent->window, child_window = child.window;
    parent.reset();
    EXPECT_FALSE(IsWindow(parent_window));
    EXPECT_FALSE(IsWindow(child_window));
    EXPECT_EQ(child.window, nullptr);
    // The link must be cleared, since the child's own destructor runs later, when the parent's
    // memory is gone.
    EXPECT_EQ(child.parent, nullptr);
    // Messages to the old handles reach nothing; the host goes cleanly.
    SendMessageA(parent_window, WM_PAINT, 0, 0);
    // Done early to show the host can go after its children; the second reset in TearDown then
    // finds nothing.
    host_.reset();
}

TEST_F(TControlTest, AWindowDestroyedFromOutsideIsForgotten) {
    Probe c;
    c.set_parent_window(host());
    DestroyWindow(c.window);
    EXPECT_EQ(c.window, nullptr);
    // The control stays usable: asking for the handle creates a fresh window.
    EXPECT_NE(c.handle(), nullptr);  // made anew when asked for
}

TEST_F(TControlTest, TheScreenObjectLivesWithTheApplication) {
    ASSERT_NE(toolkit_screen(), nullptr);
    EXPECT_EQ(get_toolkit_screen(), toolkit_screen());
    EXPECT_GT(toolkit_screen()->screen_width, 0);
    EXPECT_EQ(toolkit_screen()->cursor_id, 1);
    TApplication::destroy_global();
    EXPECT_EQ(get_toolkit_screen(), nullptr);
    EXPECT_EQ(toolkit_application(), nullptr);
    // Restored so that TearDown finds an application to destroy.
    TApplication::create_global(nullptr);
}

TEST_F(TControlTest, ProximityAndActivationAreCounted) {
    Probe c;
    c.set_parent_window(host());
    SendMessageA(c.window, 0x7FF5, 0, MAKELPARAM(1, 0));
    SendMessageA(c.window, 0x7FF5, 0, MAKELPARAM(1, 0));
    SendMessageA(c.window, 0x7FF5, 0, 0);
    // A low word of 1 adds one and 0 takes one away: 1 + 1 - 1 = 1, so the control still counts as
    // in proximity.
    EXPECT_EQ(c.proximity_count, 1);
    EXPECT_TRUE(c.in_proximity);
    SendMessageA(c.window, WM_ACTIVATEAPP, 0, 0);
    // Losing activation drops the whole count at once, without waiting for matching leave
    // messages.
    EXPECT_EQ(c.proximity_count, 0);
    EXPECT_FALSE(toolkit_application()->active);
    SendMessageA(c.window, WM_ACTIVATEAPP, 1, 0);
    EXPECT_TRUE(toolkit_application()->active);
}
