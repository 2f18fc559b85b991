// Containers and their layouts, the roots' insets and backgrounds, the list layout and the item
// container, each with the exact arithmetic the layer tree depends on.
#include "kv_devu_qt/toolkit/litem_container.h"
#include "kv_devu_qt/toolkit/llist_layout.h"
#include "toolkit_fixture.h"

namespace kvdevu_test {
namespace {

// A container with the same inset on every side.
class InsetContainer : public LContainer {
public:
    // One inset for all four sides; the fields are public so that a test can set one side alone
    // and see where the layout uses it.
    explicit InsetContainer(float inset = 0) : left(inset), right(inset), top(inset), bottom(inset) {}
    float inset_left() override { return left; }
    float inset_right() override { return right; }
    float inset_top() override { return top; }
    float inset_bottom() override { return bottom; }
    float left, right, top, bottom;
};

// Joins first and then takes its rectangle. The docks used here are 1 left, 2 top, 3 right, 4
// bottom and 5 fill; for the docked sides, r gives the size on the axis that the layout does not
// stretch.
std::shared_ptr<LControl> child_of(const std::shared_ptr<LControl>& parent, int dock, LRect r) {
    auto c = std::make_shared<LControl>();
    c->dock = dock;
    parent->add_child(c);
    c->set_rect(r);
    return c;
}

LRect rect_of(const std::shared_ptr<LControl>& c) { return {c->x, c->y, c->width, c->height}; }

TEST(ContainerTest, DockLayoutStacksTopChildrenAndEndsWithTheFill) {
    auto box = std::make_shared<InsetContainer>(0);
    box->set_rect({0, 0, 200, 100});
    auto a = child_of(box, 2, {0, 0, 50, 20});
    auto b = child_of(box, 2, {0, 0, 50, 10});
    auto fill = child_of(box, 5, {0, 0, 1, 1});
    auto after = child_of(box, 2, {7, 8, 9, 10});
    LLayoutContext ctx;
    box->layout(&ctx);
    EXPECT_EQ(rect_of(a), (LRect{0, 0, 200, 20}));
    // Each top child uses its own height plus a spacing of 3: 0 + 20 + 3 = 23, then 23 + 10 + 3 =
    // 36.
    EXPECT_EQ(rect_of(b), (LRect{0, 23, 200, 10}));
    // The fill takes what is left of the height, 100 - 36 = 64.
    EXPECT_EQ(rect_of(fill), (LRect{0, 36, 200, 64}));
    // The pass ends at the fill, so a child after it keeps its rectangle and is marked as not
    // placed.
    EXPECT_EQ(rect_of(after), (LRect{7, 8, 9, 10}));
    EXPECT_FALSE(after->placed);
    EXPECT_TRUE(fill->placed);
}

TEST(ContainerTest, DockLayoutPlacesBottomLeftAndRightAndSkipsHiddenChildren) {
    auto box = std::make_shared<InsetContainer>(0);
    box->set_rect({0, 0, 200, 100});
    auto bottom = child_of(box, 4, {0, 0, 50, 20});
    // A hidden top child keeps its rectangle and uses no room: the left child below still starts
    // at y 0.
    auto hidden = child_of(box, 2, {1, 2, 3, 4});
    hidden->set_visible(false);
    auto left = child_of(box, 1, {0, 0, 30, 5});
    auto right = child_of(box, 3, {0, 0, 40, 5});
    auto odd = child_of(box, 9, {5, 6, 7, 8});
    auto left2 = child_of(box, 1, {0, 0, 25, 5});
    LLayoutContext ctx;
    box->layout(&ctx);
    // Bottom children are measured from the far edge, 100 - 20 = 80.
    EXPECT_EQ(rect_of(bottom), (LRect{0, 80, 200, 20}));
    EXPECT_EQ(rect_of(hidden), (LRect{1, 2, 3, 4}));
    EXPECT_EQ(rect_of(left), (LRect{0, 0, 30, 77}));  // height: 100 - 20 - 3
    // The right child ends at the container's edge: 200 - 40 = 160.
    EXPECT_EQ(rect_of(right), (LRect{160, 0, 40, 77}));
    // A dock value the layout does not know leaves the child where it is and takes nothing from
    // the area.
    EXPECT_EQ(rect_of(odd), (LRect{5, 6, 7, 8}));
    EXPECT_EQ(rect_of(left2), (LRect{30, 0, 25, 77}));  // side by side, no spacing
}

TEST(ContainerTest, AnExhaustedAreaLeavesTheRestWhereTheyWere) {
    auto box = std::make_shared<InsetContainer>(0);
    box->set_rect({0, 0, 100, 30});
    // As tall as the container, so nothing remains for the next child.
    auto a = child_of(box, 2, {0, 0, 10, 30});
    auto b = child_of(box, 2, {1, 1, 1, 1});
    LLayoutContext ctx;
    box->layout(&ctx);
    EXPECT_EQ(rect_of(a), (LRect{0, 0, 100, 30}));
    EXPECT_EQ(rect_of(b), (LRect{1, 1, 1, 1}));
    // Left where it was, it is not shown there: the hit finds the child under it.
    EXPECT_FALSE(b->placed);
    // b is the later child and its rectangle covers this point, so it would win the hit if placed
    // were not checked.
    EXPECT_EQ(box->hit_test(1.5f, 1.5f), a);
    box->set_rect({0, 0, 100, 60});
    box->layout(&ctx);
    EXPECT_TRUE(b->placed);
    // With 60 of height there is room again. b goes to 30 + 3 = 33 and keeps its own height of 1,
    // and the pass sets placed back to true.
    EXPECT_EQ(rect_of(b), (LRect{0, 33, 100, 1}));
}

TEST(ContainerTest, VerticalLinearLayoutCountsTheLeftInsetTwice) {
    auto box = std::make_shared<InsetContainer>(4);
    box->set_rect({0, 0, 200, 300});
    auto a = child_of(box, 2, {0, 0, 10, 20});
    auto hidden = child_of(box, 2, {0, 0, 10, 30});
    hidden->set_visible(false);
    auto c = child_of(box, 2, {0, 0, 10, 40});
    box->set_layout(std::make_shared<LVerticalLinearLayout>());
    LLayoutContext ctx;
    box->layout(&ctx);
    // The width is 200 - 4 - 4 - 4 = 188: the left inset is taken off twice and the right one
    // once.
    EXPECT_EQ(rect_of(a), (LRect{4, 4, 188, 20}));
    // Unlike the dock layout, this one gives a hidden child its slot: 4 + 20 + 3 = 27, and the
    // next child follows at 27 + 30 + 3 = 60.
    EXPECT_EQ(rect_of(hidden), (LRect{4, 27, 188, 30}));
    EXPECT_EQ(rect_of(c), (LRect{4, 60, 188, 40}));
    EXPECT_EQ(box->height, 300);  // the strategy answers the size unchanged
    // The lock taken for the pass is given back, so later layout requests count again.
    EXPECT_EQ(box->layout_lock, 0);
}

TEST(ContainerTest, SetLayoutRequestsALayoutPass) {
    TestWindow window;
    auto root = window.make_root(100, 100);
    auto box = std::make_shared<LContainer>();
    root->add_child(box);
    // Set by hand, so that the cleared flags below can come from nothing but set_layout.
    box->layout_valid = root->layout_valid = true;
    window.updates.clear();
    box->set_layout(std::make_shared<LLayout>());
    EXPECT_FALSE(box->layout_valid);
    EXPECT_FALSE(root->layout_valid);
    EXPECT_EQ(window.updates.size(), 1u);
}

TEST(ContainerTest, BackgroundIsPaintedOnlyWhenVisible) {
    auto back = std::make_shared<RecordingGraphics>();
    LGraphics g(back);
    auto box = std::make_shared<LContainer>();
    // Marked valid so that painting does not run a layout first.
    box->layout_valid = true;
    box->paint(&g);
    EXPECT_TRUE(back->calls.empty());
    box->background = {0, 0, 1, 0.5f};
    box->paint(&g);
    ASSERT_EQ(back->calls.size(), 1u);
    // The size of a container that was never given a rectangle.
    EXPECT_EQ(back->calls[0].rect, (LRect{0, 0, 100, 20}));
    EXPECT_EQ(box->spacing(), 3);
}

TEST(RootControlTest, InsetsBackgroundsAndPopupFrame) {
    TestWindow window;
    auto root = window.make_root(100, 50);
    EXPECT_EQ(root->background, (LColor{0.7f, 0.7f, 0.7f, 1}));
    // A root with a visible background keeps 2 free on each side: 100 - 4 = 96 and 50 - 4 = 46.
    EXPECT_EQ(root->client_rect(), (LRect{2, 2, 96, 46}));
    // With a fully transparent background the insets vanish too, so the content gets the whole
    // area.
    root->background.a = 0;
    EXPECT_EQ(root->client_rect(), (LRect{0, 0, 100, 50}));
    EXPECT_EQ(root->root(), root.get());

    auto popup = window.make_root<LPopupRootControl>(100, 50);
    // The popup keeps 4 on each side: 100 - 8 = 92 and 50 - 8 = 42.
    EXPECT_EQ(popup->client_rect(), (LRect{4, 4, 92, 42}));
    auto back = std::make_shared<RecordingGraphics>();
    LGraphics g(back);
    popup->paint_background(&g);
    // The fill comes first and the frame over it; the other way round the opaque fill would cover
    // the frame.
    ASSERT_EQ(back->calls.size(), 2u);
    EXPECT_EQ(back->calls[0].color, (LColor{0.7f, 0.7f, 0.7f, 1}));
    EXPECT_EQ(back->calls[1].op, RecordingGraphics::Op::draw_rect);
    EXPECT_EQ(back->calls[1].color, (LColor{0, 0, 0, 0.3f}));
}

TEST(RootControlTest, WithoutProgramFunctionsInvalidationsEndAndPositionsFallBack) {
    // Zero-initialised, so each function pointer is null and the root has to check before it calls
    // one.
    KvpWindowBinding bare{};
    auto root = std::make_shared<LRootControl>(&bare);
    root->set_rect({3, 4, 10, 10});
    root->invalidate();  // nothing to call
    // Without a program function to convert it, the root's own position is the answer.
    EXPECT_EQ(root->screen_position(), (LPoint{3, 4}));
    EXPECT_EQ(root->window_position(), (LPoint{3, 4}));
}

TEST(RootControlTest, PopupContentTakesTextFormatsFromItsOwner) {
    struct Owner : LControl {
        std::shared_ptr<LTextFormat> find_text_format(std::string) override { return format; }
        std::shared_ptr<LTextFormat> format = make_default_text_format();
    };
    auto owner = std::make_shared<Owner>();
    auto content = std::make_shared<LPopupContainer>();
    EXPECT_EQ(content->find_text_format("x"), nullptr);
    // A plain pointer that keeps nothing alive. Here the owner is declared before the content and
    // so outlives it.
    content->owner = owner.get();
    EXPECT_EQ(content->find_text_format("x"), owner->format);
}

TEST(ListLayoutTest, StacksWithSpacingAfterEveryChildAndTakesTheHeight) {
    // One side's inset at a time, then top and bottom together. In the last case the rows are at 5
    // and 5 + 20 + 3 = 28, and the height is 28 + 30 + 3 + 7 = 68, with the spacing after the last
    // child included.
    struct Case {
        float left, right, top, bottom;
        LRect first, second;
        float height;
    } cases[] = {
        {0, 0, 0, 0, {0, 0, 100, 20}, {0, 23, 100, 30}, 56},
        {3, 0, 0, 0, {3, 0, 94, 20}, {3, 23, 94, 30}, 56},
        {0, 3, 0, 0, {0, 0, 97, 20}, {0, 23, 97, 30}, 56},
        {0, 0, 5, 7, {0, 5, 100, 20}, {0, 28, 100, 30}, 68},
    };
    for (const Case& c : cases) {
        auto box = std::make_shared<InsetContainer>();
        box->left = c.left, box->right = c.right, box->top = c.top, box->bottom = c.bottom;
        box->set_rect({0, 0, 100, 500});
        auto a = child_of(box, 2, {0, 0, 10, 20});
        // Hidden, yet it gets the second slot and counts towards the height.
        auto hidden = child_of(box, 2, {0, 0, 10, 30});
        hidden->set_visible(false);
        box->set_layout(std::make_shared<LVerticalListLayout>());
        LLayoutContext ctx;
        box->layout(&ctx);
        EXPECT_EQ(rect_of(a), c.first) << c.left << " " << c.right;
        EXPECT_EQ(rect_of(hidden), c.second) << c.left << " " << c.right;
        // Replaces the 500 set above: this layout gives the container its height and leaves the
        // width alone.
        EXPECT_EQ(box->height, c.height);
        EXPECT_EQ(box->width, 100);
    }
}

TEST(ListLayoutTest, AnEmptyContainerIsItsInsetsTall) {
    auto box = std::make_shared<InsetContainer>();
    box->top = 6;
    box->bottom = 9;
    box->set_layout(std::make_shared<LVerticalListLayout>());
    LLayoutContext ctx;
    box->layout(&ctx);
    // 6 + 9, with no spacing because there is no child for it to follow.
    EXPECT_EQ(box->height, 15);
}

TEST(ItemContainerTest, StacksOnePixelApartWithoutRepaintingItself) {
    TestWindow window;
    auto root = window.make_root(300, 300);
    auto items = std::make_shared<LItemContainer>();
    root->add_child(items);
    items->set_rect({0, 0, 50, 10});
    auto a = add_probe(items, {0, 0, 10, 20}, "a");
    auto hidden = add_probe(items, {0, 0, 10, 20}, "b");
    hidden->set_visible(false);
    auto c = add_probe(items, {0, 0, 10, 40}, "c");
    // Marked valid so that a layout request climbing out of the pass would show as a cleared flag
    // below.
    items->layout_valid = root->layout_valid = true;
    window.updates.clear();
    LLayoutContext ctx;
    items->arrange_width(&ctx, 200);
    EXPECT_EQ(rect_of(a), (LRect{0, 0, 200, 20}));
    // Hidden children keep their slot here as well: 0 + 20 + 1 = 21, then 21 + 20 + 1 = 42.
    EXPECT_EQ(rect_of(hidden), (LRect{0, 21, 200, 20}));
    EXPECT_EQ(rect_of(c), (LRect{0, 42, 200, 40}));
    EXPECT_EQ(items->width, 200);
    // The one unit of spacing follows the last child too: 42 + 40 + 1 = 83.
    EXPECT_EQ(items->height, 83);
    EXPECT_TRUE(a->layout_valid);  // laid out in the pass, so painting need not
    EXPECT_EQ(a->layout_lock, 0);
    EXPECT_TRUE(items->layout_valid);
    EXPECT_TRUE(root->layout_valid);
    // The children may repaint as they move, but no request may cover the whole container.
    for (const LRect& r : window.updates) EXPECT_NE(r, (LRect{0, 0, 200, 83}));
    // A child gets its width and is laid out before it is moved, since the position of the next
    // row depends on the height the layout leaves.
    EXPECT_EQ(c->take(), std::vector<std::string>({"c:resized 200x40", "c:layout", "c:moved 0,42"}));
}

}  // namespace
}  // namespace kvdevu_test
