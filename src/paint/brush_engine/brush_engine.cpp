#include "paint/brush_engine/brush_engine.h"
#include "paint/brush_engine/brush_type_families.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "paint/brush/brush.h"
#include "paint/brush/brush_mgr.h"
#include "paint/brush/brush_params.h"
#include "paint/brush/brush_resources.h"
#include "paint/brush/brush_span.h"
#include "paint/brush/stroke_stamps.h"
#include "paint/brush_engine/brush_values.h"
#include "paint/brush_engine/ruler_snap.h"
#include "paint/brush_engine/stroke_kernel.h"
#include "paint/brush_engine/stroke_start.h"
#include "paint/layer/layer.h"
#include "paint/layer/pen_points.h"
#include "paint/picture/anime_logger.h"
#include "paint/picture/pic.h"
#include "paint/picture/paper.h"
#include "paint/picture/pic_paths.h"
#include "paint/picture/pic_tiles.h"
#include "paint/seams/engine_tip_source.h"
#include "paint/seams/paint_kinds.h"
#include "paint/base/recorder_window.h"
#include "paint/seams/stroke_options.h"
#include "paint/settings/config_params.h"
#include "paint/tiles/tiles.h"
#include "paint/undo/undo_paint_data.h"
#include "platform/win32_time.h"

