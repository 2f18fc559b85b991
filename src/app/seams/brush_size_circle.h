#pragma once
// The canvas view's brush-size circle shown after a size step, until the view draws it: the
// stand-in remembers the last size it was asked to show.
namespace paint {

class CanvasView;

// Shows the circle of the brush size on the view for a moment; nothing for a null view.
void show_brush_size_circle(CanvasView* view, double size);
// The size last shown, 0 before any.
double last_brush_size_circle();

}  // namespace paint
