// Scroll bars and scroll boxes: the bar's parts along its length, the box's body and content,
// clamping of the scroll position, the repeating buttons, the thumb drag and the wheel.
#include "kv_devu_qt/toolkit/lscroll_box.h"
#include "kv_devu_qt/toolkit/ltimer.h"
#include "platform/win32_window.h"
#include "toolkit_fixture.h"

namespace kvdevu_test {
namespace {

// Member order matters here: `root` is made by `window` and `graphics` wraps `back`, so each must
// be declared after the one it uses. The two managers live as long as the fixture.
struct ScrollTest : ::testing::Test {
    LControlManager manager;
    LTimerManager timers;
    TestWindow window;
    std::shared_ptr<LRootControl> root = window.make_root(400, 400);
    std::shared_ptr<RecordingGraphics> back = std::make_shared<RecordingGraphics>();
    LGraphics graphics{back};
    std::shared_ptr<LScrollBox> box = std::make_shared<LScrollBox>();

    ScrollTest() {
        // The box keeps the 200 by 200 rectangle set below, and the figures in the tests are
        // worked out from that size.
        box->dock = 0;
        root->add_child(box);
        box->set_rect({0, 0, 200, 200});
    }
    // A child of the box's content, h tall.
    std::shared_ptr<Probe> add_content(float h) {
        // The width of 10 is only a start value: the body's layout replaces x, y and width and
        // keeps the height h.
        auto child = std::make_shared<Probe>();
        box->add_child(child);
        child->set_rect({0, 0, 10, h});
        return child;
    }
    // One frame: layouts run while painting.
    void paint() {
        // The same graphics object serves each frame, so origin and clip are put back before the
        // root paints.
        graphics.origin = {};
        graphics.clip = {0, 0, root->width, root->height};
        root->paint(&graphics);
    }
    void left_down(float x, float y) {
        // Input goes through the manager rather than straight to a control, so finding the control
        // under the point is part of what is tested.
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
};

// The end buttons take 15 each, which leaves a track of 170 from 15 to 185. Five of those are the
// thumb's fixed share, and the other 165 are divided in the ratio of page and position to total.
TEST_F(ScrollTest, AVerticalBarPlacesItsThumbInProportionToTheContent) {
    LScrollBar bar;
    bar.vertical = true;
    bar.set_rect({0, 0, 15, 200});
    bar.total = 1000;
    bar.page = 100;
    bar.layout(nullptr);
    EXPECT_EQ(bar.decrement_button->y, 0);
    EXPECT_EQ(bar.increment_button->y, 185);
    EXPECT_EQ(bar.thumb->y, 15);
    // 165 * 100 / 1000 + 5 = 21.5, so the part after the thumb starts at 15 + 21.5 = 36.5 and runs
    // 148.5 to the increment button.
    EXPECT_FLOAT_EQ(bar.thumb->height, 21.5f);
    EXPECT_EQ(bar.page_decrement_button->height, 0);
    EXPECT_FLOAT_EQ(bar.page_increment_button->y, 36.5f);
    EXPECT_FLOAT_EQ(bar.page_increment_button->height, 148.5f);
    bar.position = 900;
    bar.layout(nullptr);
    // 15 + 165 * 900 / 1000 = 163.5. At the last position, total - page, the thumb ends exactly at
    // the increment button.
    EXPECT_FLOAT_EQ(bar.thumb->y, 163.5f);
    EXPECT_FLOAT_EQ(bar.thumb->y + bar.thumb->height, 185);
    EXPECT_EQ(bar.page_increment_button->height, 0);

    // A free bar keeps any position it is moved to.
    bar.increment_button->on_repeat();
    // One button step is 20. The result, 920, is past total - page = 900, because a bar without a
    // box does not clamp.
    EXPECT_EQ(bar.position, 920);
    bar.page_decrement_button->on_repeat();
    // A page step is 200 here: twice `page` and ten button steps.
    EXPECT_EQ(bar.position, 720);
    EXPECT_EQ(bar.page_increment_button->normal_color, (LColor{0.5f, 0.7f, 0.5f, 0.15f}));
    EXPECT_EQ(bar.increment_button->normal_color, (LColor{0.5f, 0.7f, 0.5f, 0.2f}));
}

// Content shorter than the body leaves nothing to scroll, so the position is forced to 0 and the
// thumb and both page parts are hidden. The end buttons stay visible but have no effect.
TEST_F(ScrollTest, ShortContentCannotScrollAndHidesTheThumb) {
    add_content(20);
    paint();
    LScrollBar& bar = *box->vertical_bar;
    // 200 less 15 for the horizontal bar and an edge of 1 on both sides.
    EXPECT_EQ(box->body->height, 183);
    // A margin of 3, the child's 20 with a gap of 3 after it, and 40 of spare room at the end: 66,
    // well under 183.
    EXPECT_EQ(box->content_size.height, 3 + 23 + 40);
    box->scroll_pos_y = 50;
    // `scroll_pos_y` is a plain field; the clamping happens in `update_scroll`, so code that
    // writes the field must call it.
    box->update_scroll();
    EXPECT_EQ(box->scroll_pos_y, 0);
    paint();
    EXPECT_FALSE(bar.thumb->visible);
    EXPECT_FALSE(bar.page_increment_button->visible);
    EXPECT_FALSE(bar.page_decrement_button->visible);
    EXPECT_TRUE(bar.increment_button->visible);
    bar.increment_button->on_repeat();
    EXPECT_EQ(box->scroll_pos_y, 0);
    EXPECT_EQ(box->body->scroll_y, 0);
}

// The boundary between hidden and shown parts: 46 is the 3 + 3 + 40 the body adds around one
// child, so the content comes to exactly 183. Equal sizes still show the thumb, unlike shorter
// content.
TEST_F(ScrollTest, ContentAsTallAsTheBodyFillsTheTrackWithTheThumb) {
    add_content(183 - 46);
    paint();
    LScrollBar& bar = *box->vertical_bar;
    // The body learnt its content after the bar was painted: the bar asks for another frame.
    const LPoint bar_at = bar.position_in_root();
    bool bar_repainted = false;
    // Other controls may ask for repaints too, so the bar's own rectangle is looked for among the
    // requests.
    for (const LRect& r : window.updates) bar_repainted |= r.x == bar_at.x && r.y == bar_at.y && r.height == bar.height;
    EXPECT_TRUE(bar_repainted);
    // This frame lets the bar take up the new content size. The requests are cleared after it, so
    // that the third frame alone shows whether the layout has settled; a bar that asked again on
    // each paint would repaint without end.
    paint();
    window.updates.clear();
    paint();
    EXPECT_TRUE(window.updates.empty()) << "a settled box asks for no more frames";
    EXPECT_EQ(box->content_size.height, 183);
    EXPECT_EQ(bar.page, bar.total);
    EXPECT_TRUE(bar.thumb->visible);
    EXPECT_TRUE(bar.page_increment_button->visible);
    EXPECT_EQ(bar.thumb->y, 15);
    EXPECT_EQ(bar.thumb->y + bar.thumb->height, bar.increment_button->y);
    EXPECT_EQ(bar.page_decrement_button->height, 0);
    EXPECT_EQ(bar.page_increment_button->height, 0);
}

// Children added to the box are handed to its body, and `child_count` counts those and not the
// bars. Each child is given the body's width less 3 on both sides, 183 - 6 = 177, and the next one
// starts 3 below it: 3 + 20 + 3 = 26.
TEST_F(ScrollTest, TheBodyStacksItsChildrenInsideTheBars) {
    auto a = add_content(20);
    auto b = add_content(30);
    paint();
    EXPECT_EQ(box->child_count(), 2);
    EXPECT_EQ(a->parent, box->body.get());
    EXPECT_EQ(box->body->width, 183);
    EXPECT_EQ(a->x, 3);
    EXPECT_EQ(a->width, 177);
    EXPECT_EQ(a->y, 3);
    EXPECT_EQ(b->y, 26);
    EXPECT_TRUE(box->horizontal_bar->visible);
    EXPECT_EQ(box->horizontal_bar->y, 200 - 15 - 1);

    box->vertical_only = true;
    // The flag is read by the layout, so changing it needs a layout request. Without the
    // horizontal bar, body and vertical bar both grow to 200 - 2 = 198.
    box->request_layout();
    paint();
    EXPECT_FALSE(box->horizontal_bar->visible);
    EXPECT_EQ(box->body->height, 198);
    EXPECT_EQ(box->vertical_bar->height, 198);
}

// The press itself scrolls one step of 20 and starts the timer; each tick adds another step while
// the pointer is on the button. Ticks are delivered by calling `timer_proc` with the timer's id,
// so nothing here waits for real time.
TEST_F(ScrollTest, HoldingTheIncrementButtonScrollsEveryHundredMillisecondsWhileOnIt) {
    add_content(1000);
    paint();
    LScrollBar::Button& inc = *box->vertical_bar->increment_button;
    const LPoint at = inc.position_in_root();
    left_down(at.x + 5, at.y + 5);
    EXPECT_EQ(box->scroll_pos_y, 20);
    ASSERT_NE(inc.repeat_timer, nullptr);
    EXPECT_EQ(inc.repeat_timer->interval_ms, 100);
    const UINT_PTR id = static_cast<UINT_PTR>(inc.repeat_timer->id);
    timer_proc(nullptr, WM_TIMER, id, 0);
    EXPECT_EQ(box->scroll_pos_y, 40);
    // Leaving the button pauses the repeat without ending the hold: ticks do nothing until the
    // pointer is back, and then go on from 40.
    move(at.x - 100, at.y + 5);
    timer_proc(nullptr, WM_TIMER, id, 0);
    EXPECT_EQ(box->scroll_pos_y, 40);
    move(at.x + 5, at.y + 5);
    timer_proc(nullptr, WM_TIMER, id, 0);
    EXPECT_EQ(box->scroll_pos_y, 60);
    left_up(at.x + 5, at.y + 5);
    // The release adds no step. The box, its body and the bar each keep the position and must
    // agree.
    EXPECT_EQ(box->body->scroll_y, 60);
    EXPECT_EQ(box->vertical_bar->position, 60);
}

TEST_F(ScrollTest, TheThumbMovesTheContentInProportionAndTheWheelByItsDelta) {
    add_content(1000);
    paint();
    // The content is 3 + 1000 + 3 + 40 = 1046 tall and the body 183, so the furthest position is
    // 863.
    const float total = box->content_size.height, page = box->body->height;
    LScrollBar& bar = *box->vertical_bar;
    // The bar is laid out with the new content size in this second frame, so the thumb's place is
    // read after it.
    paint();
    const LPoint thumb = bar.thumb->position_in_root();
    // The same length the thumb's layout uses: the space between the end buttons less the fixed 5.
    const float track = bar.increment_button->y - (bar.decrement_button->y + bar.decrement_button->height) - 5;
    left_down(thumb.x + 5, thumb.y + 5);
    move(thumb.x + 5, thumb.y + 15);
    // The pointer went from 5 to 15 below the thumb's top. The distance counts from the pressed
    // point, so it is 10, and the thumb does not jump to the pointer.
    EXPECT_FLOAT_EQ(box->scroll_pos_y, total * 10 / track);
    left_up(thumb.x + 5, thumb.y + 25);  // the release applies the last position once more
    EXPECT_FLOAT_EQ(box->scroll_pos_y, total * 20 / track);

    box->scroll_pos_y = 0;
    box->update_scroll();
    KvpWheelRecord wheel{};
    wheel.x = 50;
    wheel.y = 50;
    wheel.delta = -120.7f;
    wheel.binding = &window.binding;
    LWheelEvent e{50, 50, -120.7f, false};
    box->on_wheel(&e);
    // A negative delta scrolls down, and the fraction is dropped: 120.7 moves by 120.
    EXPECT_EQ(box->scroll_pos_y, 120);
    EXPECT_EQ(box->body->scroll_y, 120);
    EXPECT_FALSE(e.handled);
    e.delta = -100000;
    box->on_wheel(&e);
    EXPECT_EQ(box->scroll_pos_y, total - page);
    manager.on_wheel(&wheel);  // through the routing too: the box still scrolls
    EXPECT_EQ(box->scroll_pos_y, total - page);
    e.delta = 100000;
    box->on_wheel(&e);
    EXPECT_EQ(box->scroll_pos_y, 0);
}

}  // namespace
}  // namespace kvdevu_test
