// Input routing through the control manager: captures, hover, drag and drop, the wheel, keys.
#include "toolkit_fixture.h"

namespace kvdevu_test {
namespace {

using Strings = std::vector<std::string>;

// Two probes stand side by side in an otherwise empty root. The point 20,20 is A's local 10,10,
// and 120,20 is B's local 20,10; the logged positions are local ones.
struct InputTest : ::testing::Test {
    LControlManager manager;
    TestWindow window;
    std::shared_ptr<LRootControl> root = window.make_root(300, 200);
    std::shared_ptr<Probe> a = add_probe(root, {10, 10, 50, 50}, "A");
    std::shared_ptr<Probe> b = add_probe(root, {100, 10, 50, 50}, "B");

    void left_down(float x, float y) {
        KvpMouseRecord r = window.mouse(x, y);
        manager.on_left_down(&r);
    }
    void left_up(float x, float y) {
        KvpMouseRecord r = window.mouse(x, y);
        manager.on_left_up(&r);
    }
    void move(float x, float y) {
        KvpMouseRecord r = window.mouse(x, y);
        manager.on_mouse_move(&r);
    }
    void wheel(float x, float y) {
        KvpWheelRecord r{};
        r.x = x;
        r.y = y;
        r.delta = -120;
        // The record names its window through the binding, which is the manager's way to the root.
        r.binding = &window.binding;
        manager.on_wheel(&r);
    }
};

TEST_F(InputTest, ThereIsOneManagerWhileItLives) {
    EXPECT_EQ(LControlManager::instance(), &manager);
    {
        auto other = std::make_unique<LControlManager>();
        // The newest manager takes over as the instance while the fixture's one still exists.
        EXPECT_EQ(LControlManager::instance(), other.get());
    }
    // Destroying the newer one clears the instance; the older manager is not put back. Static
    // queries must therefore cope with having no instance, and then answer false.
    EXPECT_EQ(LControlManager::instance(), nullptr);
    EXPECT_FALSE(LControlManager::is_hovered(a.get()));
}

TEST_F(InputTest, APressOverADisabledControlCapturesNothing) {
    a->input_enabled = false;
    left_down(20, 20);
    // The button state follows the mouse even when no control takes the press, so press and
    // release stay paired.
    EXPECT_TRUE(manager.left_down);
    EXPECT_EQ(manager.left_captured, nullptr);
    left_up(20, 20);
    EXPECT_FALSE(manager.left_down);
    EXPECT_TRUE(a->take().empty());
}

TEST_F(InputTest, TheCaptureTakesEveryMoveAndTheReleaseWhereverThePointerIs) {
    move(20, 20);
    EXPECT_EQ(a->take(), Strings({"A:enter", "A:move 10,10"}));
    left_down(20, 20);
    EXPECT_EQ(a->take(), Strings({"A:left_down 10,10"}));
    // The pointer is over B now, but the capture sends the move to A, still in A's coordinates:
    // 120 - 10 = 110.
    move(120, 20);
    left_up(120, 20);
    EXPECT_EQ(a->take(), Strings({"A:move 110,10", "A:left_up 110,10"}));
    EXPECT_TRUE(b->take().empty());
    EXPECT_EQ(manager.hover, a);  // hover stayed during the press
    EXPECT_EQ(manager.left_captured, nullptr);
    // The release itself does not change the hover; the next move does, with A's leave and then
    // B's enter and move.
    move(120, 20);  // hover routing again
    EXPECT_EQ(a->take(), Strings({"A:leave"}));
    EXPECT_EQ(b->take(), Strings({"B:enter", "B:move 20,10"}));
}

TEST_F(InputTest, MouseEventsCarryTheButtonStatesAfterTheEvent) {
    // Notes the left button's state as the events report it, leaving the right press out of the
    // list.
    struct Flags : LControl {
        void on_left_down(LMouseEvent* e) override { seen.push_back(e->left_down); }
        void on_left_up(LMouseEvent* e) override { seen.push_back(e->left_down); }
        void on_right_up(LMouseEvent* e) override { seen.push_back(e->left_down); }
        std::vector<bool> seen;
    };
    auto f = std::make_shared<Flags>();
    root->add_child(f);
    f->set_rect({0, 100, 50, 50});
    left_down(10, 110);
    KvpMouseRecord r = window.mouse(10, 110);
    manager.on_right_down(&r);
    // The left button goes up while the right one is still captured, so the right release after it
    // must already report the left button as up.
    left_up(10, 110);
    manager.on_right_up(&r);
    EXPECT_EQ(f->seen, std::vector<bool>({true, false, false}));
    EXPECT_FALSE(manager.right_down);
    EXPECT_EQ(manager.right_captured, nullptr);
}

TEST_F(InputTest, ADragRunsFromItsSourceToTheDropTarget) {
    b->accepts = true;
    a->start_drag_on_move = true;
    left_down(20, 20);
    // The probe calls for the drag from inside its move handler, while it still holds the left
    // capture.
    move(30, 20);  // A starts the drag in its captured move
    EXPECT_EQ(a->take(), Strings({"A:left_down 10,10", "A:move 20,10"}));
    move(110, 20);
    move(115, 25);
    // The first move over a target gives both the enter and an over, at 110 - 100 = 10; the next
    // one gives just the over.
    EXPECT_EQ(b->take(), Strings({"B:drag_enter", "B:drag_over 10,10", "B:drag_over 15,15"}));
    move(200, 150);  // over the root, which accepts nothing
    EXPECT_EQ(b->take(), Strings({"B:drag_leave"}));
    move(120, 20);
    left_up(120, 20);
    // Coming back counts as a new enter, and the drop carries the payload and the local position.
    EXPECT_EQ(b->take(), Strings({"B:drag_enter", "B:drag_over 20,10", "B:drop payload 20,10"}));
    EXPECT_TRUE(a->take().empty());  // no left_up for the source
    EXPECT_FALSE(manager.drag_payload.has_value());
    EXPECT_EQ(manager.left_captured, nullptr);
    move(20, 20);  // hover routing again
    // A gets an enter because it was not hovered before: the test began with a press, and the
    // moves after it went to the capture and then to the drag.
    EXPECT_EQ(a->take(), Strings({"A:enter", "A:move 10,10"}));
}

TEST_F(InputTest, TargetsChangeWithLeaveBeforeEnter) {
    auto c = add_probe(root, {200, 10, 50, 50}, "C");
    b->accepts = c->accepts = true;
    // Starts the drag directly; routing depends on the payload and needs no button press before
    // it.
    manager.begin_drag(a, std::string("payload"));
    move(110, 20);
    move(210, 20);
    Strings events = b->take();
    for (const std::string& e : c->take()) events.push_back(e);
    EXPECT_EQ(events, Strings({"B:drag_enter", "B:drag_over 10,10", "B:drag_leave", "C:drag_enter", "C:drag_over 10,10"}));
    EXPECT_EQ(manager.drop_target, c);
}

TEST_F(InputTest, AReleaseOverNoAcceptingControlEndsTheDragWithoutADrop) {
    // B does not accept by default, so it sees no drag event although the pointer passes over it.
    manager.begin_drag(a, std::string("payload"));
    move(120, 20);
    left_up(120, 20);
    EXPECT_FALSE(manager.drag_payload.has_value());
    EXPECT_TRUE(b->take().empty());
    EXPECT_TRUE(a->take().empty());
}

TEST_F(InputTest, ADropThatThrowsStillEndsTheDrag) {
    struct Failing : Probe {
        void on_drop(LDragEvent*) override { throw std::runtime_error("drop failed"); }
    };
    auto f = std::make_shared<Failing>();
    f->accepts = true;
    root->add_child(f);
    f->set_rect({0, 100, 50, 50});
    manager.begin_drag(a, std::string("payload"));
    // The exception travels through the manager to the caller, and the drag must be cleared on the
    // way out. If it were not, the next move would be routed as part of a drag that is over.
    EXPECT_THROW(left_up(10, 110), std::runtime_error);
    EXPECT_FALSE(manager.drag_payload.has_value());
}

TEST_F(InputTest, DropTargetsNeedVisibilityInputAndAcceptanceButNotHitSelf) {
    b->accepts = true;
    // Takes B out of ordinary hit testing, while the search for a drop target still finds it.
    b->hit_self = false;
    EXPECT_EQ(root->drop_target_at(a, std::any(), 110, 20), b);
    b->input_enabled = false;
    EXPECT_EQ(root->drop_target_at(a, std::any(), 110, 20), nullptr);
    b->input_enabled = true;
    b->set_visible(false);
    EXPECT_EQ(root->drop_target_at(a, std::any(), 110, 20), nullptr);
    // The root is 300 wide and its right edge is outside, so there is no control at x 300.
    EXPECT_EQ(root->drop_target_at(a, std::any(), 300, 20), nullptr);
}

TEST_F(InputTest, TheWheelClimbsToTheFirstControlThatTakesIt) {
    auto box = add_probe(root, {0, 100, 200, 100}, "box");
    auto inner = add_probe(box, {10, 10, 50, 50}, "inner");
    // The inner probe is left as it is, so it sees the wheel first and lets it go on to the box.
    box->takes_wheel = true;
    // Throws away what adding the inner probe recorded.
    box->take();
    // The point is 20,20 in the box and 10,10 in the inner probe.
    wheel(20, 120);
    EXPECT_EQ(inner->take(), Strings({"inner:wheel"}));
    EXPECT_EQ(box->take(), Strings({"box:wheel"}));
    inner->input_enabled = false;  // skipped, the walk goes on
    wheel(20, 120);
    EXPECT_TRUE(inner->take().empty());
    EXPECT_EQ(box->take(), Strings({"box:wheel"}));
}

TEST_F(InputTest, AWheelOverTheRootsEmptyAreaIsIgnored) {
    struct CountingRoot : LRootControl {
        using LRootControl::LRootControl;
        void on_wheel(LWheelEvent*) override { ++turns; }
        int turns = 0;
    };
    // The window's binding now leads to this root, so the wheel records below go to it instead of
    // the fixture's root.
    auto counting = window.make_root<CountingRoot>(300, 200);
    auto inside = add_probe(counting, {0, 0, 10, 10});
    wheel(200, 150);
    // Here the root is itself the control under the pointer, and its handler is not called
    // although it has one.
    EXPECT_EQ(counting->turns, 0);
    wheel(5, 5);  // unhandled below, it reaches the root
    EXPECT_EQ(counting->turns, 1);
}

TEST_F(InputTest, DisabledControlsStillGetHoverAndLeavingTheWindowEndsIt) {
    // input_enabled holds back presses, drops and the wheel, but not enter, move and leave.
    a->input_enabled = false;
    move(20, 20);
    EXPECT_EQ(a->take(), Strings({"A:enter", "A:move 10,10"}));
    EXPECT_TRUE(LControlManager::is_hovered(a.get()));
    manager.on_mouse_leave();
    EXPECT_EQ(a->take(), Strings({"A:leave"}));
    EXPECT_EQ(manager.hover, nullptr);
}

TEST_F(InputTest, KeysReachOnlyTheRoot) {
    struct KeyRoot : LRootControl {
        using LRootControl::LRootControl;
        void on_key_down(LKeyEvent* e) override { keys.push_back(e->virtual_key); }
        std::vector<int> keys;
    };
    auto keyed = window.make_root<KeyRoot>(300, 200);
    auto child = add_probe(keyed, {0, 0, 300, 200});
    // The child covers the whole root and is hovered, so a key sent by pointer position would go
    // to it.
    move(10, 10);
    child->take();
    KvpKeyRecord rec{0x41, 0x41, &window.binding};
    deliver_key(&rec, true);
    deliver_key(&rec, false);
    // One entry for two deliveries, because the key-up does not reach on_key_down.
    EXPECT_EQ(keyed->keys, std::vector<int>({0x41}));
    EXPECT_TRUE(child->take().empty());
    EXPECT_EQ(manager.hover, child);
    // Zero-initialised, so it has no root; the delivery has to check for that and return.
    KvpWindowBinding rootless{};
    KvpKeyRecord nowhere{0x41, 0x41, &rootless};
    deliver_key(&nowhere, true);  // a window without a root ignores keys
}

}  // namespace
}  // namespace kvdevu_test
