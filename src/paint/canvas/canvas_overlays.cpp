// The canvas view's overlays: the brush outline ghosts of the cursor and its symmetry copies,
// the brush-size circle, the pick-layer tools' label and the node markers drawn into the
// display buffer.
#include <algorithm>
#include <cmath>
#include <memory>

#include "core/vcvcl/tcanvas.h"
#include "paint/base/modifier_keys.h"
#include "paint/bitmap/win_scope.h"
#include "paint/brush/brush.h"
#include "paint/brush/brush_mgr.h"
#include "paint/brush_engine/brush_values.h"
#include "paint/canvas/canvas_view.h"
#include "paint/layer/layer.h"
#include "paint/layer/pen_points.h"
#include "paint/picture/pic.h"
#include "paint/picture/pic_paths.h"
#include "paint/seams/canvas_view_services.h"
#include "paint/settings/config_params.h"
#include "paint/tools/tool_data.h"
#include "paint/tools/tool_types.h"
#include "paint/view/view_host.h"
#include "paint/view/view_overlays.h"
#include "platform/win32_time.h"

namespace paint {

namespace {

constexpr uint32_t kLabelFadeMs = 250;
constexpr uint32_t kCircleShowMs = 300;
constexpr int kLabelFontHeight = 12;
// A COLORREF keeps red in its low byte, so this is red 225, green 10, blue 10.
constexpr COLORREF kThumbnailFrame = 0x0A0AE1;

const overlay_colour kMarkerIdle{200, 200, 200};
const overlay_colour kMarkerShift{0, 0, 255};

// The outline of the square q ± h, a pixel every `step`.
void draw_marker(c_dib24_base& dib, double x, double y, double h, overlay_colour colour, double step = 1)
{
    // The sides run head to tail: with x = 10, y = 10 and h = 3 they go from (7, 7) through (13,
    // 7), (13, 13) and (7, 13) back to (7, 7).
    draw_dotted_line(dib, x - h, y - h, x + h, y - h, colour, step);
    draw_dotted_line(dib, x + h, y - h, x + h, y + h, colour, step);
    draw_dotted_line(dib, x + h, y + h, x - h, y + h, colour, step);
    draw_dotted_line(dib, x - h, y + h, x - h, y - h, colour, step);
}

overlay_colour marker_colour() { return held_modifiers().shift ? kMarkerShift : kMarkerIdle; }

// The two small markers of a stroke point.
void draw_point_markers(c_dib24_base& dib, const double s[2])
{
    const overlay_colour colour = marker_colour();
    draw_marker(dib, s[0], s[1], 1, colour);
    draw_marker(dib, s[0], s[1], 2, colour);
}

void ellipse_subpath(SubPath& sub_path, double cx, double cy, double r)
{
    sub_path.set_ellipse({cx - r, cy - r}, {cx + r, cy + r});
}

}  // namespace

// Brush ghosts ---------------------------------------------------------------------------------

double CanvasView::ghost_radius() const
{
    // The result is in picture units. Without a brush, or with value 33 at 0, it is the length of
    // one screen pixel, so the outline stays equally small on screen at any zoom.
    const c_brush* brush = current_brush();
    if (brush && brush_int(*brush, 33) != 0)
        return brush->size() / 2;
    return screen_to_picture_length(1);
}

void CanvasView::draw_ghosts(int x, int y)
{
    if (!pic)
        return;
    // Each outline shown below is added to this path again, so without the clearing those of
    // earlier cursor positions would pile up.
    clear_brush_cursor_path();
    const int n = std::max(1, params::rot_symmetry);
    const bool mirror = params::mirror_on;
    // The ghosts' rectangles are marked as they are made and the window is redrawn once for all
    // of them: a redraw per ghost would cost a blit per copy.
    ghosts_need_redraw = false;
    // When the copy count drops, the ghosts from 2 * n on are no longer visited and could not mark
    // their old rectangles, so the whole view is marked. Going from 3 copies to 1, that concerns
    // ghosts 2 to 5.
    if (n != ghost_symmetry || mirror != ghost_mirror) {
        mark_screen_rect_for_blit(0, 0, width, height, false);
        ghosts_need_redraw = true;
        ghost_symmetry = n;
        ghost_mirror = mirror;
    }
    // Copy i uses two entries, the mirrored ghost at 2 * i and the plain one at 2 * i + 1. The
    // list is not shortened here.
    while (ghosts.size() < 2 * n)
        ghosts.push_back(new BrushGhost);
    if (n < 2) {
        mirror_ghost(*ghosts[0], x, y);
        primary_ghost(*ghosts[1], x, y, true);
    } else {
        draw_symmetry_ghosts(x, y, n);
    }
    if (ghosts_need_redraw)
        repaint();
}

void CanvasView::draw_symmetry_ghosts(int x, int y, int n)
{
    // Copy i is the cursor turned about the symmetry centre by i / n of a full turn. With n = 4,
    // the centre at (100, 100) and p at (110, 100), copy 1 lands at (100, 110).
    double p[2];
    screen_to_picture(x + 0.5, y + 0.5, p);
    const double c[2] = {rot_symmetry_centre_x, rot_symmetry_centre_y};
    for (int i = 0; i < n; ++i) {
        const double a = 2 * kPi * i / n;
        const double ca = std::cos(a), sa = std::sin(a);
        const double q[2] = {ca * (p[0] - c[0]) - sa * (p[1] - c[1]) + c[0], ca * (p[1] - c[1]) + sa * (p[0] - c[0]) + c[1]};
        double s[2];
        picture_to_screen(q[0], q[1], s);
        // The ghosts take the pixel's corner; the copy lands where its pixel centre maps.
        mirror_ghost(*ghosts[2 * i], s[0] - 0.5, s[1] - 0.5);
        primary_ghost(*ghosts[2 * i + 1], s[0] - 0.5, s[1] - 0.5, i == 0);
    }
}

// One cursor subpath serves all copies in turn: a call that gets past the first test replaces it,
// and what the cursor path receives is the clone made in show_ghost_outline. x and y are screen
// coordinates.
void CanvasView::primary_ghost(BrushGhost& ghost, double x, double y, bool first_copy)
{
    if (held_navigation || brush_cursor_hidden)
        return;
    double p[2];
    screen_to_picture(x + 0.5, y + 0.5, p);
    const double r = ghost_radius();
    PicPaths& paths = *pic->paths;
    if (paths.brush_cursor_subpath) {
        delete paths.brush_cursor_subpath;
        paths.brush_cursor_subpath = nullptr;
        // ghost.rect still tells where this ghost was last shown, so it is marked before
        // show_ghost_outline overwrites it.
        mark_screen_rect_for_blit(int(ghost.rect[0]), int(ghost.rect[1]), int(ghost.rect[2]) + 1, int(ghost.rect[3]) + 1, false);
    }
    paths.brush_cursor_subpath = new SubPath;
    ellipse_subpath(*paths.brush_cursor_subpath, p[0], p[1], r);
    const c_brush* brush = current_brush();
    // The copy at the cursor itself gets an outline only when the brush's value 33 is not 0; the
    // other copies are outlined in either case.
    if (first_copy && !(brush && brush_int(*brush, 33) != 0))
        return;
    show_ghost_outline(ghost, *paths.brush_cursor_subpath, x, y, r);
}

// The old outline is removed before the mirror setting is tested, so that switching mirroring off
// also takes away the last mirrored ghost.
void CanvasView::mirror_ghost(BrushGhost& ghost, double x, double y)
{
    if (held_navigation || brush_cursor_hidden)
        return;
    if (ghost.outline) {
        pic->paths->show_subpath(ghost.outline, -2, false);
        delete ghost.outline;
        ghost.outline = nullptr;
        mark_screen_rect_for_blit(int(ghost.rect[0]), int(ghost.rect[1]), int(ghost.rect[2]) + 1, int(ghost.rect[3]) + 1, false);
    }
    if (!params::mirror_on)
        return;
    double p[2];
    screen_to_picture(x + 0.5, y + 0.5, p);
    double anchor[2];
    current_mirror_axis_point(anchor);
    const double a = current_mirror_axis_angle();
    // The offset from the axis point is turned until the axis lies along y, x changes sign, and
    // the result is turned back. With angle 0, the anchor at (100, 0) and p at (130, 40), the
    // offset (30, 40) becomes (-30, 40) and q is (70, 40).
    const pos2d across = vec_rotate({p[0] - anchor[0], p[1] - anchor[1]}, a);
    const pos2d back = vec_rotate({-across.x, across.y}, -a);
    const double q[2] = {anchor[0] + back.x, anchor[1] + back.y};
    double s[2];
    picture_to_screen(q[0], q[1], s);
    const double r = ghost_radius();
    ghost.outline = new SubPath;
    ellipse_subpath(*ghost.outline, q[0], q[1], r);
    show_ghost_outline(ghost, *ghost.outline, s[0], s[1], r);
}

void CanvasView::show_ghost_outline(BrushGhost& ghost, const SubPath& outline, double x, double y, double r)
{
    add_brush_cursor_subpath(outline.clone());
    // The rectangle gets a margin of 3 pixels: at (100, 80) with a screen radius of 20, g is 23
    // and rect is (77, 57, 46, 46). The 2 added to the marked size make up for rounding down.
    const double g = picture_to_screen_length(r) + 3;
    ghost.rect[0] = x - g;
    ghost.rect[1] = y - g;
    ghost.rect[2] = 2 * g;
    ghost.rect[3] = 2 * g;
    mark_screen_rect_for_blit(int(std::floor(ghost.rect[0])), int(std::floor(ghost.rect[1])), int(ghost.rect[2]) + 2,
                              int(ghost.rect[3]) + 2, false);
    ghosts_need_redraw = true;
}

// Brush-size circle ----------------------------------------------------------------------------

void CanvasView::draw_size_circle()
{
    // Only the x distance counts, because the callers put the radius point level with the centre;
    // the drag puts it to the left, hence the absolute value.
    const double r = std::fabs(size_circle.radius_point[0] - size_circle.centre[0]);
    if (!(std::fabs(r - size_circle.last_radius) > 0.1))
        return;
    // The erase restores the area held in box, so it must run before box takes the new bounds.
    erase_size_circle();
    double* box = size_circle.box;
    box[0] = size_circle.centre[0] - r;
    box[1] = size_circle.centre[1] - r;
    box[2] = size_circle.centre[0] + r;
    box[3] = size_circle.centre[1] + r;
    if (surface) {
        const TPen saved = surface->pen;
        surface->pen.set_mode(TCanvas::kRubberBandMode);
        surface->pen.width = 1;
        surface->ellipse(int(box[0]), int(box[1]), int(box[2]), int(box[3]));
        surface->pen = saved;
    }
    size_circle.last_radius = r;
    size_circle.shown = 1;
}

void CanvasView::erase_size_circle()
{
    if (!size_circle.shown)
        return;
    const double* box = size_circle.box;
    blit_display_rect(int(box[0]) - 1, int(box[1]) - 1, int(box[2] - box[0]) + 2, int(box[3] - box[1]) + 2, nullptr);
    size_circle.shown = 0;
    size_circle.last_radius = 0;
    size_circle.time = 0;
}

void show_brush_size_circle(CanvasView* view, double size)
{
    if (!view)
        return;
    // This erase must come before the time is set, because erasing a shown circle sets its time to
    // 0. The erase inside draw_size_circle then finds nothing shown and leaves the new time alone,
    // so timed_update can end the circle.
    view->erase_size_circle();
    view->size_circle.time = timeGetTime();
    const int w = view->host ? view->host->client_width() : view->width;
    const int h = view->host ? view->host->client_height() : view->height;
    view->size_circle.centre[0] = w / 2;
    view->size_circle.centre[1] = h / 2;
    // size is a diameter in picture units: size 40 at zoom 2 gives a radius of 40 screen pixels.
    view->size_circle.radius_point[0] = w / 2 + size * view->zoom / 2;
    view->size_circle.radius_point[1] = h / 2;
    view->draw_size_circle();
}

void CanvasView::size_tool_press(int x, int y)
{
    screen_to_picture(x, y, size_circle.start);
    size_circle.centre[0] = x;
    size_circle.centre[1] = y;
}

void CanvasView::size_tool_drag(int x, int y)
{
    c_brush* brush = current_brush();
    if (!brush)
        return;
    double p[2];
    screen_to_picture(x, y, p);
    // The distance is measured in the picture: from (100, 100) to (103, 104) it is 5, so the size
    // asked for is 10. The circle uses the size read back from the brush, not the one asked for.
    brush->set_size(2 * std::hypot(p[0] - size_circle.start[0], p[1] - size_circle.start[1]), true);
    size_circle.radius_point[0] = size_circle.centre[0] - brush->size() * zoom / 2;
    size_circle.radius_point[1] = size_circle.centre[1];
    draw_size_circle();
}

// Layer label ----------------------------------------------------------------------------------

void CanvasView::draw_layer_label(Layer* layer, int x, int y)
{
    if (!layer || !pic || !surface || !host)
        return;
    // Kept even when there is no thumbnail to draw, since timed_update draws a held label again
    // from these three values.
    layer_label.layer = layer;
    layer_label.x = x;
    layer_label.y = y;
    const c_dib24* thumbnail = layer->thumbnail;
    if (!thumbnail)
        return;
    const int tw = thumbnail->width, th = thumbnail->height;
    const int saved_font = surface->font_size;
    surface->font_size = kLabelFontHeight;
    SIZE extent = surface->text_extent(layer->name);
    if (!layer->name.empty()) {
        extent.cx += 4;
        extent.cy += 4;
    }
    // The label moves to the other side of the cursor when it would not fit: with a client width
    // of 800, a thumbnail 100 wide and x = 700, lx is 590 instead of 720.
    const int lx = host->client_width() < tw + x + 20 ? x - tw - 10 : x + 20;
    const int ly = host->client_height() < th + extent.cy + y + 10 ? y - th - 10 : y + 10;
    layer_label.box[0] = lx;
    layer_label.box[1] = ly;
    layer_label.box[2] = extent.cx;
    layer_label.box[3] = extent.cy;
    const int32_t saved_brush = surface->brush_color;
    surface->brush_color = 0xFFFFFF;
    surface->fill_rect(make_rect(lx, ly, lx + extent.cx, ly + extent.cy));
    surface->text_out(lx + 2, ly + 2, layer->name);
    surface->font_size = saved_font;
    const int ty = ly + extent.cy;
    layer_label.thumb[0] = lx;
    layer_label.thumb[1] = ty;
    layer_label.thumb[2] = tw;
    layer_label.thumb[3] = th;
    if (HDC dc = surface->get_dc())
        blit_dib_at(dc, thumbnail, lx, ty);
    surface->brush_color = static_cast<int32_t>(kThumbnailFrame);
    surface->frame_rect(make_rect(lx, ty, lx + tw, ty + th));
    surface->brush_color = saved_brush;
    layer_label.shown = 1;
    rubber_band_shown = 1;
}

void CanvasView::erase_layer_label()
{
    if (!layer_label.shown)
        return;
    const int32_t* b = layer_label.box;
    const int32_t* t = layer_label.thumb;
    blit_display_rect(b[0], b[1], b[2], b[3], nullptr);
    blit_display_rect(t[0], t[1], t[2], t[3], nullptr);
    layer_label.shown = 0;
    rubber_band_shown = 0;
}

// Timed overlays ---------------------------------------------------------------------------------

void CanvasView::timed_update(int* budget_ms, bool* all_done)
{
    const uint32_t now = timeGetTime();
    // The unsigned difference stays right when the millisecond clock wraps: from 0xFFFFFFF0 to
    // 0x100 it is 272, which is past the limit.
    if (layer_label.shown && !layer_label.held && now - layer_label.time > kLabelFadeMs)
        erase_layer_label();
    // A time of 0 means no limit is running; the size tool's drag starts none, so its circle can
    // stay while the button is held.
    if (size_circle.time != 0 && now - size_circle.time > kCircleShowMs)
        erase_size_circle();
    // A held label is drawn after the base update, so that it ends up on top of whatever that
    // update has drawn.
    PicView::timed_update(budget_ms, all_done);
    if (layer_label.held)
        draw_layer_label(layer_label.layer, layer_label.x, layer_label.y);
    step_game_controller();
}

// Markers in the display buffer ------------------------------------------------------------------

void CanvasView::draw_overlays(c_dib24* display)
{
    if (!display || !pic)
        return;
    const int tool = get_current_tool();
    // A stroke that undo took out of the layer (and may have freed) is forgotten.
    forget_strokes_gone();
    if (edit_mode == 2 || tool == TOOL_SHAPE) {
        // The shown strokes come first; the highlighted stroke's points are marked only when there
        // are none and the shape tool is in mode 9 or 10.
        if (shown_strokes.size() > 0) {
            for (int i = 0; i < shown_strokes.size(); ++i)
                draw_path_nodes(display, *shown_strokes[i]);
        } else if (const auto* stroke = static_cast<const c_pen_points*>(trace_highlight);
                   stroke && stroke->points.size() > 0 && tool == TOOL_SHAPE &&
                   (tool_modes::shape == 9 || tool_modes::shape == 10)) {
            for (int i = 0; i < stroke->points.size(); ++i) {
                double s[2];
                picture_to_screen(stroke->points[i]->x, stroke->points[i]->y, s);
                draw_point_markers(*display, s);
            }
        }
    }
    // A selected stroke that belongs to another layer stays selected but gets no markers.
    if (selected_stroke && layer_owns_stroke(pic->current_layer(), selected_stroke))
        draw_stroke_nodes(display, selected_stroke);
}

void CanvasView::draw_stroke_nodes(c_dib24* display, c_pen_points* stroke)
{
    if (!display || !stroke)
        return;
    const int count = stroke->points.size();
    // Markers stand k points apart and leave out k points at both ends. With 320 points k is 20
    // and the markers fall on points 20 to 280; a stroke of 16 points or fewer gets none.
    const int k = std::max(8, count / 16);
    for (int i = k; i < count - k; i += k) {
        double s[2];
        picture_to_screen(stroke->points[i]->x, stroke->points[i]->y, s);
        draw_point_markers(*display, s);
    }
}

void CanvasView::draw_path_nodes(c_dib24* display, const c_pen_points& stroke)
{
    if (!stroke.path)
        return;
    const bool option = params::vector_auto_deselect;
    const overlay_colour anchor_colour = option ? overlay_colour{255, 0, 0} : overlay_colour{255, 80, 0};
    const overlay_colour handle_colour = option ? overlay_colour{0, 127, 255} : overlay_colour{127, 0, 255};
    const std::vector<vec::PathItem>& items = stroke.path->items;
    const size_t n = items.size();
    for (size_t i = 0; i < n; ++i) {
        // The node being dragged is left out: the stroke under it shows where it goes.
        if (hit_state == 3 && hit_item == &items[i])
            continue;
        double a[2], in[2], out[2];
        picture_to_screen(items[i].anchor.x, items[i].anchor.y, a);
        picture_to_screen(items[i].in.x, items[i].in.y, in);
        picture_to_screen(items[i].out.x, items[i].out.y, out);
        draw_marker(*display, a[0], a[1], 3, anchor_colour, 3);
        // While pressure is edited only the anchors show, without handles.
        if (pressure_edit)
            continue;
        // The first node has no segment before it and the last none after it, so those handle
        // lines are left out: three nodes give four lines. The handle squares below are drawn for
        // every node that gets this far.
        if (i > 0)
            draw_dotted_line(*display, a[0], a[1], in[0], in[1], handle_colour, 3);
        if (i + 1 < n)
            draw_dotted_line(*display, a[0], a[1], out[0], out[1], handle_colour, 3);
        draw_marker(*display, in[0], in[1], 1, handle_colour);
        draw_marker(*display, out[0], out[1], 1, handle_colour);
    }
}

}  // namespace paint
