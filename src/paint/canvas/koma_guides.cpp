// The manga-panel guides on the canvas: the guide tool's drag (a rubber-band line) and release
// (a guide), the guides a script adds, clearing them, and the snap of the line and shape tools
// to the nearest intersection. Each guide is shown as a two-node sub-path of width 3 in the
// view's guide overlay path, in the order of the guide list.
#include <cmath>

#include "paint/canvas/canvas_view.h"
#include "paint/canvas/ctools.h"
#include "paint/canvas/koma_guide_data.h"
#include "paint/canvas/screen_int.h"
#include "paint/layer/path.h"

namespace paint {

namespace {

constexpr double kGuideWidth = 3.0;

void add_guide(CanvasView& view, c_koma_guide_data& guides, pos2d a, pos2d b)
{
    view.add_guide_subpath(new_line_subpath(a, b, kGuideWidth));
    view.mark_all_cells_for_blit();
    guides.add_line(a.x, a.y, b.x, b.y);
}

}  // namespace

void CanvasView::add_koma_guide_line(double x1, double y1, double x2, double y2)
{
    add_guide(*this, *tools->koma_guides, {x1, y1}, {x2, y2});
}

void c_ctools::snap_to_koma_intersection(int& x, int& y)
{
    const ptrvector<Pos2d>& points = koma_guides->intersections;
    // No distance limit: with any intersection every point goes to the nearest one (the earlier
    // of two as near).
    const double px = x, py = y;
    double best = 1e12;
    for (int i = 0; i < points.size(); ++i) {
        double s[2];
        view->picture_to_screen(points[i]->x, points[i]->y, s);
        const double d = std::hypot(s[0] - px, s[1] - py);
        if (d < best) {
            best = d;
            x = clamped_int(s[0]);
            y = clamped_int(s[1]);
        }
    }
}

void c_ctools::koma_guide_drag(int x, int y, int)
{
    snap_45(static_cast<int>(line_start_screen[0]), static_cast<int>(line_start_screen[1]), x, y);
    erase_line_preview();
    view->screen_to_picture(x, y, line_end);
    draw_line_preview();
    line_preview_shown = 1;
}

void c_ctools::koma_guide_release(int, int, int)
{
    // The guide ends where the last drag left it.
    erase_line_preview();
    if (line_start[0] != line_end[0] || line_start[1] != line_end[1])
        add_guide(*view, *koma_guides, {line_start[0], line_start[1]}, {line_end[0], line_end[1]});
    view->rubber_band_shown = 0;
}

void c_ctools::clear_koma_guides()
{
    koma_guides->clear();
    view->clear_guide_path();
    view->mark_all_cells_for_blit();
}

}  // namespace paint
