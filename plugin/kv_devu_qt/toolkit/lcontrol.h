#pragma once
// The retained control tree of the plug-in's windows. Every control is made with
// std::make_shared; a parent owns its children, a child points back at its parent. A control's
// x and y place it in its parent's content space, which a parent's scroll offset shifts against
// its own space (a child at content x shows at x - scroll_x). Layout is lazy: requests clear
// flags, and the pass runs when the control is next painted. Invalidation climbs to the root,
// which hands the rectangle to the program's window.
//
// Fields are public: owners set them directly, as the operations below do. The child list is
// children_ (children() answers a copy of it, or of the child host's).
//
// A plug-in window repaints. A control's change invalidates its rectangle, which climbs through the
// parents (shifted by their positions and scroll offsets, dropped below a hidden parent) to the
// root, which asks the program (KvpWindowBinding::update_rect). On the paint, each control lays
// itself out first if a request cleared its flag (under its layout lock, so requests during the
// pass are ignored), makes its resources once, paints background and content, and walks its
// children once: it asks for the backdrops, notes the visible children that touch the area, then
// paints those, each translated to its origin with the clip narrowed to its part of the area.
#include <any>
#include <cfloat>
#include <memory>
#include <string>
#include <vector>

#include "kv_devu_qt/toolkit/ltypes.h"

namespace kvdevu {

class LGraphicsStyle;
struct LTextFormat;

// The root of the toolkit's classes.
class Object {
public:
    virtual ~Object() = default;
};

class LControl : public Object, public std::enable_shared_from_this<LControl> {
public:
    LControl() = default;
    LControl(const LControl&) = delete;
    LControl& operator=(const LControl&) = delete;
    // Clears the parent of every child; raises nothing and leaves the parent's list alone.
    ~LControl() override;

    // Input (routed by LControlManager).
    virtual void on_left_down(LMouseEvent*) {}
    virtual void on_left_up(LMouseEvent*) {}
    virtual void on_right_down(LMouseEvent*) {}
    virtual void on_right_up(LMouseEvent*) {}
    // Writes the class chain from the root down to this control.
    virtual void on_middle_down(LMouseEvent*) { dump_class_chain(); }
    virtual void on_middle_up(LMouseEvent*) {}
    virtual void on_mouse_enter() {}
    virtual void on_mouse_leave() {}
    // Unhandled by default, so the wheel climbs on to the parent.
    virtual void on_wheel(LWheelEvent* e) { e->handled = false; }
    virtual void on_mouse_move(LMouseEvent*) {}
    virtual void on_drag_enter(LDragEvent*) {}
    virtual void on_drag_leave(LDragEvent*) {}
    virtual void on_drag_over(LDragEvent*) {}
    virtual void on_drop(LDragEvent*) {}
    virtual void on_key_down(LKeyEvent*) {}
    virtual void on_key_up(LKeyEvent*) {}

    // Geometry notifications.
    virtual void on_moved(LPoint) {}
    virtual void on_resized(LSize) { request_layout(); }

