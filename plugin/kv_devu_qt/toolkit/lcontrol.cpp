/*
 * Implements the base control: geometry, the child list, lazy layout, hit and drop searches, and
 * painting. Requests travel two ways over the tree: request_layout clears flags downwards and
 * invalidate_layout upwards, while repaint rectangles climb one parent at a time. Painting answers
 * both, as paint lays out a control whose flag is down and then descends through
 * paint_children_in. Position, hit-test and paint code share one conversion, content position less
 * the parent's scroll offset, and must agree on it. One LGraphics serves a whole paint, so each
 * pass puts back the origin and clip it changes.
 */
#include "kv_devu_qt/toolkit/lcontrol.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <typeinfo>

#include "kv_devu_qt/toolkit/debug_log.h"
#include "kv_devu_qt/toolkit/lgraphics.h"
#include "kv_devu_qt/toolkit/lgraphics_style.h"

namespace kvdevu {

namespace {

// Edges that only touch count as touching.
bool touches(const LRect& a, const LRect& b) {
    return a.x <= b.x + b.width && b.x <= a.x + a.width && a.y <= b.y + b.height && b.y <= a.y + a.height;
}

// Walks the whole subtree without looking at the locks of the controls below; only the test in
// request_layout can hold it back.
void clear_layout_flags(LControl* c) {
    for (const std::shared_ptr<LControl>& child : c->children_) clear_layout_flags(child.get());
    c->layout_valid = false;
}

std::string class_name(const std::type_info& type) {
    int status = 0;
    // The demangled text is a malloc buffer owned by the caller, so it is copied into the string
    // and then freed. On failure the raw name is used, and free accepts the null pointer.
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : type.name();
    std::free(demangled);
    return name;
}

// Puts the translation and clip rectangle of the children pass back however it ends.
struct children_pass_scope {
    LGraphics* g;
    LRect saved_clip;
    // Held by value: a child's paint may change the control's scroll offset, and the origin must
    // get back the amount that was taken off.
    float scroll_x, scroll_y;
    ~children_pass_scope() {
        g->clip = saved_clip;
        g->origin.x += scroll_x;
        g->origin.y += scroll_y;
    }
};

struct child_origin_scope {
    LGraphics* g;
    // Kept from construction, so a control that moves while it paints still has the same offset
    // removed from the origin.
    float dx, dy;
    child_origin_scope(LGraphics* graphics, float x, float y) : g(graphics), dx(x), dy(y) {
        g->origin.x += dx;
        g->origin.y += dy;
    }
    ~child_origin_scope() {
        g->origin.x -= dx;
        g->origin.y -= dy;
    }
};

// How many children ahead the paint pass asks for: a long list is read from memory while the
// children before are tested.
constexpr size_t kPrefetchAhead = 8;

// Indexes of the children a paint pass will paint: a few in place, more on the heap.
class touching_children {
public:
    // The first 64 entries go into inline_; the one at position 64 becomes more_[0], which
    // operator[] finds as 64 - 64. count_ spans both parts, and inline_ holds no meaningful values
    // beyond it.
    void add(size_t i) {
        if (count_ < kInline) {
            inline_[count_] = i;
        } else {
            more_.push_back(i);
        }
        ++count_;
    }
    size_t size() const { return count_; }
    size_t operator[](size_t k) const { return k < kInline ? inline_[k] : more_[k - kInline]; }

private:
    static constexpr size_t kInline = 64;
    size_t inline_[kInline];
    size_t count_ = 0;
    std::vector<size_t> more_;
};

// The indexes of the visible children whose rectangles touch the area, in list order.
void find_touching(const std::vector<std::shared_ptr<LControl>>& children, const LRect& area,
                   touching_children* out) {
    const size_t n = children.size();
    const std::shared_ptr<LControl>* list = children.data();
    const float right = area.x + area.width, bottom = area.y + area.height;
    for (size_t i = 0; i < n; ++i) {
        // The bound keeps the read of the later list entry inside the vector.
        if (i + kPrefetchAhead < n) __builtin_prefetch(&list[i + kPrefetchAhead]->x);
        const LControl* child = list[i].get();
        // The comparisons are strict, so a child whose edge only meets the area is kept, in
        // agreement with touches().
        if (child->y > bottom || child->x > right || child->y + child->height < area.y ||
            child->x + child->width < area.x || !child->visible || !child->placed)
            continue;
        out->add(i);
    }
}

struct clip_layer_scope {
    D2dGraphics* back;
    clip_layer_scope(D2dGraphics* back_end, LPoint position, LSize size) : back(back_end) {
        back->push_clip_layer(position, size);
    }
    // Runs also when the child's paint throws, so pushes and pops on the back end stay paired.
    ~clip_layer_scope() { back->pop_clip_layer(); }
};

}  // namespace

LControl::~LControl() {
    // Someone else may still hold a child, and its raw parent pointer would dangle once this
    // control is gone.
    for (const std::shared_ptr<LControl>& child : children_) child->parent = nullptr;
}

// ---- Geometry -------------------------------------------------------------------------------

void LControl::set_rect(LRect r) {
    if (x == r.x && y == r.y && width == r.width && height == r.height) return;
    // Marks the old rectangle while the fields still describe it; the call at the end covers the
    // new one.
    if (parent) invalidate();
    const LRect old{x, y, width, height};
    // Capped before the comparisons below. With max_height and height both 300, a request for 500
    // at the same place and width raises no notification.
    if (r.height > max_height) r.height = max_height;
    x = r.x;
    y = r.y;
    width = r.width;
    height = r.height;
    if (x != old.x || y != old.y) on_moved({x, y});
    if (width != old.width || height != old.height) {
        on_resized({width, height});
        // The default on_resized asks for this already, but an override need not call the base.
        request_layout();
    }
    if (parent) invalidate();
}

void LControl::set_position(float new_x, float new_y) { set_rect({new_x, new_y, width, height}); }

void LControl::set_height(float h) { set_rect({x, y, width, h}); }

// Takes the context of a running layout pass and, unlike set_rect, invalidates nothing. The layout
// call is made even when the width is unchanged; the two methods below work the same way.
void LControl::arrange_width(LLayoutContext* ctx, float w) {
    if (w != width) {
        width = w;
        on_resized({width, height});
    }
    layout(ctx);
}

void LControl::arrange_height(LLayoutContext* ctx, float h) {
    if (h != height) {
        height = std::min(h, max_height);
        on_resized({width, height});
    }
    layout(ctx);
}

void LControl::arrange_size(LLayoutContext* ctx, LSize s) {
    if (s.width != width || s.height != height) {
        width = s.width;
        height = s.height;
        on_resized({width, height});
    }
    layout(ctx);
}

// Stores the size without calling on_resized, so the control's own layout flag stays as it is. Its
// ancestors have to arrange it anew, which invalidate_layout asks for.
void LControl::apply_layout_extent(LSize s) {
    if (s.width == width && s.height == height) return;
    width = s.width;
    height = s.height;
    if (parent) invalidate();
    invalidate_layout();
}

// A width of 100 with side insets of 4 and 6 gives a rectangle that starts at x 4 and is 90 wide.
LRect LControl::client_rect() {
    const float left = inset_left(), top = inset_top();
    return {left, top, width - inset_right() - left, height - inset_bottom() - top};
}

// ---- Layout requests ------------------------------------------------------------------------

void LControl::request_layout() {
    // Schedules no repaint: each flag is read when paint next reaches its control. While a
    // LayoutLock is held on this control the request is dropped, not postponed.
    if (layout_lock == 0) clear_layout_flags(this);
}

// The control's own flag is not touched. If D sits in C, C in B, and B is locked, a call on D
// clears C's flag, stops there and repaints C.
void LControl::invalidate_layout() {
    LControl* c = this;
    while (c->parent && c->parent->layout_lock == 0) {
        c = c->parent;
        c->layout_valid = false;
    }
    c->invalidate_rect({0, 0, c->width, c->height});
}

// ---- Children -------------------------------------------------------------------------------

void LControl::set_parent(LControl* p) {
    // A control already under p stops here and keeps its place in the list.
    if (p == parent) return;
    // Holds the control through the move: the old parent's list may have the last other reference,
    // and the erase would then destroy it.
    std::shared_ptr<LControl> self = shared_from_this();
    if (parent) {
        // The rectangle climbs through the old parent, so this must come before the detaching.
        invalidate();
        std::vector<std::shared_ptr<LControl>>& list = parent->children_;
        list.erase(std::remove(list.begin(), list.end(), self), list.end());
    }
    parent = p;
    if (p) {
        p->children_.push_back(self);
        invalidate();
    }
}

void LControl::insert_child(int index, std::shared_ptr<LControl> child) {
    if (!child) return;
    if (std::shared_ptr<LControl> host = child_host()) {
        host->insert_child(index, child);
        return;
    }
    // Read before set_parent overwrites it. A child that was already here causes no removal
    // notice, but on_child_added still runs.
    LControl* former = child->parent;
    child->set_parent(this);
    if (former && former != this) former->on_child_removed(child);
    on_child_added(index, child);
}

void LControl::add_child(std::shared_ptr<LControl> child) { insert_child(child_count(), std::move(child)); }

void LControl::remove_child(std::shared_ptr<LControl> child) {
    if (!child) return;
    if (std::shared_ptr<LControl> host = child_host()) {
        host->remove_child(child);
        return;
    }
    LControl* former = child->parent;
    child->set_parent(nullptr);
    if (former) former->on_child_removed(child);
}

void LControl::remove_all_children() {
    if (std::shared_ptr<LControl> host = child_host()) {
        host->remove_all_children();
        return;
    }
    // remove_child erases from children_, so the loop walks a copy.
    const std::vector<std::shared_ptr<LControl>> list = children_;
    for (const std::shared_ptr<LControl>& child : list) remove_child(child);
}

std::vector<std::shared_ptr<LControl>> LControl::children() {
    if (std::shared_ptr<LControl> host = child_host()) return host->children();
    return children_;
}

int LControl::child_count() {
    if (std::shared_ptr<LControl> host = child_host()) return host->child_count();
    return static_cast<int>(children_.size());
}

// The last child is painted over its siblings and hit-tested before them, so the end of the list
// is the front.
void LControl::bring_to_front() {
    if (!parent) return;
    std::shared_ptr<LControl> self = shared_from_this();
    std::vector<std::shared_ptr<LControl>>& list = parent->children_;
    list.erase(std::remove(list.begin(), list.end(), self), list.end());
    list.push_back(self);
    parent->invalidate_rect({0, 0, parent->width, parent->height});
}

// The topmost control decides the answer; this version gives null there, so a tree has a root only
// if its top overrides it.
LControl* LControl::root() { return parent ? parent->root() : nullptr; }

// ---- Visibility and invalidation ------------------------------------------------------------

void LControl::set_visible(bool v) {
    if (v == visible) return;
    visible = v;
    // Works for hiding too, because invalidate_rect tests the parent's visibility and not this
    // control's.
    invalidate_rect({0, 0, width, height});
}

void LControl::invalidate() { invalidate_rect({0, 0, width, height}); }

// For a control at y 100 in a parent scrolled by 30, local y 0 becomes 70 in the parent's space.
// Without a parent the request ends here unless an override takes it.
void LControl::invalidate_rect(LRect r) {
    if (!parent || !parent->visible) return;
    parent->invalidate_rect({r.x + x - parent->scroll_x, r.y + y - parent->scroll_y, r.width, r.height});
}

// ---- Positions ------------------------------------------------------------------------------

LPoint LControl::position_in_root() {
    if (!parent) return {x, y};
    const LPoint p = parent->position_in_root();
    return {p.x + x - parent->scroll_x, p.y + y - parent->scroll_y};
}

// The result lies in the ancestor's content space: scroll offsets of the parents in between are
// taken off, the ancestor's own is not. An ancestor that is not met on the way up gives the same
// result as position_in_root.
LPoint LControl::position_in(const LControl* ancestor) {
    if (!parent || parent == ancestor) return {x, y};
    const LPoint p = parent->position_in(ancestor);
    return {p.x + x - parent->scroll_x, p.y + y - parent->scroll_y};
}

// Each step up is a virtual call, so a control higher in the tree can supply its own starting
// point; window_position works likewise.
LPoint LControl::screen_position() {
    if (!parent) return {x, y};
    const LPoint p = parent->screen_position();
    return {p.x + x - parent->scroll_x, p.y + y - parent->scroll_y};
}

LPoint LControl::window_position() {
    if (!parent) return {x, y};
    const LPoint p = parent->window_position();
    return {p.x + x - parent->scroll_x, p.y + y - parent->scroll_y};
}

// ---- Hit testing ----------------------------------------------------------------------------

std::shared_ptr<LControl> LControl::hit_test(float px, float py) {
    if (!visible || px < 0 || px >= width || py < 0 || py >= height) return nullptr;
    // Runs from the last child back, since later children are painted over earlier ones.
    for (size_t i = children_.size(); i-- > 0;) {
        LControl* child = children_.at(i).get();
        if (!child->visible || !child->placed) continue;
        // With py 20 and scroll_y 50, a child at content y 60 gets cy 10.
        const float cx = px - child->x + scroll_x, cy = py - child->y + scroll_y;
        if (cx < 0 || cx >= child->width || cy < 0 || cy >= child->height) continue;
        // A null answer, as from a child with hit_self false and nothing hit inside, lets the
        // search go on to the siblings beneath.
        if (std::shared_ptr<LControl> hit = child->hit_test(cx, cy)) return hit;
    }
    return hit_self ? shared_from_this() : nullptr;
}

std::shared_ptr<LControl> LControl::drop_target_at(const std::shared_ptr<LControl>& source, const std::any& payload,
                                                   float px, float py) {
    if (px < 0 || px >= width || py < 0 || py >= height) return nullptr;
    for (size_t i = children_.size(); i-- > 0;) {
        const std::shared_ptr<LControl> child = children_.at(i);
        if (!child->visible || !child->placed) continue;
        // The callee tests its own bounds first and asks its children before itself, so the
        // deepest accepting control wins.
        if (std::shared_ptr<LControl> t = child->drop_target_at(source, payload, px - child->x + scroll_x,
                                                                py - child->y + scroll_y))
            return t;
    }
    if (visible && input_enabled && accepts_drop(source, payload, px, py)) return shared_from_this();
    return nullptr;
}

bool LControl::accepts_drop(std::shared_ptr<LControl>, std::any, float, float) { return false; }

// ---- Painting -------------------------------------------------------------------------------

void LControl::paint(LGraphics* g) {
    if (!layout_valid) {
        // The lock covers this control only: children resized by the layout can still clear their
        // own flags, and they lay out when their paint comes.
        LayoutLock lock(this);
        layout_valid = true;
        LLayoutContext ctx{g};
        layout(&ctx);
    }
    layout_valid = true;
    if (graphics_id != g->id) {
        // The id starts at -1, so nothing is released before the first creation.
        if (graphics_id >= 0) release_resources();
        graphics_id = g->id;
        create_resources(g);
    }
    paint_background(g);
    on_paint(g);
    paint_children(g);
}

void LControl::paint_children(LGraphics* g) {
    const LRect clip = g->clip;
    paint_children_in(g, &clip);
}

void LControl::paint_children_in(LGraphics* g, const LRect* clip) {
    if (children_.empty()) return;
    g->origin.x -= scroll_x;
    g->origin.y -= scroll_y;
    // Built after the shift, since its destructor adds the offsets back. It also saves the clip,
    // which the paint loop overwrites for each child.
    children_pass_scope restore{g, g->clip, scroll_x, scroll_y};
    const LRect area{clip->x + scroll_x, clip->y + scroll_y, clip->width, clip->height};

    // The visible children that touch the area are found first, reading a long list once; they
    // get their backdrops, then they are painted.
    touching_children touching;
    find_touching(children_, area, &touching);
    // Backdrops have a loop of their own, so none is drawn over a sibling's finished content.
    for (size_t k = 0; k < touching.size(); ++k) {
        const size_t i = touching[k];
        if (i >= children_.size()) break;  // a backdrop shortened the list
        const LControl* child = children_[i].get();
        // The cut rectangle lies within the child's, so only these can touch with it.
        const float left = std::max(child->x, 0.0f), top = std::max(child->y, 0.0f);
        const LRect c{left, top, std::min(child->x + child->width, width) - left,
                      std::min(child->y + child->height, height) - top};
        if (touches(c, area)) paint_child_backdrop(g, &c);
    }

    for (size_t k = 0; k < touching.size(); ++k) {
        const size_t i = touching[k];
        if (i >= children_.size()) break;  // an earlier child's paint shortened the list
        const std::shared_ptr<LControl> child = children_[i];  // painting may change the list
        // Tested again because earlier backdrops and paints may have hidden or moved this child,
        // or put another at its index.
        if (!child->visible || !child->placed || !touches({child->x, child->y, child->width, child->height}, area))
            continue;
        child_origin_scope moved(g, child->x, child->y);
        // A clip from y 0 to 100 with scroll_y 50 gives an area from 50 to 150. A child at y 120
        // and 60 high is cut to 120 to 150, which in its own space is y 0 with height 30.
        const float l = std::max(child->x, area.x), t = std::max(child->y, area.y);
        const float r = std::min(child->x + child->width, area.x + area.width);
        const float b = std::min(child->y + child->height, area.y + area.height);
        g->clip = {l - child->x, t - child->y, r - l, b - t};
        if (child->wants_full_repaint()) {
            g->clip = {0, 0, child->width, child->height};
            child->paint(g);
        } else if (child->clip_with_layer) {
            if (!g->back_end) throw "no_impl";
            clip_layer_scope layer(g->back_end.get(), child->window_position(), {child->width, child->height});
            child->paint(g);
        } else {
            child->paint(g);
        }
    }
}

// ---- Style, text formats, debug output ------------------------------------------------------

std::shared_ptr<LGraphicsStyle> LControl::get_style(LGraphics* g) {
    // The nearest style going upwards wins, and a new one is made only where no parent supplies
    // any. An inherited style is not stored here, so one set later on a nearer ancestor takes
    // effect.
    if (style) return style;
    if (parent) {
        if (std::shared_ptr<LGraphicsStyle> inherited = parent->get_style(g)) return inherited;
    }
    style = std::make_shared<LGraphicsStyle>(g);
    return style;
}

// Climbs until an override answers for the key; if none does, the result is null.
std::shared_ptr<LTextFormat> LControl::find_text_format(std::string key) {
    return parent ? parent->find_text_format(std::move(key)) : nullptr;
}

std::shared_ptr<LGraphics> LControl::get_graphics() { return parent ? parent->get_graphics() : nullptr; }

void LControl::dump_class_chain() {
    if (parent) parent->dump_class_chain();
    // typeid on the object gives its actual class, not LControl.
    debug_log(class_name(typeid(*this)));
}

}  // namespace kvdevu