namespace paint {

namespace {

// The picture's drawing log while it records; null otherwise, as it always is.
i_anime_logger* recording_log(const Pic* pic) { return pic && pic->log_recording_enabled() ? pic->drawing_log : nullptr; }

// A sample's time as the log keeps it, truncated toward zero.
int32_t log_time(double time)
{
    return std::isfinite(time) ? static_cast<int32_t>(std::clamp(time, double(INT32_MIN), double(INT32_MAX))) : 0;
}

BrushEngine* g_engine = nullptr;

int buffer_side() { return static_cast<int>(max_brush_size() * 1.5); }

c_brush* manager_brush() {
    c_brush_mgr* mgr = get_brush_mgr();
    return mgr ? mgr->current_brush() : nullptr;
}

BrushBitmap* tip_bitmap_of(const c_brush* brush) {
    return brush && brush->tip() ? brush->tip()->bitmap : nullptr;
}

// The brush's tip image, read from its file first when no one has needed it yet.
BrushBitmap* loaded_tip_of(const c_brush* brush) {
    if (brush && brush->tip()) brush->tip()->load();
    return tip_bitmap_of(brush);
}

bool is_vector_layer(const Layer* layer) { return layer && (layer->vector_flags[0] || layer->vector_flags[1]); }

// A pressure as the types read it: 0 .. 4096, and 0 for a value that is not a number.
double clamped_pressure(double pressure) { return std::isnan(pressure) ? 0.0 : std::min(std::max(pressure, 0.0), 4096.0); }

}  // namespace

BrushEngine::BrushEngine()
    : tip_factories(max_brush_size()), brush_data(buffer_side()), color_data(buffer_side()) {
    tip_factories.current_factory();
    brush_types.push_back(std::make_unique<c_bt_normal>());
    add_brush_type_families(brush_types);
    for (auto& type : brush_types) type->engine = this;
    // The manager gave its brushes their tips before there was an engine to take them: the
    // current brush's goes in now, so the first stroke paints with the tip the panels name.
    if (BrushBitmap* tip = loaded_tip_of(manager_brush())) set_tip_source(tip);
    set_engine_tip_receiver([this](BrushBitmap* tip) { set_tip_source(tip); });
}

BrushEngine::~BrushEngine() {
    stop_held_refresh_timer();
    set_engine_tip_receiver(nullptr);
    if (g_engine == this) set_brush_engine(nullptr);
}

void BrushEngine::set_tip_source(BrushBitmap* tip) {
    if (!tip) return;
    BrushBitmap_factory* factory = tip_factories.current_factory();
    if (factory->source == tip) return;
    factory->set_src_bitmap(tip);
    for (int n = tip->side / 4; n >= 2; n /= 2) factory->cached_tip(n);
}

c_brush* BrushEngine::stroke_brush() const { return brush ? brush : manager_brush(); }

brush_kernel BrushEngine::stroke_kernel() const { return paint::stroke_kernel(tool, stroke_brush(), shift_held); }

brush_kernel BrushEngine::plain_kernel() const { return paint::plain_kernel(tool, stroke_brush(), shift_held); }

void BrushEngine::set_stroke_color(Rgb rgb) {
    stroke_color[0] = static_cast<uint16_t>(rgb.b * 256);
    stroke_color[1] = static_cast<uint16_t>(rgb.g * 256);
    stroke_color[2] = static_cast<uint16_t>(rgb.r * 256);
}

void BrushEngine::stroke_color_source(brush_span& span, dab_color colour) {
    span.const_r = colour.r, span.const_g = colour.g, span.const_b = colour.b;
    span.colors = stroke_color;
    span.color_stride = 0;
    span.picked = nullptr;
}

void BrushEngine::begin_stroke(Pic* pic, void* view, int tool_) {
    finish_ended_stroke();
    ending = 0;
    released = 0;
    picture = pic;
    if (i_anime_logger* log = recording_log(pic))
        log->begin_paint(tool_);
    pic->begin_paint(view, tool_);
    begin_stroke_core(pic, view, tool_);
}

void BrushEngine::begin_stroke_core(Pic* pic, void*, int tool_) {
    drop_held_refresh();
    // A tail an unended stroke kept is that stroke's.
    keeping_tail = tail_waits = false;
    tail_moves.clear();
    picture = pic;
    refreshed_in_stroke = false;
    cpu_at_refresh = kv_thread_cpu_us();
    tool = tool_;
    brush = manager_brush();
    // A recording left by an earlier operation never reaches this stroke's layer.
    recording.reset();
    current_type = nullptr;
    for (auto& type : brush_types)
        if (brush && type->type_id == brush_int(*brush, 22)) current_type = type.get();
    if (brush && brush_int(*brush, 2) != 0) {
        alpha_mix.a1 = brush_int(*brush, 49);
        alpha_mix.a2 = brush_int(*brush, 50);
    }
    const Rgb sel = selected_color();
    const int64_t n14 = brush ? std::min(std::max(brush_int(*brush, 14), 0), 256) : 256;
    const int64_t pen[3] = {sel.b * 256, sel.g * 256, sel.r * 256};
    for (int k = 0; k < 3; ++k) stroke_color[k] = static_cast<uint16_t>((n14 * pen[k] + (256 - n14) * stroke_color[k]) / 256);
    stroke_color[3] = 65025;
    color_data.stamp = static_cast<int16_t>(stroke_count);
    if (brush && brush->mix_mode() == 2) {
        const uint16_t colour[3] = {uint16_t(sel.r * 256), uint16_t(sel.g * 256), uint16_t(sel.b * 256)};
        color_data.fill_colour(*brush, colour);
    }
    stamping_on = params::stroke_eraser ? 1 : 0;
    erase_target_stamp = -2;
    stroke_stamp = stroke_stamp + 1 >= 255 ? 1 : stroke_stamp + 1;
    pressure_tables.update_pressure_tables(brush);
    first_chord = 1;
    if (!current_type) return;
    if (tool_ == PAINT_BRUSH && is_vector_layer(pic->current_layer())) start_recording();
    current_type->begin_stroke();
    if (recording) recording->start = stroke_start_of(*this, *current_type);
}

void BrushEngine::start_recording() {
    recording = std::make_unique<c_pen_points>();
    auto copy = std::make_unique<c_brush>();
    copy->copy_params_from(*stroke_brush());
    recording->brush = copy.release();
    std::copy_n(stroke_color, 3, recording->color);
}

void BrushEngine::pen_down(double x, double y, double pressure, double time) {
    if (i_anime_logger* log = recording_log(picture)) log->stroke_begin(x, y, pressure, log_time(time));
    feed(sample_kind::down, x, y, pressure, time);
}
void BrushEngine::pen_move(double x, double y, double pressure, double time) {
    if (i_anime_logger* log = recording_log(picture)) log->stroke_point(x, y, pressure, log_time(time));
    if (keeping_tail) {
        tail_moves.push_back({x, y, pressure, time, {pen_orientation[0], pen_orientation[1], pen_orientation[2]}});
        return;
    }
    feed(sample_kind::move, x, y, pressure, time);
}
void BrushEngine::pen_up(double x, double y, double pressure, double time) {
    if (i_anime_logger* log = recording_log(picture)) log->stroke_end(x, y, pressure, log_time(time));
    feed(sample_kind::up, x, y, pressure, time);
}

void BrushEngine::feed(sample_kind kind, double x, double y, double pressure, double time) {
    draw_waiting_tail();
    const c_brush* b = stroke_brush();
    if (kind == sample_kind::down && b && b->mix_mode() == 5 && picture && std::isfinite(x) && std::isfinite(y)) {
        const Rgb sel = selected_color();
        const uint16_t colour[3] = {uint16_t(sel.r * 256), uint16_t(sel.g * 256), uint16_t(sel.b * 256)};
        color_data.pick_up_canvas(*picture, x, y, *b, colour);
    }
    // A sample without a place is dropped; one without a pressure presses not at all.
    if (!current_type || !std::isfinite(x) || !std::isfinite(y)) return;
    pressure = clamped_pressure(pressure);
    if (!std::isfinite(time)) time = 0.0;
    if (snapping) snap_to_ruler(x, y);
    if (recording && (kind != sample_kind::move || !current_type->checkpoint_held)) recording->add_point(x, y, pressure, time);
    if (kind == sample_kind::down) current_type->pen_down(x, y, pressure, time);
    else if (kind == sample_kind::move) current_type->pen_move(x, y, pressure, time);
    else current_type->pen_up(x, y, pressure, time);
}

void BrushEngine::snap_to_ruler(double& x, double& y) const {
    if (!picture || !picture->ruler_shown) return;
    if (ruler_kind >= 1 && ruler_kind <= 3)
        snap_to_straight_ruler({ruler_p0[0], ruler_p0[1]}, {ruler_p1[0], ruler_p1[1]}, x, y);
    else if (ruler_kind >= 4 && ruler_kind <= 6)
        snap_to_curve_ruler(picture->paths->ruler_subpath, x, y);
}

void BrushEngine::draw_bezier_segment(pos2d p0, pos2d c1, pos2d c2, pos2d p1, double pressure_a, double pressure_b) {
    draw_waiting_tail();
    if (!current_type) return;
    current_type->draw_bezier(p0, c1, c2, p1, clamped_pressure(pressure_a), clamped_pressure(pressure_b), 0, 0);
}

void BrushEngine::draw_bezier_halves(pos2d p0, pos2d c1, pos2d c2, pos2d p1, double pressure_start,
                                     double pressure_mid, double pressure_end) {
    draw_waiting_tail();
    if (!current_type) return;
    const auto mid = [](pos2d a, pos2d b) { return pos2d{(a.x + b.x) / 2, (a.y + b.y) / 2}; };
    const pos2d a = mid(p0, c1), b = mid(c1, c2), c = mid(c2, p1), ab = mid(a, b), bc = mid(b, c), m = mid(ab, bc);
    current_type->draw_bezier(p0, a, ab, m, clamped_pressure(pressure_start), clamped_pressure(pressure_mid), 0, 1.0);
    current_type->draw_bezier(m, bc, c, p1, clamped_pressure(pressure_mid), clamped_pressure(pressure_end), 0, 1.0);
}

void BrushEngine::end_stroke() {
    if (end_waits) {
        finish_ended_stroke();
        return;
    }
    close_stroke();
    if (picture) end_paint_now();
}

void BrushEngine::close_stroke() {
    draw_waiting_tail();
    if (i_anime_logger* log = recording_log(picture)) log->end_paint();
    // A recorder program, when one runs, hears of every stroke.
    notify_recorder_window();
    if (current_type) {
        if (recording) finish_recording();
        current_type->end_stroke();
    }
    stroke_count = static_cast<uint16_t>(stroke_count + 1);
}

void BrushEngine::end_paint_now() {
    end_waits = false;
    drop_held_refresh();
    picture->recomposite_all();
    Pic* pic = std::exchange(picture, nullptr);
    pic->end_paint();
}

void BrushEngine::finish_ended_stroke() {
    if (!end_waits) return;
    // A whole refresh leaves nothing owed, and the stroke ends in it.
    if (picture) refresh_picture_now(0);
    // A picture whose paint was abandoned meanwhile left nothing to finish.
    end_waits = false;
}

void BrushEngine::finish_recording() {
    Layer* layer = picture->current_layer();
    if (!layer) {
        recording.reset();
        return;
    }
    // The object takes the layer's drawn tiles: the stroke's cells go into them first.
    picture->flush_sheet();
    recording->rendered = layer->new_vec_object_from_tiles();
    if (!recording->brush) recording->brush = stroke_brush()->clone().release();
    if (picture->paint_record) picture->paint_record->stroke = recording.get();
    layer->strokes.push_back(recording.release());
}

void BrushEngine::flush_stroke_tiles() {
    drop_waiting_tail();
    if (current_type) current_type->flush_tiles();
}

void BrushEngine::save_stroke_checkpoint() {
    draw_waiting_tail();
    if (current_type) current_type->save_checkpoint();
}

void BrushEngine::restore_stroke_checkpoint() {
    if (tail_waits) {
        drop_waiting_tail();
        return;
    }
    if (current_type) current_type->restore_checkpoint();
}

void BrushEngine::begin_provisional_tail() {
    draw_waiting_tail();
    tail_moves.clear();  // moves an interrupted feed kept
    keeping_tail = current_type && current_type->checkpoint_held && current_type->dabs_leave_no_trace();
}

void BrushEngine::end_provisional_tail() {
    const bool kept = keeping_tail;
    keeping_tail = false;
    if (kept && !tail_moves.empty()) {
        tail_waits = true;
        return;
    }
    restore_stroke_checkpoint();
}

void BrushEngine::draw_waiting_tail() { draw_waiting_tail(cpu_share(0)); }

// Draws the kept tail as its feed would have, then puts the checkpoint back. A refresh may run
// it from a timer, outside the pointer's handlers: a tail that cannot be drawn (memory for the
// sheet's tiles) is put back whole, and the stroke shows without it until the next feed. Within
// a share, the moves and the sheet's pages they need go until it is spent (at least one page or
// move): the rest wait, the checkpoint held, for the next refresh or whatever needs the sheet,
// which draw on from where this one stopped.
void BrushEngine::draw_waiting_tail(const cpu_share& share) {
    if (!tail_waits) return;
    tail_waits = false;
    if (!current_type) {
        tail_moves.clear();
        return;
    }
    // Each move first brings in the sheet's memory it will paint, a large page at a time: the
    // first touch of such a page can take milliseconds, and a move into new rows of a wide sheet
    // touches several. Every page goes while the share has room for one at what pages cost, every
    // move while the share is not spent, the first piece at any rate.
    share_pace pace(share);
    // The moves are fed straight to the type, which keeps none: the list keeps its storage for
    // the next feed's tail.
    try {
        size_t done = 0;
        while (done < tail_moves.size() && sheet_rows_in(tail_moves[done], pace) && pace.room_for(0)) {
            const tail_move& move = tail_moves[done++];
            std::copy_n(move.orientation, 3, pen_orientation);
            feed(sample_kind::move, move.x, move.y, move.pressure, move.time);
        }
        tail_moves.erase(tail_moves.begin(), tail_moves.begin() + static_cast<std::ptrdiff_t>(done));
        if (!tail_moves.empty()) {
            tail_waits = true;
            return;
        }
        current_type->restore_checkpoint();
    } catch (...) {
        tail_moves.clear();
        current_type->put_back_checkpoint();
        current_type->flush_tiles();
    }
}

// The rows between the pen's place and the move's, where the smoothing's window and the move put
// dabs, a brush's size on either side, widened to whole rows of tiles with the border rows beside
// them: a dab loads its tiles' blocks into the sheet whole. A dab that lands farther (a ruler's
// snap, symmetry, a spray) only takes its pages at its first touch.
bool BrushEngine::sheet_rows_in(const tail_move& move, share_pace& pace) {
    be_bitmap* const sheet = picture && picture->sheet() ? picture->sheet()->bitmap : nullptr;
    const c_brush* const b = stroke_brush();
    if (!sheet || !sheet->gives_memory_back() || !current_type || !b || !std::isfinite(move.y)) return true;
    const c_brush_type& type = *current_type;
    const double top = std::min({move.y, type.pen_y, type.p1.y, type.p2.y});
    const double bottom = std::max({move.y, type.pen_y, type.p1.y, type.p2.y});
    const double margin = b->size() + 2;
    const auto tile_row = [&](double y) {
        return int32_t(std::floor(std::clamp(y, -1.0, double(sheet->height)) / kTileSide));
    };
    const int32_t first = tile_row(top - margin) * kTileSide - 1, end = (tile_row(bottom + margin) + 1) * kTileSide + 1;
    for (int64_t page = sheet->page_to_bring_in(first, end); page >= 0; page = sheet->page_to_bring_in(first, end)) {
        if (!pace.room_for(page_in_cost.us())) return false;
        sheet->bring_page_in(page);
        pace.done(page_in_cost);
    }
    return true;
}

// The checkpoint's state is the type's own again, and only the hold goes: nothing was drawn
// since the checkpoint, or what a refresh drew of the tail goes with the checkpoint's blocks
// that the flush of the stroke's tiles that follows puts back.
void BrushEngine::drop_waiting_tail() {
    if (!tail_waits) return;
    tail_waits = false;
    tail_moves.clear();
    if (current_type) current_type->put_back_checkpoint();
}

void BrushEngine::refresh_picture() {
    if (!picture) return;
    // The provisional tail is drawn within the refresh's share too.
    const cpu_share share(std::exchange(recomposite_share_us, 0u));
    if (!std::exchange(refresh_leaves_tail, false)) draw_waiting_tail(share);
    drop_held_refresh();
    picture->recomposite_changed(share);
    // The recomposite wrote the stroke's tiles into the layer; dabs that follow in the same tiles
    // must mark them again, or they would stay in the sheet.
    if (current_type) current_type->forget_prepared_tiles();
}

void BrushEngine::use_record_brush(const c_pen_points& record) {
    if (record.brush) brush = record.brush;
    pressure_tables.update_pressure_tables(stroke_brush());
    std::copy_n(record.color, 3, stroke_color);
    if (current_type) {
        current_type->brush = stroke_brush();
        current_type->kernel = stroke_kernel();
    }
    // The stroke recorded anew keeps the look it is drawn with and the path it is rendered from.
    if (!recording) return;
    if (record.brush) recording->brush->copy_params_from(*record.brush);
    std::copy_n(record.color, 3, recording->color);
    if (record.path) recording->path = new vec::Path(*record.path);
    recording->rerender = record.rerender;
}

void BrushEngine::replay_points(const c_pen_points& record) {
    // The samples as the pen gave them: the working list also holds the points the curves added.
    const int n = record.recorded.size();
    for (int i = 0; i < n; ++i) {
        const c_pen_point& p = *record.recorded.at(i);
        const sample_kind kind = i == 0 ? sample_kind::down : i == n - 1 ? sample_kind::up : sample_kind::move;
        feed(kind, p.x, p.y, p.pressure, p.time);
    }
}

void BrushEngine::replay_recorded_stroke(Pic* pic, void* view, c_pen_points* record) {
    pic->set_running_command(36001, nullptr);
    finish_ended_stroke();
    recorded_stroke_scope run(*this, *record);
    ending = 0;
    picture = pic;
    pic->begin_paint(view, PAINT_BRUSH);
    begin_stroke_core(pic, view, PAINT_BRUSH);
    use_record_brush(*record);
    run.start_from();
    // The recorded points lie where they were drawn: a ruler shown now does not move them.
    snapping = false;
    replay_points(*record);
    snapping = true;
    end_stroke();
    brush = nullptr;
    pic->set_running_command(0, nullptr);
}

c_vec_object* BrushEngine::render_vector_stroke(Pic* pic, void* view, c_pen_points* record) {
    finish_ended_stroke();
    recorded_stroke_scope run(*this, *record);
    ending = 0;
    picture = pic;
    pic->begin_paint_plain(view, PAINT_BRUSH);
    begin_stroke_core(pic, view, PAINT_BRUSH);
    use_record_brush(*record);
    run.start_from();
    if (record->path) {
        const std::vector<vec::PathItem>& items = record->path->items;
        for (size_t i = 0; i + 1 < items.size(); ++i) {
            const vec::PathItem& a = items[i];
            const vec::PathItem& b = items[i + 1];
            if (!a.draw) continue;
            draw_path_segment(a, b);
        }
    }
    if (current_type) current_type->end_stroke();
    pic->recomposite_all();
    pic->paint_kind = 0;
    pic->stroke_context = nullptr;
    // The rendering records nothing: a recording left set would attach itself to the next stroke.
    recording.reset();
    picture = nullptr;
    brush = nullptr;
    record->rerender = 1;
    Layer* layer = pic->current_layer();
    return layer ? layer->new_vec_object_from_tiles() : nullptr;
}

void BrushEngine::draw_path_segment(const vec::PathItem& a, const vec::PathItem& b) {
    const auto mid = [](pos2d p, pos2d q) { return pos2d{(p.x + q.x) / 2, (p.y + q.y) / 2}; };
    const pos2d p0{a.anchor.x, a.anchor.y}, c1{a.out.x, a.out.y}, c2{b.in.x, b.in.y}, p1{b.anchor.x, b.anchor.y};
    const pos2d u = mid(p0, c1), v = mid(c1, c2), w = mid(c2, p1), uv = mid(u, v), vw = mid(v, w), m = mid(uv, vw);
    draw_bezier_halves(p0, u, uv, m, a.pressure[0], a.pressure[1], a.pressure[2]);
    draw_bezier_halves(m, vw, w, p1, a.pressure[2], a.pressure[3], b.pressure[0]);
}

BrushEngine* brush_engine() { return g_engine; }
void set_brush_engine(BrushEngine* engine) {
    g_engine = engine;
    set_stroke_replay_engine(engine);
    set_fill_engine(engine ? &engine->fill_bridge : nullptr);
}

brush_kernel brush_pixel_kernel_plain() { return g_engine ? g_engine->plain_kernel() : brush_px_normal; }

void cancel_brush_type() {
    if (g_engine && g_engine->current_type) g_engine->current_type->cancel();
}

bool brush_type_records_points() {
    return g_engine && g_engine->current_type ? g_engine->current_type->records_points() : true;
}

}  // namespace paint