    // Painting: background, own content, children.
    virtual void paint_background(LGraphics*) {}
    // Called once per visible child in the painted area, before the children are painted; the
    // area is the child's rectangle cut to this control's size.
    virtual void paint_child_backdrop(LGraphics*, const LRect*) {}
    virtual void paint_children(LGraphics* g);
    virtual void paint_children_in(LGraphics* g, const LRect* clip);
    virtual void on_paint(LGraphics*) {}
    // True paints the child with its clip set to its whole rectangle.
    virtual bool wants_full_repaint() { return false; }
    virtual std::shared_ptr<LTextFormat> find_text_format(std::string key);
    // Per-graphics resources: made before the first paint with a graphics.
    virtual void create_resources(LGraphics*) {}
    virtual void release_resources() {}
    virtual void dump_class_chain();
    // Asked during the drop-target search, (x, y) in this control's space.
    virtual bool accepts_drop(std::shared_ptr<LControl> source, std::any payload, float x, float y);
    virtual std::shared_ptr<LGraphics> get_graphics();
    virtual LPoint screen_position();
    virtual LPoint window_position();
    // A layout computed a new size for this control.
    virtual void apply_layout_extent(LSize s);
    virtual float content_width() { return width; }
    virtual float content_height() { return height; }
    virtual float viewport_width() { return width; }
    virtual float viewport_height() { return height; }
    // The area the dock layout fills: the size less the insets.
    virtual LRect client_rect();
    virtual std::shared_ptr<LGraphicsStyle> get_style(LGraphics* g);
    virtual void request_layout();
    virtual void layout(LLayoutContext*) {}
    virtual void arrange_width(LLayoutContext* ctx, float w);
    virtual void arrange_height(LLayoutContext* ctx, float h);
    virtual void arrange_size(LLayoutContext* ctx, LSize s);
    // When set, the child operations below act on that control instead.
    virtual std::shared_ptr<LControl> child_host() { return nullptr; }
    // Appends the child whatever the index (the index is only handed on).
    virtual void insert_child(int index, std::shared_ptr<LControl> child);
    // Detaches the child from whichever parent it has; that parent is told.
    virtual void remove_child(std::shared_ptr<LControl> child);
    virtual void remove_all_children();
    virtual std::vector<std::shared_ptr<LControl>> children();
    virtual int child_count();
    virtual LControl* root();
    // The rectangle, in this control's space, must be repainted.
    virtual void invalidate_rect(LRect r);
    virtual float inset_left() { return 0; }
    virtual float inset_right() { return 0; }
    virtual float inset_top() { return 0; }
    virtual float inset_bottom() { return 0; }
    // The gap layouts leave between stacked children.
    virtual float spacing() { return 0; }
    virtual void on_child_added(int, std::shared_ptr<LControl>) {}
    virtual void on_child_removed(std::shared_ptr<LControl>) {}

    void set_rect(LRect r);
    void set_position(float new_x, float new_y);
    void set_height(float h);
    void invalidate();
    // Clears the layout flags of the ancestors up to a locked one and repaints the last reached.
    void invalidate_layout();
    void set_visible(bool v);
    // Moves the control to the end of p's children (out of its current parent's); no
    // notification, no layout request.
    void set_parent(LControl* p);
    void add_child(std::shared_ptr<LControl> child);
    void bring_to_front();
    // The topmost visible control at (px, py) in this control's space; right and bottom edges
    // excluded.
    std::shared_ptr<LControl> hit_test(float px, float py);
    // The topmost visible, input-enabled control that accepts the payload at (x, y).
    std::shared_ptr<LControl> drop_target_at(const std::shared_ptr<LControl>& source, const std::any& payload, float x,
                                             float y);
    LPoint position_in_root();
    LPoint position_in(const LControl* ancestor);
    // Lays out when needed, makes resources once per graphics, then paints background, own
    // content and children. g's origin and clip are this control's.
    void paint(LGraphics* g);

    std::shared_ptr<LGraphicsStyle> style;
    int layout_lock = 0;
    int dock = 2;  // 1 left, 2 top, 3 right, 4 bottom, 5 fill; others are not placed
    int graphics_id = -1;
    float scroll_x = 0;
    float scroll_y = 0;
    float max_height = FLT_MAX;
    bool layout_valid = false;
    bool clip_with_layer = false;
    bool hit_self = true;
    std::vector<std::shared_ptr<LControl>> children_;
    float x = 0;
    float y = 0;
    float width = 100;
    float height = 20;
    bool visible = true;
    // False while its parent's dock layout had no room left for it: it keeps its old rectangle
    // but is neither painted nor hit.
    bool placed = true;
    bool input_enabled = true;
    LControl* parent = nullptr;
};

// Raises a control's layout lock for a scope.
class LayoutLock {
public:
    explicit LayoutLock(LControl* control) : c(control) { ++c->layout_lock; }
    ~LayoutLock() { --c->layout_lock; }
    LayoutLock(const LayoutLock&) = delete;
    LayoutLock& operator=(const LayoutLock&) = delete;

private:
    LControl* c;
};

}  // namespace kvdevu
