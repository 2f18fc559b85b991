/*
 * Sets up the controller with its tool objects and turns the pending path into a result. The path
 * lives in pic->paths->work_subpath while it is being built; Enter, a tool's finish() or another
 * command leads to c_curve_command::commit(). That makes it a ruler, or picks a brush stroke, a
 * fill, a selection or a vector object by the tool remembered for the path, and then starts a new
 * work path. The controller and its curve_command each hold a picture pointer, and the two must
 * stay in step.
 */
#include "paint/canvas/ctools.h"

#include "paint/brush/brush_mgr.h"
#include "paint/brush/tool_textures.h"
#include "paint/brush_engine/brush_engine.h"
#include "paint/canvas/airbrush_timer.h"
#include "paint/canvas/canvas_view.h"
#include "paint/canvas/vec_path_record.h"
#include "paint/fill/fill_stroke.h"
#include "paint/fill/path_fill.h"
#include "paint/layer/image_object.h"
#include "paint/layer/layer.h"
#include "paint/layer/path.h"
#include "paint/layer/pen_points.h"
#include "paint/picture/pic.h"
#include "paint/picture/pic_paths.h"
#include "paint/seams/main_window_services.h"
#include "paint/seams/stroke_options.h"
#include "paint/settings/config_params.h"
#include "paint/tools/tool_data.h"
#include "paint/tools/tool_types.h"

