// The scripts' drawing with the current brush: lines, ellipse and rectangle outlines, and the
// fills and selections of those shapes. Shapes are upright on the screen: their corners go to
// the view's screen space, the path is built there and every point comes back to the picture.
#include <angelscript.h>

#include <algorithm>
#include <array>
#include <vector>

#include "app/scripts/script_api.h"
#include "app/scripts/script_api_types.h"
#include "paint/brush/tool_textures.h"
#include "paint/brush_engine/brush_engine.h"
#include "paint/canvas/canvas_view.h"
#include "paint/fill/fill_stroke.h"
#include "paint/fill/path_fill.h"
#include "paint/layer/path.h"
#include "paint/picture/pic.h"
#include "paint/picture/pic_set_cmd.h"
#include "paint/seams/app_picture_services.h"
#include "paint/seams/app_registry.h"
#include "paint/settings/config_params.h"

namespace paint::nas {

using namespace AngelScript;

namespace {

// The command the scripts' strokes run under on their picture.
constexpr int32_t kScriptDrawCommand = 37104;
constexpr double kFullPressure = 4096;
// Half the circle's handle factor: the handles' offset as a part of the box's side.
constexpr double kEllipseHandle = 0.2761423749153968;

// The stroke begin_draw_line_ opened: its picture and canvas, null when none is open.
struct open_stroke {
    Pic* pic = nullptr;
    CanvasView* view = nullptr;
} script_stroke;

// A view that can be drawn on: registered and showing a picture.
CanvasView* drawable(CanvasView* view) { return view && view->pic ? view : nullptr; }

// A picture that is not current holds no working sheet: it gets one for the script's drawing,
// as when it becomes current, ...
void lend_sheet(Pic* pic)
{
    if (pic != get_current_pic())
        pic->restore_work_buffers();
}

// ... and gives it back once the drawing is done, unless it has become current meanwhile or a
// stroke a failure left open still paints into it.
void give_back_sheet(Pic* pic)
{
    if (pic != get_current_pic() && !pic_is_painting(pic))
        pic->release_work_buffers();
}

// The sheet of the view's picture for one drawing call.
class sheet_for_drawing {
public:
    explicit sheet_for_drawing(CanvasView* view) : pic_(view->pic) { lend_sheet(pic_); }
    ~sheet_for_drawing() { give_back_sheet(pic_); }
    sheet_for_drawing(const sheet_for_drawing&) = delete;
    sheet_for_drawing& operator=(const sheet_for_drawing&) = delete;

private:
    Pic* pic_;
};

void end_stroke_if_open()
{
    if (!script_stroke.view)
        return;
    const bool view_lives = canvas_handle_of(script_stroke.view) >= 0;
    Pic* pic = script_stroke.pic;
    script_stroke = {};
    BrushEngine* engine = brush_engine();
    if (!engine || !view_lives)
        return;
    engine->end_stroke();
    give_back_sheet(pic);
}

// One cubic from p0 to p1 with the handles, pressures on the 0..4096 scale.
void segment(BrushEngine* engine, pos2d p0, pos2d c1, pos2d c2, pos2d p1, double start, double mid, double end)
{
    engine->draw_bezier_halves(p0, c1, c2, p1, start, mid, end);
}

// Runs the drawing as one stroke of tool 2 on the view's picture under the scripts' command.
template <class Draw>
void stroke_on(CanvasView* view, Draw draw)
{
    BrushEngine* engine = brush_engine();
    if (!engine || !drawable(view))
        return;
    end_stroke_if_open();
    const sheet_for_drawing sheet(view);
    c_pic_set_cmd guard(kScriptDrawCommand, view->pic);
    engine->begin_stroke(view->pic, view, 2);
    draw(engine);
    engine->end_stroke();
}

void line_with_pressure(CanvasView* view, pos2d a, double p1, pos2d b, double p2)
{
    stroke_on(view, [&](BrushEngine* engine) {
        segment(engine, a, a, b, b, kFullPressure * p1, kFullPressure * (p1 + p2) / 2, kFullPressure * p2);
    });
}

pos2d to_screen(CanvasView* view, double x, double y)
{
    double p[2];
    view->picture_to_screen(x, y, p);
    return {p[0], p[1]};
}

pos2d to_picture(CanvasView* view, pos2d screen)
{
    double p[2];
    view->screen_to_picture(screen.x, screen.y, p);
    return {p[0], p[1]};
}

// A closed path of nodes, each (in handle, anchor, out handle), in picture coordinates.
struct shape {
    std::vector<std::array<pos2d, 3>> nodes;
};

// The ellipse inscribed in the screen box of the two corners: nodes top, left, bottom, right.
shape ellipse_shape(CanvasView* view, double x1, double y1, double x2, double y2)
{
    const pos2d a = to_screen(view, x1, y1), b = to_screen(view, x2, y2);
    const double left = std::min(a.x, b.x), right = std::max(a.x, b.x);
    const double top = std::min(a.y, b.y), bottom = std::max(a.y, b.y);
    const double cx = (left + right) / 2, cy = (top + bottom) / 2;
    const double ox = (right - left) * kEllipseHandle, oy = (bottom - top) * kEllipseHandle;
    const std::array<std::array<pos2d, 3>, 4> screen = {{
        {{{cx + ox, top}, {cx, top}, {cx - ox, top}}},
        {{{left, cy - oy}, {left, cy}, {left, cy + oy}}},
        {{{cx - ox, bottom}, {cx, bottom}, {cx + ox, bottom}}},
        {{{right, cy + oy}, {right, cy}, {right, cy - oy}}},
    }};
    shape out;
    for (const auto& node : screen)
        out.nodes.push_back({to_picture(view, node[0]), to_picture(view, node[1]), to_picture(view, node[2])});
    return out;
}

// The rectangle of the two corners on the screen: (x2, y2), (x2, y1), (x1, y1), (x1, y2).
shape rect_shape(CanvasView* view, double x1, double y1, double x2, double y2)
{
    const pos2d a = to_screen(view, x1, y1), b = to_screen(view, x2, y2);
    shape out;
    for (const pos2d corner : {b, pos2d{b.x, a.y}, a, pos2d{a.x, b.y}}) {
        const pos2d p = to_picture(view, corner);
        out.nodes.push_back({p, p, p});
    }
    return out;
}

// The view to draw a shape on, or null when there is none or the box has no area.
CanvasView* shape_view(kv_canvas canvas, double x1, double y1, double x2, double y2)
{
    if (x1 == x2 || y1 == y2)
        return nullptr;
    return drawable(script_canvas(canvas));
}

void outline(CanvasView* view, const shape& path, double pressure)
{
    stroke_on(view, [&](BrushEngine* engine) {
        const size_t n = path.nodes.size();
        for (size_t i = 0; i < n; ++i) {
            const auto& from = path.nodes[i];
            const auto& to = path.nodes[(i + 1) % n];
            segment(engine, from[1], from[2], to[0], to[1], pressure, pressure, pressure);
        }
    });
}

void add_nodes(SubPath& sub, const shape& path)
{
    for (const auto& node : path.nodes)
        sub.add_item(node[0], node[1], node[2], 1.0, 2.0);
}

void fill_shape(CanvasView* view, const shape& path)
{
    const sheet_for_drawing sheet(view);
    c_fill_path_data fill(view);
    SubPath sub;
    add_nodes(sub, path);
    fill.add_sub_path(sub);
    fill.fill_layer(params::draw_opacity, true, shape_tool_texture(), fill_kernel::plain,
                    fill_engine().colours_from_texture());
}

void select_shape(CanvasView* view, const shape& path)
{
    const sheet_for_drawing sheet(view);
    c_fill_path_data fill(view);
    SubPath sub;
    add_nodes(sub, path);
    fill.add_sub_path(sub);
    fill.select_area(params::draw_opacity, true, shape_tool_texture(), false);
}

// The functions ----------------------------------------------------------------------------

void draw_line(kv_canvas canvas, kv_point a, kv_point b)
{
    line_with_pressure(script_canvas(canvas), {a.x, a.y}, 1, {b.x, b.y}, 1);
}

void draw_line_xy(kv_canvas, double x1, double y1, double x2, double y2)
{
    line_with_pressure(get_current_canvas_view(), {x1, y1}, 1, {x2, y2}, 1);
}

void draw_line_prs(kv_canvas canvas, kv_point a, double p1, kv_point b, double p2)
{
    line_with_pressure(script_canvas(canvas), {a.x, a.y}, p1, {b.x, b.y}, p2);
}

// A second begin ends the stroke that is open first.
void begin_draw_line_(kv_canvas canvas)
{
    CanvasView* view = drawable(script_canvas(canvas));
    BrushEngine* engine = brush_engine();
    end_stroke_if_open();
    if (!view || !engine)
        return;
    lend_sheet(view->pic);
    try {
        engine->begin_stroke(view->pic, view, 2);
    } catch (...) {
        give_back_sheet(view->pic);
        throw;
    }
    script_stroke = {view->pic, view};
}

// Only inside the stroke begun on this canvas.
void draw_line_prs_(kv_canvas canvas, kv_point a, double p1, kv_point b, double p2)
{
    CanvasView* view = script_canvas(canvas);
    BrushEngine* engine = brush_engine();
    if (!view || view != script_stroke.view || !engine)
        return;
    c_pic_set_cmd guard(kScriptDrawCommand, view->pic);
    segment(engine, {a.x, a.y}, {a.x, a.y}, {b.x, b.y}, {b.x, b.y}, kFullPressure * p1,
            kFullPressure * (p1 + p2) / 2, kFullPressure * p2);
}

void end_draw_line_(kv_canvas canvas)
{
    CanvasView* view = script_canvas(canvas);
    if (view && view == script_stroke.view)
        end_stroke_if_open();
}

void draw_ellipse(kv_canvas canvas, double x1, double y1, double x2, double y2)
{
    if (CanvasView* view = shape_view(canvas, x1, y1, x2, y2))
        outline(view, ellipse_shape(view, x1, y1, x2, y2), kFullPressure);
}

void fill_ellipse(kv_canvas canvas, double x1, double y1, double x2, double y2)
{
    if (CanvasView* view = shape_view(canvas, x1, y1, x2, y2))
        fill_shape(view, ellipse_shape(view, x1, y1, x2, y2));
}

void select_ellipse(kv_canvas canvas, double x1, double y1, double x2, double y2)
{
    if (CanvasView* view = shape_view(canvas, x1, y1, x2, y2))
        select_shape(view, ellipse_shape(view, x1, y1, x2, y2));
}

void draw_rect(kv_canvas canvas, double x1, double y1, double x2, double y2)
{
    if (CanvasView* view = shape_view(canvas, x1, y1, x2, y2))
        outline(view, rect_shape(view, x1, y1, x2, y2), double(params::shape_pressure * 4096 / 100));
}

void fill_rect(kv_canvas canvas, double x1, double y1, double x2, double y2)
{
    if (CanvasView* view = shape_view(canvas, x1, y1, x2, y2))
        fill_shape(view, rect_shape(view, x1, y1, x2, y2));
}

void select_rect(kv_canvas canvas, double x1, double y1, double x2, double y2)
{
    if (CanvasView* view = shape_view(canvas, x1, y1, x2, y2))
        select_shape(view, rect_shape(view, x1, y1, x2, y2));
}

void check_drawing(int result)
{
    if (result < 0)
        throw "error";
}

}  // namespace

void register_drawing(asIScriptEngine* engine)
{
    const auto fn = [engine](const char* decl, const asSFuncPtr& function) {
        check_drawing(engine->RegisterGlobalFunction(decl, function, asCALL_CDECL));
    };
    fn("void draw_line(kv_canvas,kv_point,kv_point)", asFUNCTION(draw_line));
    fn("void draw_line(kv_canvas,double,double,double,double)", asFUNCTION(draw_line_xy));
    fn("void draw_line_prs(kv_canvas,kv_point,double,kv_point,double)", asFUNCTION(draw_line_prs));
    fn("void begin_draw_line_(kv_canvas)", asFUNCTION(begin_draw_line_));
    fn("void draw_line_prs_(kv_canvas,kv_point,double,kv_point,double)", asFUNCTION(draw_line_prs_));
    fn("void end_draw_line_(kv_canvas)", asFUNCTION(end_draw_line_));
    fn("void draw_ellipse(kv_canvas,double,double,double,double)", asFUNCTION(draw_ellipse));
    fn("void fill_ellipse(kv_canvas,double,double,double,double)", asFUNCTION(fill_ellipse));
    fn("void select_ellipse(kv_canvas,double,double,double,double)", asFUNCTION(select_ellipse));
    fn("void draw_rect(kv_canvas,double,double,double,double)", asFUNCTION(draw_rect));
    fn("void fill_rect(kv_canvas,double,double,double,double)", asFUNCTION(fill_rect));
    fn("void select_rect(kv_canvas,double,double,double,double)", asFUNCTION(select_rect));
}

}  // namespace paint::nas

void end_open_script_stroke() { paint::nas::end_stroke_if_open(); }
