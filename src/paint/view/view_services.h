#pragma once
// What the picture views need of the application core, the tool state, the commands and the
// panels. Plain stand-ins until their owners exist; each owner takes its function over.
#include <cstdint>
#include <functional>

namespace paint {

class PicView;

// A view that shows where another view is, such as a navigator: it redraws its frame after every
// change of the view it follows and lets go of that view before it dies.
class view_frame_follower {
public:
    virtual ~view_frame_follower() = default;
    virtual PicView* followed_view() const = 0;
    virtual void erase_view_frame() = 0;
    virtual void draw_view_frame() = 0;
    // The followed view is being destroyed.
    virtual void followed_view_closed() = 0;
};
void register_view_frame_follower(view_frame_follower* follower);
void unregister_view_frame_follower(view_frame_follower* follower);
// Tells the followers of a view that is being destroyed.
void view_frame_followed_view_closed(PicView* view);

// After a view's zoom, rotation or scroll changed (PicView::on_view_changed): every follower of
// the view erases and redraws its frame, then the linked view copies the transform
// (copy_view_transform). A copy that changes the linked view does not copy on from there.
void on_view_transform_changed(PicView* view);
// What the application adds to that: its listeners are told, and a linked view that is none of
// its open views is dropped before the copy (null: nothing).
void set_view_transform_hook(void (*hook)(PicView* view));
// Gives other the transform of view: the mirror flag inverted, the zoom scaled by the smaller
// of the width and height ratios of the two views (other over view), the same angle and centre.
void copy_view_transform(PicView* view, PicView* other);

// The desktop pixel at a screen point as red, green, blue. Read through Qt's screen unless a
// source is installed (tests inject one).
void grab_screen_pixel(int x, int y, uint8_t rgb[3]);
using screen_pixel_source = std::function<void(int x, int y, uint8_t rgb[3])>;
// Installs a source (an empty one: Qt's screen) and returns the one it replaces.
screen_pixel_source set_screen_pixel_source(screen_pixel_source source);

// The tool data's eyedropper mode ("n10401"): 1 composite, 2 layer, 3 screen, 4 composite or
// screen. The tool state, which lives above the views, publishes where it keeps the mode; until
// it does, the mode is a value of its own (1 at start).
int32_t eyedropper_mode();
void set_eyedropper_mode(int32_t mode);
void set_eyedropper_mode_source(int32_t* mode);

}  // namespace paint