namespace paint {

namespace {

constexpr int kEnterKey = 13;
// One less than full pressure: the recorded points of a path.
constexpr double kRecordedPressure = 4095;
// The fourth value of points made from a path.
constexpr double kPathPointValue = 0.1;

}  // namespace

// The view must not be null, since the picture and surface are read from it here. curve_command
// gets plain pointers back to this object and the view, so it must not outlive them.
c_ctools::c_ctools(CanvasView* view_) : pic(view_->pic), view(view_), surface(view_->surface)
{
    curve_command.view = view;
    curve_command.pic = pic;
    curve_command.owner = this;
    curve_tool = std::make_unique<c_curve_tool>();
    vec_curve_tool = std::make_unique<c_vec_curve_tool>();
    vec_freehand_tool = std::make_unique<c_vec_freehand_tool>();
    circle_tool = std::make_unique<c_circle_tool>();
    rect_tool = std::make_unique<c_rect_tool>();
    rect2_tool = std::make_unique<c_rect2_tool>();
    poly_tool = std::make_unique<c_poly_tool>();
    vec_brush_move = std::make_unique<c_vec_brush_move>();
    vec_trace_tool = std::make_unique<c_vec_trace_tool>();
    freehand_tool = std::make_unique<c_freehand_tool>();
    conv_vec = std::make_unique<c_conv_vec>();
    koma_guides = std::make_unique<c_koma_guide_data>(this);
}

c_ctools::~c_ctools()
{
    // This frees the snapshots only; trace.sub_path, trace_subpath and grabbed_copy survive it and
    // are deleted separately below.
    clear_trace_state();
    for (int i = 0; i < trace_snap_points.size(); ++i)
        delete trace_snap_points[i];
    trace_snap_points.resize(0);
    delete trace.sub_path;
    delete trace_subpath;
    delete grabbed_copy;
    // A pending path's command listener is this controller's: the picture forgets it.
    if (pic && pic->command_recorder == &curve_command)
        pic->command_recorder = nullptr;
}

void c_ctools::set_picture(Pic* picture)
{
    // Both pointers change together, or a later commit() would work on the former picture's paths.
    pic = picture;
    curve_command.pic = picture;
    drop_grab();
}

void c_ctools::commit_path_on_enter(int key)
{
    if (key == kEnterKey)
        curve_command.commit();
}

void c_ctools::clear_trace_state()
{
    // followed and stroke are only forgotten, while the snapshots below are owned and freed along
    // with their sub paths. An index of -1 means none.
    trace.followed = nullptr;
    trace.point = -1;
    trace.stroke = nullptr;
    trace.run_start = trace.run_end = -1;
    for (int i = 0; i < trace_snapshots.size(); ++i) {
        delete trace_snapshots[i]->sub_path;
        delete trace_snapshots[i];
    }
    trace_snapshots.resize(0);
}

// The path commit -------------------------------------------------------------------------------

void c_curve_command::on_command(int32_t id)
{
    // These three commands leave the path pending; any other one commits it first.
    if (id == 36003 || id == 36004 || id == 36007)
        return;
    commit();
}

void c_curve_command::remember_path_tool(const SubPath* sub_path, int32_t tool, int32_t shape_mode,
                                         int32_t vector_shape_mode)
{
    // commit() only compares this pointer with the work path and never reads through it. Null and
    // zeros forget the tool.
    path = sub_path;
    path_tool = tool;
    path_shape_mode = shape_mode;
    path_vector_shape_mode = vector_shape_mode;
}

void c_curve_command::commit()
{
    if (!pic)
        return;
    SubPath* work = pic->paths->work_subpath;
    // Fewer than two points make no segment, so the path is thrown away and the ruler mode is
    // dropped with it.
    if (!work || work->size() < 2) {
        pic->new_work_path();
        pic->set_running_command(0, nullptr);
        remember_path_tool(nullptr, 0, 0, 0);
        ruler_mode = 0;
        // Every commit ends the trace, so that a later shape cannot step back into this one.
        if (owner)
            owner->clear_trace_state();
        return;
    }
    if (ruler_mode) {
        // A curve ruler: the path becomes the picture's ruler and is not drawn.
        ruler_mode = 0;
        // The ruler must be taken before new_work_path() replaces the work path.
        pic->add_ruler_subpath(work);
        pic->new_work_path();
        pic->set_running_command(0, nullptr);
        remember_path_tool(nullptr, 0, 0, 0);
        return;
    }
    // The path is made by the tool that started it, not by whichever tool's press commits it.
    const bool remembered = path_tool != 0 && path == work;
    // The memory counts only if it was made for this very sub path; otherwise the current tool and
    // its modes decide.
    const int tool = remembered ? path_tool : get_current_tool();
    const int shape = remembered ? path_shape_mode : tool_modes::shape;
    const int vector_shape = remembered ? path_vector_shape_mode : tool_modes::vec_shape;
    // A tool or mode that matches no branch draws nothing, yet end_commit() still removes the
    // path.
    if (is_brush_tool(tool))
        stroke_path(tool);
    else if (tool == TOOL_SHAPE)
        fill_or_select_path(shape);
    else if (tool == TOOL_VEC_SHAPE && vector_shape == 6)
        add_vector_object();
    end_commit();
}

namespace {

// The tool's own brush is current for the scope: a path is stroked with the brush of the tool
// that built it, though the commit may come from another tool's press.
class tool_brush_scope {
public:
    explicit tool_brush_scope(int tool) : mgr_(get_brush_mgr())
    {
        // Without a manager previous_ stays null and the destructor has nothing to restore.
        if (!mgr_)
            return;
        previous_ = mgr_->current_brush();
        mgr_->set_current_brush(mgr_->tool_brush(tool), false);
    }
    ~tool_brush_scope()
    {
        if (mgr_ && previous_)
            mgr_->set_current_brush(previous_, false);
    }
    // A copy would restore the previous brush a second time, perhaps in the middle of another
    // scope.
    tool_brush_scope(const tool_brush_scope&) = delete;
    tool_brush_scope& operator=(const tool_brush_scope&) = delete;

private:
    c_brush_mgr* mgr_;
    c_brush* previous_ = nullptr;
};

}  // namespace

void c_curve_command::stroke_path(int tool)
{
    BrushEngine* engine = brush_engine();
    if (!engine)
        return;
    // Set before begin_stroke() and held to the end of the function, so the previous brush returns
    // only after end_stroke().
    const tool_brush_scope brush(tool);
    SubPath* work = pic->paths->work_subpath;
    engine->begin_stroke(pic, view, tool);
    // Percent to a scale where 4096 is full: a setting of 50 gives 2048.
    const double s = static_cast<double>(params::shape_pressure * 4096 / 100);
    const int n = work->size();
    c_pen_points* record = engine->recording.get();
    if (record) {
        delete record->path;
        record->path = new vec::Path();
        for (int i = 0; i < n; ++i) {
            const c_path_item& item = *work->item(i);
            // Runs before the drawing loop changes the end pressures, so these points carry the
            // pressures the items had on entry.
            record->add_point(item.anchor.x, item.anchor.y, kRecordedPressure * item.pressure, kPathPointValue);
            vec::PathItem v;
            v.in = {item.in.x, item.in.y};
            v.out = {item.out.x, item.out.y};
            v.anchor = {item.anchor.x, item.anchor.y};
            v.draw = 1;
            const double plain[4] = {s, s, s, s};
            // The stroke swells over its first segment and fades over its last. With s at 4096 the
            // first item gets about 41, 1024, 2048 and 3072, the one before the last 4096, 3072,
            // 2048 and 1024, and the last starts at about 41.
            const double first[4] = {s * 0.01, s * 0.25, s * 0.5, s * 0.75};
            const double before_last[4] = {s, s * 0.75, s * 0.5, s * 0.25};
            // With two items the first is also the one before the last; the rising ramp wins
            // because it is tested first.
            const double* pressures = i == 0 ? first : i == n - 2 ? before_last : plain;
            std::copy(pressures, pressures + 4, v.pressure);
            if (i == n - 1 && i != 0)
                v.pressure[0] = s * 0.01;
            record->path->items.push_back(v);
        }
    }
    for (int i = 0; i + 1 < n; ++i) {
        c_path_item& a = *work->item(i);
        c_path_item& b = *work->item(i + 1);
        // The taper is written into the work path itself. Inner items keep their pressure, and as
        // each is the end of one segment and the start of the next, the pressure runs on without a
        // jump. A path of two items is drawn at one percent at both ends.
        if (i == 0)
            a.pressure = 0.01;
        if (i == n - 2)
            b.pressure = 0.01;
        engine->draw_bezier_segment(a.anchor, a.out, b.in, b.anchor, s * a.pressure, s * b.pressure);
    }
    if (record)
        record->rebuild_from_path();
    engine->refresh_picture();
    engine->end_stroke();
    // Uses the pointer fetched after begin_stroke(), so the recording has to outlive end_stroke().
    if (record)
        vec_prs_panel_set_points(view, record);
}

void c_curve_command::fill_or_select_path(int shape_mode)
{
    const bool fills = shape_mode == 6 || shape_mode == 8 || shape_mode == 10;
    const bool selects = shape_mode == 5 || shape_mode == 7 || shape_mode == 9;
    // A mode in neither group leaves the picture as it is.
    if (!fills && !selects)
        return;
    c_fill_path_data fill(view);
    fill.add_sub_path(*pic->paths->work_subpath);
    const c_bitmap<unsigned char>* texture = shape_tool_texture();
    if (fills)
        fill.fill_layer(params::draw_opacity, params::draw_antialias, texture, fill_kernel::plain,
                        fill_engine().colours_from_texture());
    else
        fill.select_area(params::draw_opacity, params::draw_antialias, texture, false);
}

void c_curve_command::add_vector_object()
{
    Layer* layer = pic->current_layer();
    if (!layer)
        return;
    SubPath* work = pic->paths->work_subpath;
    c_fill_path_data fill(view);
    fill.add_sub_path(*work);
    auto object = std::make_unique<c_vec_object>(pic);
    const Rgb colour = selected_color();
    const uint8_t rgb[3] = {colour.r, colour.g, colour.b};
    fill.render_to_tiles(*object->tiles, rgb, 256, true);
    // The object keeps a clone because end_commit() replaces the work path; the outline thus stays
    // with the rendered tiles.
    object->record = new c_vec_path_record(work->clone());
    layer->add_vec_object(object.release());
}

void c_curve_command::end_commit()
{
    // Needs the finished path, so it comes before new_work_path(). The remembered tool is cleared
    // last, leaving the next path to start without one.
    pic->show_subpath(pic->paths->work_subpath, -2, true);
    pic->new_work_path();
    if (view) {
        view->clear_canvas_path();
        view->mark_all_cells_for_blit();
    }
    pic->set_running_command(0, nullptr);
    if (owner)
        owner->clear_trace_state();
    remember_path_tool(nullptr, 0, 0, 0);
}

}  // namespace paint
