// The control tree on bare trees: geometry and its notifications, children, hit testing,
// invalidation up to the window, lazy layout, painting with translation and clip, styles.
#include "kv_devu_qt/toolkit/debug_log.h"
#include "kv_devu_qt/toolkit/lgraphics_style.h"
#include "platform/test_hooks.h"
#include "toolkit_fixture.h"

namespace kvdevu_test {
namespace {

using Strings = std::vector<std::string>;

// A window and a root of 300 by 200 at 0,0, so the rectangles in window.updates can be read as
// root coordinates.
struct ControlTreeTest : ::testing::Test {
    TestWindow window;
    std::shared_ptr<LRootControl> root = window.make_root(300, 200);
};

TEST_F(ControlTreeTest, SetRectNotifiesMovesAndResizesAndRepaintsBothAreas) {
    auto p = add_probe(root, {10, 10, 50, 20});
    // Set by hand, to tell below which changes clear it: a move keeps the layout and a new size
    // does not.
    p->layout_valid = true;
    window.updates.clear();

    p->set_rect({10, 10, 50, 20});  // the same four values
    // Nothing is recorded at this point, so add_probe hands its probe over with an empty record.
    EXPECT_TRUE(p->take().empty());
    EXPECT_TRUE(window.updates.empty());

    p->set_position(30, 40);  // moved only
    EXPECT_EQ(p->take(), Strings({"moved 30,40"}));
    EXPECT_TRUE(p->layout_valid);
    ASSERT_EQ(window.updates.size(), 2u);
    // The area left behind is repainted first and the new one second; without the first, the old
    // picture would stay on the window.
    EXPECT_EQ(window.updates[0], (LRect{10, 10, 50, 20}));
    EXPECT_EQ(window.updates[1], (LRect{30, 40, 50, 20}));

    window.updates.clear();
    p->set_rect({30, 40, 60, 25});  // resized only
    EXPECT_EQ(p->take(), Strings({"resized 60x25"}));
    // The children were arranged for the old size, so the next painting has to lay out again.
    EXPECT_FALSE(p->layout_valid);
    ASSERT_EQ(window.updates.size(), 2u);
    EXPECT_EQ(window.updates[0], (LRect{30, 40, 50, 20}));
    EXPECT_EQ(window.updates[1], (LRect{30, 40, 60, 25}));
}

TEST_F(ControlTreeTest, HeightAboveTheBoundIsStoredAndReportedAsTheBound) {
    auto p = add_probe(root, {0, 0, 50, 20});
    p->max_height = 30;
    // The stored height and the one in the notification are both the bounded 30, not the requested
    // 80.
    p->set_height(80);
    EXPECT_EQ(p->height, 30);
    EXPECT_EQ(p->take(), Strings({"resized 50x30"}));

    LLayoutContext ctx;
    // The request of 90 is compared with the height of 30 before the bound is applied, so it
    // counts as a change although the stored height stays at 30.
    p->arrange_height(&ctx, 90);  // a request above the bound notifies even at the bound
    EXPECT_EQ(p->height, 30);
    EXPECT_EQ(p->take(), Strings({"resized 50x30", "layout"}));
    p->arrange_size(&ctx, {50, 90});  // without the bound
    EXPECT_EQ(p->height, 90);
}

TEST_F(ControlTreeTest, ArrangeWidthNotifiesOnlyOnChangeAndAlwaysLaysOut) {
    auto p = add_probe(root, {0, 0, 50, 20});
    window.updates.clear();
    LLayoutContext ctx;
    p->arrange_width(&ctx, 50);
    // The width is the same, so there is no notification, but the layout still runs: the contents
    // may have changed even if the width did not.
    EXPECT_EQ(p->take(), Strings({"layout"}));
    p->arrange_width(&ctx, 70);
    EXPECT_EQ(p->take(), Strings({"resized 70x20", "layout"}));
    EXPECT_TRUE(window.updates.empty());  // arranging never repaints
}

TEST_F(ControlTreeTest, InsertChildAppendsWhateverTheIndex) {
    auto parent = add_probe(root, {0, 0, 100, 100}, "p");
    auto a = std::make_shared<Probe>(), b = std::make_shared<Probe>(), c = std::make_shared<Probe>();
    parent->add_child(a);
    parent->add_child(b);
    // The index goes into the notification and has no effect on the order, so c is reported at 0
    // and stored last. Code that needs another order cannot get it from here.
    parent->insert_child(0, c);
    EXPECT_EQ(parent->children(), (std::vector<std::shared_ptr<LControl>>{a, b, c}));
    EXPECT_EQ(parent->take(), Strings({"p:child_added 0", "p:child_added 1", "p:child_added 0"}));
    EXPECT_EQ(c->parent, parent.get());
}

TEST_F(ControlTreeTest, MovingAChildTellsItsFormerParent) {
    auto first = add_probe(root, {0, 0, 100, 100}, "first");
    auto second = add_probe(root, {0, 0, 100, 100}, "second");
    auto child = add_probe(first, {0, 0, 10, 10});
    first->take();
    // Adding takes the child from its former parent first, so it is not in two lists at once and
    // the former parent hears of the loss.
    second->add_child(child);
    EXPECT_EQ(first->take(), Strings({"first:child_removed"}));
    EXPECT_EQ(second->take(), Strings({"second:child_added 0"}));
    EXPECT_EQ(first->child_count(), 0);
    EXPECT_EQ(child->parent, second.get());
}

TEST_F(ControlTreeTest, RemovingThroughAnotherControlDetachesFromTheRealParent) {
    auto real = add_probe(root, {0, 0, 100, 100}, "real");
    auto other = add_probe(root, {0, 0, 100, 100}, "other");
    auto child = add_probe(real, {0, 0, 10, 10});
    real->take();
    // The work goes by the child's own parent pointer, not by the control the call was made on, so
    // that other control changes nothing and is told nothing.
    other->remove_child(child);
    EXPECT_EQ(child->parent, nullptr);
    EXPECT_EQ(real->child_count(), 0);
    EXPECT_EQ(real->take(), Strings({"real:child_removed"}));
    EXPECT_TRUE(other->take().empty());
}

TEST_F(ControlTreeTest, RemoveAllChildrenAndBringToFront) {
    auto parent = add_probe(root, {0, 0, 100, 100}, "p");
    auto a = add_probe(parent, {0, 0, 10, 10}), b = add_probe(parent, {0, 0, 10, 10});
    window.updates.clear();
    a->bring_to_front();
    // The front is the end of the list, since later children are painted over earlier ones.
    EXPECT_EQ(parent->children(), (std::vector<std::shared_ptr<LControl>>{b, a}));
    ASSERT_FALSE(window.updates.empty());
    // The whole parent is repainted, not just the child's area.
    EXPECT_EQ(window.updates.back(), (LRect{0, 0, 100, 100}));
    parent->take();
    parent->remove_all_children();
    EXPECT_EQ(parent->child_count(), 0);
    // One notification for each child removed, as if they had been removed one by one.
    EXPECT_EQ(parent->take(), Strings({"p:child_removed", "p:child_removed"}));
    // The test still holds the child, so its parent pointer must be cleared; it would otherwise
    // outlive its meaning.
    EXPECT_EQ(a->parent, nullptr);
}

// A control whose children live in an inner body, as a scroll box's do.
class Hosting : public LControl {
public:
    // The calls that change or count children go to the control returned here, and the body
    // becomes the parent the child sees.
    std::shared_ptr<LControl> child_host() override { return body; }
    std::shared_ptr<LControl> body = std::make_shared<LControl>();
};

TEST_F(ControlTreeTest, ChildOperationsGoToTheChildHost) {
    auto box = std::make_shared<Hosting>();
    root->add_child(box);
    auto c = std::make_shared<LControl>();
    box->add_child(c);
    EXPECT_EQ(c->parent, box->body.get());
    // The count comes from the body, while the box's own list stays empty because the body was not
    // added to it as a child.
    EXPECT_EQ(box->child_count(), 1);
    EXPECT_EQ(box->children_.size(), 0u);
    box->remove_child(c);
    EXPECT_EQ(box->body->child_count(), 0);
}

TEST_F(ControlTreeTest, HitTestingExcludesRightAndBottomEdges) {
    auto p = add_probe(root, {10, 20, 30, 40});
    struct Case {
        // The area is half open: x from 10 up to but not including 40, and y from 20 up to but not
        // including 60, so neighbours that share an edge never both claim a point.
        float x, y;
        bool hits;
    } cases[] = {{10, 20, true}, {39.9f, 59.9f, true}, {40, 30, false}, {20, 60, false}, {9.9f, 30, false}};
    for (const Case& c : cases) {
        // A miss lands on the root rather than on nothing, so the hit is compared with p instead
        // of null.
        EXPECT_EQ(root->hit_test(c.x, c.y) == p, c.hits) << c.x << "," << c.y;
    }
    EXPECT_EQ(root->hit_test(300, 10), nullptr);  // the root's own right edge
}

TEST_F(ControlTreeTest, HiddenControlsAreNeverHitAndTransparentOnesOnlyThroughChildren) {
    auto outer = add_probe(root, {0, 0, 100, 100});
    auto inner = add_probe(outer, {10, 10, 20, 20});
    outer->set_visible(false);
    EXPECT_EQ(root->hit_test(15, 15), root);  // not through its visible child
    // The hidden control is not hit when asked directly either.
    EXPECT_EQ(outer->hit_test(15, 15), nullptr);
    outer->set_visible(true);
    // It now passes the pointer through: at 15,15 the child takes the hit, and at 50,50 it falls
    // to the root behind.
    outer->hit_self = false;
    EXPECT_EQ(root->hit_test(15, 15), inner);
    EXPECT_EQ(root->hit_test(50, 50), root);
    auto last = add_probe(root, {0, 0, 100, 100});
    EXPECT_EQ(root->hit_test(15, 15), last);  // the last child is on top
}

TEST_F(ControlTreeTest, HitTestingFollowsTheScrollOffset) {
    auto box = std::make_shared<LContainer>();
    root->add_child(box);
    box->set_rect({0, 0, 100, 100});
    auto row = add_probe(box, {0, 500, 100, 20});
    box->scroll_y = 490;
    // The row at 500 shows at 500 - 490 = 10 and reaches down to 30, so y 15 is on it.
    EXPECT_EQ(root->hit_test(50, 15), row);
    EXPECT_EQ(row->position_in_root().y, 10);
    // The offset of the box belongs to the step out of the box, so a position relative to the box
    // itself leaves it out.
    EXPECT_EQ(row->position_in(box.get()).y, 500);
}

TEST_F(ControlTreeTest, HidingRepaintsTheFormerAreaAndHiddenParentsDropInvalidations) {
    auto parent = add_probe(root, {10, 10, 100, 100});
    auto child = add_probe(parent, {5, 5, 20, 20});
    window.updates.clear();
    parent->set_visible(false);
    // The request has to go out while the control still counts as visible, because a hidden one
    // drops its requests, as the child's below shows.
    ASSERT_EQ(window.updates.size(), 1u);
    EXPECT_EQ(window.updates[0], (LRect{10, 10, 100, 100}));
    window.updates.clear();
    child->invalidate();
    EXPECT_TRUE(window.updates.empty());
}

TEST_F(ControlTreeTest, InvalidationInsideAScrolledContainerIsTranslated) {
    auto box = std::make_shared<LContainer>();
    root->add_child(box);
    box->set_rect({20, 30, 100, 100});
    auto row = add_probe(box, {0, 200, 100, 20});
    box->scroll_y = 190;
    window.updates.clear();
    row->invalidate_rect({1, 2, 3, 4});
    ASSERT_EQ(window.updates.size(), 1u);
    // Each level adds its position and takes off its scroll offset: x is 1 + 0 + 20 = 21 and y is
    // 2 + 200 - 190 + 30 = 42.
    EXPECT_EQ(window.updates[0], (LRect{21, 42, 3, 4}));
}

TEST_F(ControlTreeTest, LayoutRunsLazilyOnceAndIgnoresRequestsDuringItsPass) {
    RecordingGraphics back;
    // Lives on the stack, so the shared pointer below gets a deleter that does nothing. It is
    // declared before g and so outlives it.
    LGraphics g(std::shared_ptr<D2dGraphics>(&back, [](D2dGraphics*) {}));
    auto p = add_probe(root, {0, 0, 50, 20});
    // The probe asks for a layout from inside its own layout. If that request counted, the flag
    // would be cleared again and each painting would lay out anew.
    p->request_during_layout = true;
    g.clip = {0, 0, 50, 20};
    p->paint(&g);
    // The first painting lays out, makes the resources and then paints, in this order; the second
    // finds both done and just paints.
    EXPECT_EQ(p->take(), Strings({"layout", "create_resources", "paint"}));
    EXPECT_TRUE(p->layout_valid);
    p->paint(&g);
    EXPECT_EQ(p->take(), Strings({"paint"}));
    p->request_layout();
    EXPECT_FALSE(p->layout_valid);
}

TEST_F(ControlTreeTest, ResourcesFollowTheGraphicsAndAFailedLayoutLeavesNoLock) {
    struct Resourceful : LControl {
        void create_resources(LGraphics*) override { log.push_back("create"); }
        void release_resources() override { log.push_back("release"); }
        void layout(LLayoutContext*) override {
            if (fail) throw std::runtime_error("layout failed");
        }
        std::vector<std::string> log;
        bool fail = false;
    };
    auto back = std::make_shared<RecordingGraphics>();
    LGraphics g(back);
    auto c = std::make_shared<Resourceful>();
    // Differs from the id of g, so the old resources must be released before new ones are made for
    // g.
    c->graphics_id = 5;  // made for another graphics
    c->paint(&g);
    EXPECT_EQ(c->log, Strings({"release", "create"}));
    EXPECT_EQ(c->graphics_id, 0);
    // Makes the next painting run the layout, which now throws.
    c->request_layout();
    c->fail = true;
    EXPECT_THROW(c->paint(&g), std::runtime_error);
    // The lock must be undone when the layout throws; a lock left behind would make the control
    // ignore layout requests from then on.
    EXPECT_EQ(c->layout_lock, 0);  // later requests still count
    c->request_layout();
    EXPECT_FALSE(c->layout_valid);
}

TEST_F(ControlTreeTest, RequestLayoutClearsDescendantsAndInvalidateLayoutClimbsToALock) {
    auto a = add_probe(root, {0, 0, 100, 100});
    auto b = add_probe(a, {0, 0, 50, 50});
    auto c = add_probe(b, {0, 0, 10, 10});
    // The casts give the list one element type, which the braces need for deduction.
    for (LControl* x : {static_cast<LControl*>(root.get()), static_cast<LControl*>(a.get()), static_cast<LControl*>(b.get()),
                        static_cast<LControl*>(c.get())})
        x->layout_valid = true;
    // A request goes down through the descendants and leaves the parents alone, in contrast to
    // invalidate_layout below, which goes up.
    a->request_layout();
    EXPECT_FALSE(a->layout_valid);
    EXPECT_FALSE(c->layout_valid);
    EXPECT_TRUE(root->layout_valid);

    b->layout_valid = c->layout_valid = a->layout_valid = true;
    // Stands for a control whose layout pass is running.
    a->layout_lock = 1;
    window.updates.clear();
    c->invalidate_layout();
    EXPECT_TRUE(c->layout_valid);  // the control's own flag stays
    EXPECT_FALSE(b->layout_valid);
    EXPECT_TRUE(a->layout_valid);  // locked: the walk stops below it
    ASSERT_EQ(window.updates.size(), 1u);
    // The repaint is asked for at the last control reached below the lock.
    EXPECT_EQ(window.updates[0], (LRect{0, 0, 50, 50}));  // b's whole area
    a->request_layout();
    EXPECT_TRUE(a->layout_valid);  // a locked control ignores requests
}

TEST_F(ControlTreeTest, ApplyLayoutExtentResizesRepaintsAndAsksTheParentsForLayout) {
    auto p = add_probe(root, {0, 0, 50, 20});
    root->layout_valid = true;
    window.updates.clear();
    // The extent it already has: no repaint and no request.
    p->apply_layout_extent({50, 20});
    EXPECT_TRUE(window.updates.empty());
    p->apply_layout_extent({80, 30});
    EXPECT_EQ(p->width, 80);
    // The size was found by the control's own layout, so it is not told about it; telling it could
    // start the layout over.
    EXPECT_TRUE(p->take().empty());  // no size notification
    // The parents placed their children by the old size and have to arrange them again.
    EXPECT_FALSE(root->layout_valid);
    EXPECT_FALSE(window.updates.empty());
}

TEST_F(ControlTreeTest, PaintingTranslatesAndClipsEachChildToItsPartOfTheArea) {
    auto back = std::make_shared<RecordingGraphics>();
    auto g = std::make_shared<LGraphics>(back);
    auto box = std::make_shared<LContainer>();
    root->add_child(box);
    box->set_rect({10, 10, 100, 100});
    box->scroll_y = 50;
    // Scrolled by 50 it spans y -10 to 10 in the box, so its upper half is cut off but it still
    // has to be painted.
    auto seen = add_probe(box, {0, 40, 100, 20});
    // Scrolled, it starts at 200 - 50 = 150, past the box's height of 100, so it is skipped
    // without even making its resources.
    auto below = add_probe(box, {0, 200, 100, 20});
    // After scrolling, this one would span 10 to 30 and the next 20 to 40, both in sight, so only
    // visibility and placed can keep them from being painted.
    auto hidden = add_probe(box, {0, 60, 100, 20});
    hidden->set_visible(false);
    auto unplaced = add_probe(box, {0, 70, 100, 20});
    unplaced->placed = false;  // no room in the layout
    // Valid beforehand, so no layout entries mix into the records and the placed flag is not
    // recomputed.
    box->layout_valid = seen->layout_valid = below->layout_valid = unplaced->layout_valid = true;
    // What painting the root would have set before it reached the box at 10,10.
    g->origin = {10, 10};
    g->clip = {0, 0, 100, 100};
    box->paint(g.get());
    EXPECT_EQ(seen->take(), Strings({"create_resources", "paint"}));
    EXPECT_TRUE(below->take().empty());
    EXPECT_TRUE(hidden->take().empty());
    EXPECT_TRUE(unplaced->take().empty());
    ASSERT_EQ(back->calls.size(), 1u);
    EXPECT_EQ(back->calls[0].rect, (LRect{10, 0, 100, 20}));  // 10 + 40 - 50 in the window
    EXPECT_EQ(g->origin, (LPoint{10, 10}));                   // the translation is back
    EXPECT_EQ(g->clip, (LRect{0, 0, 100, 100}));
}

// Records the clip each paint sees and the backdrops its parent is asked for.
class ClipProbe : public LControl {
public:
    void on_paint(LGraphics* g) override { clips.push_back(g->clip); }
    // Called on the parent before each child is painted, with the area in the parent's
    // coordinates.
    void paint_child_backdrop(LGraphics*, const LRect* area) override { backdrops.push_back(*area); }
    bool wants_full_repaint() override { return full; }
    std::vector<LRect> clips;
    std::vector<LRect> backdrops;
    // Asks for the whole control as the clip even when a part would do.
    bool full = false;
};

TEST_F(ControlTreeTest, ChildClipsBackdropsFullRepaintsAndClipLayers) {
    auto back = std::make_shared<RecordingGraphics>();
    LGraphics g(back);
    auto parent = std::make_shared<ClipProbe>();
    root->add_child(parent);
    parent->set_rect({0, 0, 100, 100});
    auto a = std::make_shared<ClipProbe>(), b = std::make_shared<ClipProbe>(), c = std::make_shared<ClipProbe>();
    for (auto& child : {a, b, c}) parent->add_child(child);
    a->set_rect({-10, 20, 50, 30});
    b->set_rect({60, 60, 60, 60});
    b->full = true;
    c->set_rect({0, 0, 10, 10});
    c->clip_with_layer = true;
    for (auto& x : {parent, a, b, c}) x->layout_valid = true;
    g.clip = {0, 0, 80, 80};
    parent->paint(&g);
    // a covers x -10 to 40, so 0 to 40 of it shows. b is cut at the parent's edge of 100 and not
    // at the clip's 80, since it repaints in full: 100 - 60 = 40.
    EXPECT_EQ(parent->backdrops, (std::vector<LRect>{{0, 20, 40, 30}, {60, 60, 40, 40}, {0, 0, 10, 10}}));
    // The same part of a in its own coordinates: it begins 10 in from its left edge.
    EXPECT_EQ(a->clips, (std::vector<LRect>{{10, 0, 40, 30}}));
    EXPECT_EQ(b->clips, (std::vector<LRect>{{0, 0, 60, 60}}));  // the whole child
    EXPECT_EQ(c->clips, (std::vector<LRect>{{0, 0, 10, 10}}));
    // The probes draw nothing themselves, so just the layer around c is recorded, and the push is
    // matched by a pop.
    ASSERT_EQ(back->calls.size(), 2u);
    EXPECT_EQ(back->calls[0].op, RecordingGraphics::Op::push_layer);
    EXPECT_EQ(back->calls[0].rect, (LRect{0, 0, 10, 10}));
    EXPECT_EQ(back->calls[1].op, RecordingGraphics::Op::pop_layer);

    LGraphics bare(nullptr);  // a clip layer needs a back end
    bare.clip = {0, 0, 80, 80};
    c->graphics_id = 0;
    // A string literal is thrown here, not a std::exception, so a handler for std::exception would
    // not catch it.
    EXPECT_THROW(parent->paint(&bare), const char*);
    // The translation for the child is undone while the exception passes through.
    EXPECT_EQ(bare.origin, (LPoint{0, 0}));
}

TEST_F(ControlTreeTest, ATreeChangedWhilePaintingIsPaintedSafely) {
    // A backdrop that empties the list, and a child whose paint removes its later siblings.
    struct Clearing : LControl {
        // Runs for the first child while the parent is still going through its list, so the
        // painting must not depend on that list or on the child staying in it.
        void paint_child_backdrop(LGraphics*, const LRect*) override { remove_all_children(); }
    };
    struct Pruning : Probe {
        void on_paint(LGraphics* g) override {
            Probe::on_paint(g);
            for (auto& sibling : parent->children()) {
                if (sibling.get() != this) parent->remove_child(sibling);
            }
        }
    };
    auto back = std::make_shared<RecordingGraphics>();
    LGraphics g(back);
    g.clip = {0, 0, 100, 100};
    auto clearing = std::make_shared<Clearing>();
    clearing->set_rect({0, 0, 100, 100});
    auto a = add_probe(clearing, {0, 0, 10, 10});
    add_probe(clearing, {0, 10, 10, 10});
    clearing->paint(&g);
    EXPECT_TRUE(back->calls.empty());
    // Neither child was painted: the one at hand had already lost its parent by the time its turn
    // to paint came.
    EXPECT_EQ(a->parent, nullptr);

    auto holder = std::make_shared<LControl>();
    holder->set_rect({0, 0, 100, 100});
    auto pruning = std::make_shared<Pruning>();
    holder->add_child(pruning);
    pruning->set_rect({0, 0, 10, 10});
    auto later = add_probe(holder, {0, 10, 10, 10});
    holder->paint(&g);
    // The pruning probe's own painting. The sibling was removed before its turn and must not be
    // painted, although it is still alive through the test's pointer.
    EXPECT_EQ(back->calls.size(), 1u);
    EXPECT_EQ(holder->child_count(), 1);
    EXPECT_TRUE(later->take().empty());
}

TEST_F(ControlTreeTest, TheFirstStyledAncestorsStyleIsShared) {
    // No back end is needed, because nothing is drawn in this test.
    LGraphics g(nullptr);
    auto a = add_probe(root, {0, 0, 10, 10});
    auto b = add_probe(a, {0, 0, 10, 10});
    auto own = std::make_shared<LGraphicsStyle>(&g);
    a->style = own;
    EXPECT_EQ(b->get_style(&g), own);
    // Since the style is looked up each time and not kept, a new style on the ancestor reaches the
    // descendants at once.
    EXPECT_EQ(b->style, nullptr);  // shared, not stored

    auto lone = std::make_shared<LControl>();
    auto kid = std::make_shared<LControl>();
    lone->add_child(kid);
    // No control on the way up has a style, so one is made at the top, where the rest of the tree
    // will find it.
    std::shared_ptr<LGraphicsStyle> made = kid->get_style(&g);
    EXPECT_EQ(lone->style, made);  // created on the top of the tree
    EXPECT_EQ(made->graphics, &g);
    // The first call may create the style; the second must return that one rather than make
    // another.
    EXPECT_EQ(root->get_style(&g), root->get_style(&g));
}

TEST_F(ControlTreeTest, TextFormatsAreFoundUpTheParents) {
    struct Panel : LContainer {
        std::shared_ptr<LTextFormat> find_text_format(std::string) override { return format; }
        std::shared_ptr<LTextFormat> format = make_default_text_format();
    };
    auto panel = std::make_shared<Panel>();
    root->add_child(panel);
    auto deep = add_probe(panel, {0, 0, 1, 1});
    // Found on the first parent that answers; this panel gives its format for whatever name is
    // asked.
    EXPECT_EQ(deep->find_text_format("any"), panel->format);
    // The search goes up and not down, so a root has no one left to ask and the panel below it is
    // not consulted.
    EXPECT_EQ(root->find_text_format("any"), nullptr);
}

TEST_F(ControlTreeTest, TheMiddleButtonWritesTheClassChain) {
    auto p = add_probe(root, {0, 0, 10, 10});
    // The buffer is shared by the whole process and may still hold text from earlier tests.
    kvplatform::clear_trace_buffer();
    LMouseEvent e;
    // Named with its class, so the call goes to the base handler and not to an override.
    p->LControl::on_middle_down(&e);
    // One class per line from the root down to the control pressed, taken from the real types of
    // the objects.
    EXPECT_EQ(kvplatform::trace_buffer(), "kvdevu::LRootControl\nkvdevu_test::Probe\n");
}

TEST_F(ControlTreeTest, PositionsAskTheProgramAtTheRoot) {
    auto box = std::make_shared<LContainer>();
    root->add_child(box);
    box->set_rect({20, 30, 100, 100});
    box->scroll_x = 5;
    auto p = add_probe(box, {10, 10, 5, 5});
    // The chain gives x 10 - 5 + 20 = 25 and y 10 + 30 = 40, and the test window's
    // client_to_screen adds 500 and 300.
    EXPECT_EQ(p->screen_position(), (LPoint{525, 340}));
    EXPECT_EQ(p->window_position(), (LPoint{25, 40}));
    window.binding.client_to_screen = nullptr;  // not offered: the root's own position
    EXPECT_EQ(p->screen_position(), (LPoint{25, 40}));
}

TEST_F(ControlTreeTest, AControlNotOwnedBySharedPointerFailsToJoinATree) {
    LControl loose;
    // Joining takes a shared pointer from the control itself, which fails for one on the stack. It
    // must fail before the root's list is touched, or the root would hold a child it cannot keep
    // alive.
    EXPECT_THROW(loose.set_parent(root.get()), std::bad_weak_ptr);
    EXPECT_EQ(root->child_count(), 0);
}

}  // namespace
}  // namespace kvdevu_test
