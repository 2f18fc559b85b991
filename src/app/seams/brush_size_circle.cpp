/*
 * Keeps the size from the last call that had a view; nothing is drawn.
 */
#include "app/seams/brush_size_circle.h"

namespace paint {

namespace {
double shown_size = 0;
}  // namespace

void show_brush_size_circle(CanvasView* view, double size)
{
    if (view)
        shown_size = size;
}

double last_brush_size_circle() { return shown_size; }

}  // namespace paint
