// One dab of a brush type: the stroke eraser's target, the tip, the running colour, the coverage
// and the rows blended into the working sheet.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "paint/bitmap/be_bitmap.h"
#include "paint/bitmap/bitmap.h"
#include "paint/brush/brush.h"
#include "paint/brush/brush_span.h"
#include "paint/brush/stroke_stamps.h"
#include "paint/brush_engine/brush_engine.h"
#include "paint/brush_engine/brush_type.h"
#include "paint/brush_engine/brush_values.h"
#include "paint/brush_engine/dab_helpers.h"
#include "paint/brush_engine/dab_colour_pickup.h"
#include "paint/brush_engine/dab_inputs.h"
#include "paint/brush_engine/dab_placement.h"
#include "paint/brush_engine/dab_rows.h"
#include "paint/brush_engine/sheet_cells.h"
#include "paint/picture/paper.h"
#include "paint/picture/pic.h"
#include "paint/seams/canvas_view_services.h"
#include "paint/seams/color_services.h"
#include "paint/seams/paint_kinds.h"
#include "paint/seams/paint_modes.h"

namespace paint {

namespace {

// The stamp of the first painted cell near (x, y) becomes the stroke eraser's target.
void choose_erase_target(const Pic& pic, const sheet_cells& sheet, double x, double y) {
    const auto try_cell = [&](double px, double py) {
        const int cx = static_cast<int>(px), cy = static_cast<int>(py);
        if (!std::isfinite(px) || !std::isfinite(py) || !pic.is_inside(cx, cy)) return false;
        const be_cell& cell = sheet.at(cx, cy);
        if (cell.alpha == 0) return false;
        erase_target_stamp = cell.stamp;
        return true;
    };
    // No canvas view tells a zoom yet: the near cells are one pixel away.
    for (const pos2d& p : erase_probe_points(x, y, 1.0))
        if (try_cell(p.x, p.y)) return;
}

bool inside_rect(const int32_t rect[4], int left, int top, int side) {
    return left >= rect[0] && top >= rect[1] && left + side <= rect[2] && top + side <= rect[3];
}

}  // namespace

void c_brush_type::draw_dab(double x, double y, double radius, dab_color colour, brush_kernel override_kernel) {
    Pic* pic = engine->picture;
    be_bitmap* sheet = pic ? pic->sheet_bitmap() : nullptr;
    if (!sheet || !brush || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(radius)) return;
    engine->alpha_mix.fold();
    // The probes below may lie beside every rectangle the stroke prepared.
    const sheet_cells cells(*sheet, *pic);
    if (erase_target_stamp == -1) choose_erase_target(*pic, cells, x, y);
    double r = radius == 0.0 ? 1.0 : radius;
    double jitter = brush_value(*brush, 24);
    if (brush_int(*brush, 39)) jitter = jitter * dab_pressure / 4096;
    if (brush_int(*brush, 46)) jitter = paint_scaled_jitter(jitter, cells, x, y, r);
    if (jitter != 0) {
        const pos2d offset = jitter_offset(jitter, r);
        x += offset.x;
        y += offset.y;
    }
    r = random_dab_radius(r, brush_int(*brush, 26));
    int left = static_cast<int>(std::floor(x - r)), top = static_cast<int>(std::floor(y - r));
    const double fx = x - r - left, fy = y - r - top;
    BrushBitmap* tip = dab_tip(x, y, r, fx, fy, left, top);
    if (!tip) return;
    const int side = tip->side;
    if (!inside_rect(segment_rect, left, top, side)) prepare_tiles(left, top, side, side);
    pick_up_color(cells, static_cast<int>(x), static_cast<int>(y), colour);
    engine->color_data.set_dab_size(side);
    const int tool = pic->paint_kind;
    const bool selection_tool = tool == PAINT_SELECT_BRUSH || tool == PAINT_SELECT_ERASE;
    const int opacity = static_cast<int>(dab_opacity * opacity_scale);
    if (!engine->brush_data.prepare_dab(tip, *pic, left, top, opacity, *brush, pic->has_selection && !selection_tool))
        return;
    composite_dab_rows(left, top, colour, override_kernel, side);
    if (selection_tool) return;
    // The blur mixes in the cells just beside the dab's square too.
    const int blur = brush_int(*brush, 18);
    if (blur != 0) cells.bring_in(left - 1, top - 1, side + 2, side + 2);
    blur_dab(*sheet, engine->brush_data.coverage, left, top, side, blur, pic->width, pic->height);
}

// The brush's steps of the spin state, which every dab carries on.
tip_angle_inputs c_brush_type::spin_inputs() const {
    tip_angle_inputs in;
    in.spin_step = brush_value(*brush, 32);
    in.sin_step = brush_value(*brush, 56);
    in.cos_step = brush_value(*brush, 58);
    return in;
}

double c_brush_type::next_tip_angle() {
    tip_angle_inputs in = spin_inputs();
    in.rotation_mode = brush_int(*brush, 25);
    in.angle = brush_value(*brush, 31);
    in.angle_jitter = brush_value(*brush, 27);
    in.sin_amount = brush_value(*brush, 57);
    in.cos_amount = brush_value(*brush, 59);
    // Only the modes along and against the stroke read its direction.
    if (in.rotation_mode == 1 || in.rotation_mode == 2) in.direction = direction();
    in.pen_tilt = engine->pen_orientation[1];
    in.view_rotation = current_view_rotation();
    in.view_mirrored = current_view_is_mirrored();
    return dab_tip_angle(in, spin);
}

BrushBitmap* c_brush_type::dab_tip(double x, double y, double r, double fx, double fy, int& left, int& top) {
    // An unturned tip needs no angle, only the spin state carried on as every dab carries it.
    const bool turned = brush_int(*brush, 25) != 0;
    double angle = 0;
    if (turned)
        angle = next_tip_angle();
    else
        advance_dab_spin(spin_inputs(), spin);
    BrushBitmapFactory& tips = engine->tip_factories;
    if (!brush->aa() && r <= 0.5) {
        if (brush->prs_flags() & prs_size) return tips.next_scaled_tip(1, fx, fy);
        left = static_cast<int>(x - 0.5 + fx), top = static_cast<int>(y - 0.5 + fy);
        return tips.next_scaled_tip(1, 0, 0);
    }
    if (r <= 0.001) return nullptr;
    if (!turned) return tips.next_scaled_tip(2 * r, fx, fy);
    int margin = 0;
    BrushBitmap* tip = tips.next_rotated_tip(2 * r, fx, fy, angle, &margin);
    left -= margin, top -= margin;
    return tip;
}

void c_brush_type::pick_up_color(const sheet_cells& sheet, int x, int y, dab_color& colour) {
    const int mode = brush->mix_mode();
    if (brush_int(*brush, 21) == 2) {
        const dab_texture texture = dab_texture_of(*brush);
        if (texture.pixels && x % texture.width >= 0 && y % texture.height >= 0) {
            const int entry = texture_ramp_entry(texture.at(x % texture.width, y % texture.height), brush_int(*brush, 6));
            const uint16_t* rgb = color_ramp()[entry];
            colour = {rgb[0], rgb[1], rgb[2]};
        }
    }
    const Pic* pic = engine->picture;
    if ((mode == 1 || mode == 3 || mode == 4) && pic->is_inside(x, y)) mix_running_color(sheet.at(x, y), colour, mode);
    jitter_colour(color_source(), brush_int(*brush, 53), brush_int(*brush, 54), brush_int(*brush, 55), c_rand);
}

void c_brush_type::mix_running_color(const be_cell& cell, dab_color colour, int mode) {
    const int64_t m = first_dab ? brush_int(*brush, 13) : brush_int(*brush, 4);
    first_dab = 0;
    int64_t t = brush_int(*brush, 5);
    if (brush_int(*brush, 41)) t = t * table_value(2, dab_pressure) / 4096;
    uint16_t* running = color_source();
    const uint16_t pen[3] = {colour.b, colour.g, colour.r}, canvas[3] = {cell.b, cell.g, cell.r};
    if (mode != 1) {
        smudge_pick_up(smudge, pen, cell, m, t, running);
        return;
    }
    const int64_t hi = m * cell.alpha >> 16;
    for (int k = 0; k < 3; ++k) {
        const int64_t loaded = (t * pen[k] + (256 - t) * running[k]) / 256;
        running[k] = static_cast<uint16_t>(std::min<int64_t>(65535, std::max<int64_t>(0, (hi * canvas[k] + loaded * (256 - hi)) >> 8)));
    }
}

struct c_brush_type::dab_rows_setup {
    be_bitmap* sheet = nullptr;
    int col0 = 0, col1 = 0, left = 0, top = 0;
    dab_color colour;
    brush_kernel override_kernel = nullptr;
    int mode = 0, n21 = 0, tool = 0;
    dab_texture texture;
    bool floor_erases = false;  // a textured eraser erases through the texture floor alone
    int erase_strength = 0;     // the erase curve at the dab's pressure
};

void c_brush_type::composite_dab_rows(int left, int top, dab_color colour, brush_kernel override_kernel, int side) {
    be_bitmap& sheet = *engine->picture->sheet_bitmap();
    side = std::min(side, engine->brush_data.coverage.capacity());
    const int row0 = std::max(top, 0), row1 = std::min<int64_t>(int64_t{top} + side, sheet.height);
    const int col0 = std::max(left, 0), col1 = static_cast<int>(std::min<int64_t>(int64_t{left} + side, sheet.width));
    if (col0 >= col1) return;
    // The selection brush's rows only add to the selection: the flag is set once, before them.
    if (engine->picture->paint_kind == PAINT_SELECT_BRUSH) engine->picture->has_selection = 1;
    dab_rows_setup setup;
    setup.sheet = &sheet;
    setup.col0 = col0, setup.col1 = col1, setup.left = left, setup.top = top;
    setup.colour = colour;
    setup.override_kernel = override_kernel;
    setup.mode = brush->mix_mode();
    setup.n21 = brush_int(*brush, 21);
    setup.tool = engine->picture->paint_kind;
    setup.texture = dab_texture_of(*brush);
    // An erase before the floor would take the alpha below it, which the floor row never raises again.
    setup.floor_erases = engine->brush_data.texture_mode == 1 && setup.tool == PAINT_ERASE;
    setup.erase_strength = table_value(4, dab_pressure);
    if (composite_small_dab(setup, row0, row1)) return;
    // The workers are made only once a dab needs them.
    c_task_mgr* workers = engine->threaded_rows && side > kSerialDabRows ? get_task_mgr("drawbitmap2") : nullptr;
    draw_dab_rows(workers, row0, row1, side, [&](int32_t row) { dab_row(setup, row); });
}

// A small dab under the plain normal rule, its rows side by side in one run through the kernel
// and the stamps: their fixed cost (a dab's rows are a few cells each) is paid once a dab, not
// once a row. Both work each cell alone, so the cells come out as the rows one by one would leave
// them. False, with nothing drawn, when the dab needs more than that (another rule, a mix,
// erasing, a texture, the selection tools, the alpha mix) or is too large.
bool c_brush_type::composite_small_dab(const dab_rows_setup& setup, int row0, int row1) {
    constexpr int kMostCells = 256;
    const int rows = row1 - row0, count = setup.col1 - setup.col0;
    if (rows < 2 || int64_t{rows} * count > kMostCells) return false;
    if (setup.override_kernel || kernel != brush_px_normal || setup.mode == 2 || setup.mode == 5) return false;
    if (setup.tool == PAINT_SELECT_BRUSH || setup.tool == PAINT_SELECT_ERASE) return false;
    if (setup.erase_strength != 0 || setup.floor_erases || engine->alpha_mix.a2 > 0) return false;
    const c_brush_data& data = engine->brush_data;
    if (data.texture_mode == 1) return false;
    be_cell cells[kMostCells];
    uint16_t coverage[kMostCells];
    auto sheet_row = [&](int row) { return setup.sheet->row(row) + setup.col0; };
    auto coverage_row = [&](int row) { return data.coverage.row(row - setup.top) + (setup.col0 - setup.left); };
    for (int i = 0; i < rows; ++i) {
        std::copy_n(sheet_row(row0 + i), count, cells + i * count);
        std::copy_n(coverage_row(row0 + i), count, coverage + i * count);
    }
    brush_span run;
    run.coverage = coverage;
    run.cells = cells;
    run.count = rows * count;
    run.x = setup.col0;
    run.y = row0;
    run.brush = brush;
    mixed_color_at(run, setup.colour);
    kernel(run);
    if (stamping_on) stamp_row(run);
    for (int i = 0; i < rows; ++i) std::copy_n(cells + i * count, count, sheet_row(row0 + i));
    return true;
}

void c_brush_type::dab_row(const dab_rows_setup& setup, int row) {
    Pic& pic = *engine->picture;
    c_brush_data& data = engine->brush_data;
    const int col0 = setup.col0, left = setup.left, top = setup.top, mode = setup.mode;
    brush_span span;
    span.coverage = data.coverage.row(row - top) + (col0 - left);
    span.cells = setup.sheet->row(row) + col0;
    span.count = setup.col1 - col0;
    span.x = col0;
    span.y = row;
    span.brush = brush;
    if (pic.paper && pic.paper->selection) span.selection_row = pic.paper->selection->row(row) + col0;
    mixed_color_at(span, setup.colour);
    if (mode == 2 || mode == 5) {
        span.colors = engine->color_data.colour_at(col0 - left, row - top);
        span.picked = engine->color_data.picked_at(col0 - left, row - top);
        span.color_stride = 4;
        if (mode == 2) engine->color_data.mix_pickup_row(span, *brush);
    }
    if (mode == 2 && setup.n21 == 2) engine->color_data.supplement_row(span, *brush, &setup.texture);
    if (setup.tool == PAINT_SELECT_BRUSH) {
        if (is_transparent_color()) selection_subtract_row(span);
        else selection_add_row(span);
    } else if (setup.tool == PAINT_SELECT_ERASE) {
        selection_subtract_row(span);
    } else if (setup.override_kernel) {
        setup.override_kernel(span);
    } else {
        const int e = setup.erase_strength;
        if (e < 2048 && !setup.floor_erases) kernel(span);
        if (e != 0 && !setup.floor_erases) pressure_erase_row(span, e, brush_int(*brush, 51));
        if (stamping_on) stamp_row(span);
        if (engine->alpha_mix.a2 > 0) alpha_mix_row(span, engine->alpha_mix);
    }
    if (data.texture_mode == 1) {
        span.floor = data.texture_floor.row(row - top) + (col0 - left);
        texture_floor_row(span);
    }
    if (mode == 2 && setup.n21 != 2) engine->color_data.supplement_row(span, *brush, &setup.texture);
}

}  // namespace paint
