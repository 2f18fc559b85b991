// Popups: pooled popup roots, placement on the nearest monitor, closing.
#include <QGuiApplication>
#include <QScreen>

#include "kv_devu_qt/toolkit/host_tables.h"
#include "kv_devu_qt/toolkit/popup_manager.h"
#include "toolkit_fixture.h"

namespace kvdevu_test {
namespace {

// The program's side: each popup window it creates is bound at once, which puts a new popup
// root into the manager's pool, as the library's bridge does.
struct PopupTest : ::testing::Test {
    PopupTest() {
        // The table holds plain function pointers, so the lambda below cannot capture the fixture
        // and finds it through this pointer.
        current = this;
        ui.create_popup_window = [](void* context) -> void* {
            PopupTest* t = current;
            // The context given to the manager's constructor must come back unchanged with each
            // request for a window.
            EXPECT_EQ(context, &t->context_marker);
            t->windows.push_back(std::make_unique<TestWindow>());
            TestWindow* w = t->windows.back().get();
            w->binding.panel_index = -2;
            auto root = std::make_shared<LPopupRootControl>(&w->binding);
            set_root_of(&w->binding, root.get());
            // This has to happen before the function returns: `show_popup` takes its root from the
            // pool right after asking for the window.
            PopupManager::instance()->pool.push_back(root);
            return w;
        };
        set_host_tables(nullptr, &ui);
        // The tests place popups relative to the real screen's rectangle, so they do not depend on
        // its size or on where it starts.
        screen = QGuiApplication::primaryScreen()->geometry();
    }
    ~PopupTest() override {
        // The tables point to `ui` in this fixture and must be withdrawn before it is destroyed.
        set_host_tables(nullptr, nullptr);
        current = nullptr;
    }

    static inline PopupTest* current = nullptr;
    int context_marker = 0;
    KvHostUiOps ui{};
    PopupManager manager{&context_marker};
    std::vector<std::unique_ptr<TestWindow>> windows;
    QRect screen;
};

// The root moves from the pool to the open list, so it is in one of the two and not in both. The
// content is docked with 5 to fill it, and the root's layout is marked invalid so that the next
// paint works out the new size.
TEST_F(PopupTest, APopupIsShownInAPooledRootThatItFills) {
    auto content = std::make_shared<LControl>();
    show_popup(content, {float(screen.left() + 10), float(screen.top() + 20)}, {120, 80});
    ASSERT_EQ(windows.size(), 1u);
    ASSERT_EQ(manager.open.size(), 1u);
    EXPECT_TRUE(manager.pool.empty());
    EXPECT_EQ(content->dock, 5);
    EXPECT_EQ(content->parent, manager.open[0].root.get());
    EXPECT_FALSE(manager.open[0].root->layout_valid);
    EXPECT_EQ(windows[0]->shown_at, (std::vector<LRect>{{float(screen.left() + 10), float(screen.top() + 20), 120, 80}}));
}

// A popup that would cross the right or bottom edge is moved back by its own size: asked for at
// right - 1 with a width of 100, it goes to right - 100. When it cannot fit, the left edge wins.
TEST_F(PopupTest, PlacementKeepsThePopupOnTheMonitor) {
    const float right = float(screen.left() + screen.width()), bottom = float(screen.top() + screen.height());
    auto content = std::make_shared<LControl>();
    show_popup(content, {right - 1, bottom - 1}, {100, 50});
    EXPECT_EQ(windows[0]->shown_at.back(), (LRect{right - 100, bottom - 50, 100, 50}));
    // Moving this one back from the right edge would put it 40 left of the monitor, so it is held
    // at the left edge and runs over on the right.
    show_popup(content, {right - 1, bottom - 1}, {float(screen.width() + 40), 50});
    EXPECT_EQ(windows[0]->shown_at.back().x, float(screen.left()));  // wider than the monitor
    show_popup(content, {-5000, -5000}, {100, 50});                 // far off: the nearest monitor
    EXPECT_EQ(windows[0]->shown_at.back(), (LRect{float(screen.left()), float(screen.top()), 100, 50}));
}

// Showing a second popup closes the first: its content is detached, its root goes through the
// pool, and the second takes that root over. The program is therefore asked for just one window.
TEST_F(PopupTest, ASecondPopupReusesTheRootOfTheFirst) {
    auto first = std::make_shared<LControl>(), second = std::make_shared<LControl>();
    show_popup(first, {10, 10}, {50, 50});
    LControl* root = manager.open[0].root.get();
    show_popup(second, {10, 10}, {50, 50});
    EXPECT_EQ(windows.size(), 1u);
    EXPECT_EQ(first->parent, nullptr);
    EXPECT_EQ(second->parent, root);
    ASSERT_EQ(manager.open.size(), 1u);
    EXPECT_EQ(manager.open[0].content, second);
}

// The path taken when the window was closed from outside. The content must be detached here,
// because the root will be given to another popup.
TEST_F(PopupTest, AClosedPopupWindowReturnsItsRootToThePool) {
    auto content = std::make_shared<LControl>();
    show_popup(content, {10, 10}, {50, 50});
    LControl* root = manager.open[0].root.get();
    manager.on_popup_closed(root);
    EXPECT_TRUE(manager.open.empty());
    ASSERT_EQ(manager.pool.size(), 1u);
    EXPECT_EQ(manager.pool[0].get(), root);
    EXPECT_EQ(content->parent, nullptr);
    EXPECT_EQ(root->child_count(), 0);
}

TEST_F(PopupTest, ClosingWithNothingOpenChangesNothing) {
    manager.close_all();
    EXPECT_TRUE(manager.open.empty());
    EXPECT_TRUE(manager.pool.empty());
    auto content = std::make_shared<LControl>();
    show_popup(content, {10, 10}, {50, 50});
    // The first call returns the root to the pool; the second finds nothing open and must not add
    // the root again.
    manager.close_all();
    manager.close_all();
    EXPECT_EQ(manager.pool.size(), 1u);
}

TEST_F(PopupTest, WithoutAWindowFromTheProgramNothingIsShown) {
    // The manager reads the table through its pointer, so a change made after `set_host_tables`
    // takes effect. Without a window the content must stay without a parent, free to be shown
    // later.
    ui.create_popup_window = nullptr;
    auto content = std::make_shared<LControl>();
    show_popup(content, {10, 10}, {50, 50});
    EXPECT_TRUE(manager.open.empty());
    EXPECT_EQ(content->parent, nullptr);
}

// No fixture, hence no manager: `show_popup` has to check for one before it touches the content.
TEST(PopupWithoutManagerTest, ShowPopupDoesNothing) {
    auto content = std::make_shared<LControl>();
    show_popup(content, {10, 10}, {50, 50});
    EXPECT_EQ(content->parent, nullptr);
    EXPECT_EQ(PopupManager::instance(), nullptr);
}

}  // namespace
}  // namespace kvdevu_test
