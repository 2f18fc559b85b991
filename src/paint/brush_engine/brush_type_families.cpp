// The brush type families beside the normal type.
#include "paint/brush_engine/brush_type_families.h"

#include <cmath>
#include <cstdlib>

#include "paint/bitmap/be_bitmap.h"
#include "paint/brush/brush.h"
#include "paint/brush/brush_bitmap.h"
#include "paint/brush/brush_span.h"
#include "paint/brush_engine/brush_engine.h"
#include "paint/brush_engine/brush_type_letter.h"
#include "paint/brush_engine/brush_type_st.h"
#include "paint/brush_engine/brush_values.h"
#include "paint/brush_engine/dab_helpers.h"
#include "paint/brush_engine/sheet_cells.h"
#include "paint/picture/pic.h"

namespace paint {

namespace {

// Paint loads keep their channels in b, g, r order, the order in which mixed_color_at() reads them
// back; from_bgr() is the inverse.
void to_bgr(uint16_t out[3], dab_color c) {
    out[0] = c.b;
    out[1] = c.g;
    out[2] = c.r;
}

dab_color from_bgr(const uint16_t c[3]) { return dab_color{c[2], c[1], c[0]}; }

}  // namespace

// The lifted tip.

c_bt_s1::c_bt_s1() : c_brush_type(5) {}
c_bt_s1::~c_bt_s1() = default;

// Arms the pickup again, so the first dab of each stroke lifts a new tip.
void c_bt_s1::begin_stroke() {
    c_brush_type::begin_stroke();
    pickup_pending = 1;
}

// Withdraws the lifted tip from the engine, which was handed only a raw pointer; pickup_tip still
// owns the bitmap.
void c_bt_s1::end_stroke() { engine->update_tip(nullptr, 1); }

// The base dab comes first, so the opening dab is drawn before any tip is lifted and the lifted
// one serves from the next dab on. The flag drops before the checks below, so a stroke whose first
// dab can't lift anything doesn't try again later.
void c_bt_s1::place_dab(double x, double y, double radius, dab_color colour) {
    c_brush_type::place_dab(x, y, radius, colour);
    if (!pickup_pending) return;
    pickup_pending = 0;
    Pic* pic = engine->picture;
    const be_bitmap* sheet = pic ? pic->sheet_bitmap() : nullptr;
    const double size = brush->size();
    // A tip narrower than one pixel has nothing to lift and nothing to resample from.
    if (!sheet || !(size >= 1) || size > BrushBitmap::kMaxTipSide || !std::isfinite(x) || !std::isfinite(y)) return;
    const int n = static_cast<int>(size), h = n / 2;
    const int left = static_cast<int>(x - h), top = static_cast<int>(y - h);
    // Covers the square that is read below. With size 5 and x = 10.5, h is 2, left is 8 and the
    // width is 12 - 8 + 1 = 5; an even size gets one column more than the tip uses.
    prepare_tiles(left, top, static_cast<int>(h + x) - left + 1, static_cast<int>(h + y) - top + 1);
    auto tip = std::make_unique<BrushBitmap>(n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            // The shift brings the sheet's alpha to the scale of the 255 used outside the picture:
            // 0x8000 becomes 128.
            const int px = left + j, py = top + i;
            // Outside the picture the lifted image stays black: full coverage.
            tip->row(i)[j] = pic->is_inside(px, py) ? sheet->row(py)[px].alpha >> 8 : 255;
        }
    // Frees the tip of the previous stroke. The new one has to live in the member, not in a local,
    // because the engine keeps using the pointer after this dab returns.
    pickup_tip = std::move(tip);
    engine->update_tip(pickup_tip.get(), 1000000);
}

// Particles.

void c_bt_particle::begin_stroke() {
    c_brush_type::begin_stroke();
    dab_count = 0;
    current_particle = nullptr;
}

uint16_t* c_bt_particle::color_source() {
    return current_particle ? current_particle->color : c_brush_type::color_source();
}

// The base fills the span first, then the particle's load replaces its colour. The colors pointer
// refers to the live load, while the const_ values are a copy of it at this moment.
void c_bt_particle::mixed_color_at(brush_span& span, dab_color colour) {
    c_brush_type::mixed_color_at(span, colour);
    if (!current_particle) return;
    span.colors = current_particle->color;
    span.const_b = current_particle->color[0];
    span.const_g = current_particle->color[1];
    span.const_r = current_particle->color[2];
}

// current_particle must be set before the copies are drawn, since color_source() and
// mixed_color_at() answer from it. It stays set after the dab, until another particle takes over
// or a stroke begins.
void c_bt_particle::draw_particle(c_particle& p, double x, double y, double radius, dab_color colour) {
    current_particle = &p;
    symmetry_copies(x, y, radius, colour);
}

// The returned reference stays valid while the vector grows, because each particle sits in its own
// heap allocation.
c_particle& c_bt_particle::add_particle(double offset, double radius, dab_color colour) {
    auto p = std::make_unique<c_particle>();
    p->offset = offset;
    p->radius = radius;
    uint16_t dab[3];
    to_bgr(dab, colour);
    particle_colour(p->color, dab, engine->stroke_color, brush_int(*brush, 14));
    particles.push_back(std::move(p));
    return *particles.back();
}

// The row is created once, while the list is empty. As k = 0 is added with both signs, the offsets
// are 0, 0, 1, -1, 2, -2, with two particles in the middle. Positions are computed anew at each
// dab, so the row turns with the stroke.
void c_bt_p1::place_dab(double x, double y, double radius, dab_color colour) {
    if (particles.empty())
        for (int k = 0; k < 3; ++k) {
            add_particle(k, radius, colour);
            add_particle(-k, radius, colour);
        }
    for (auto& p : particles) {
        const pos2d at = across_stroke(x, y, direction(), p->offset, radius);
        p->x = at.x, p->y = at.y, p->radius = radius;
        draw_particle(*p, at.x, at.y, radius, colour);
    }
}

// Here side marks the role: 0 is the middle particle, drawn with the darkened dab colour, and 1 an
// outer one, drawn with the dab colour itself.
void c_bt_p1b::place_dab(double x, double y, double radius, dab_color colour) {
    if (particles.empty()) {
        add_particle(0, radius, colour).side = 0;
        add_particle(1.5, radius, colour).side = 1;
        add_particle(-1.5, radius, colour).side = 1;
    }
    uint16_t dab[3], darker[3];
    to_bgr(dab, colour);
    darker_colour(darker, dab);
    for (auto& p : particles) {
        const pos2d at = across_stroke(x, y, direction(), p->offset, radius);
        p->x = at.x, p->y = at.y, p->radius = radius;
        draw_particle(*p, at.x, at.y, radius, p->side ? colour : from_bgr(darker));
    }
}

// One particle joins per dab until there are kMaxParticles. In this type offset is the step in x
// per dab, paired with vy, and not a distance across the stroke as in c_bt_p1.
void c_bt_p2::place_dab(double x, double y, double radius, dab_color colour) {
    uint16_t dab[3];
    to_bgr(dab, colour);
    const int32_t n14 = brush_int(*brush, 14);
    if (particles.size() < kMaxParticles) {
        particles.push_back(std::make_unique<c_particle>());
        start_drifting_particle(*particles.back(), x, y, radius, dab, n14, c_rand());
    }
    for (auto& p : particles) {
        p->radius = radius;
        p->x += p->offset;
        p->y += p->vy;
        current_particle = p.get();
        // The first dab of a stroke restarts all particles, since they still hold positions from
        // the stroke before. The test follows the move and precedes the draw, so a strayed
        // particle is never drawn where it strayed to.
        if (dab_count == 0 || particle_strayed(*p, x, y, radius)) start_drifting_particle(*p, x, y, radius, dab, n14, c_rand());
        draw_particle(*p, p->x, p->y, radius, colour);
    }
    ++dab_count;
}

void c_bt_p3::begin_stroke() {
    c_bt_particle::begin_stroke();
    // Without this the particles would travel from where the last stroke left them instead of
    // starting at the pen.
    for (auto& p : particles) p->fresh = 1;
}

void c_bt_p3::place_dab(double x, double y, double radius, dab_color colour) {
    if (particles.empty())
        for (int k = 0; k < 10; ++k)
            for (int sign : {1, -1}) {
                c_particle& p = add_particle(sign * k, radius, colour);
                p.fresh = 1;
                p.x = x, p.y = y;
            }
    Pic* pic = engine->picture;
    const be_bitmap* sheet = pic ? pic->sheet_bitmap() : nullptr;
    for (auto& p : particles) {
        // The target is only where the particle wants to be. A fresh particle starts on the pen
        // point, later dabs let advance_particle() take it towards the target, and without a sheet
        // it stays where it is.
        const pos2d target = across_stroke(x, y, direction(), p->offset, radius);
        p->target_x = target.x, p->target_y = target.y;
        if (p->fresh) {
            p->x = x, p->y = y;
            p->fresh = 0;
        } else if (sheet) {
            // The way ahead runs beside the rectangles the stroke prepared.
            advance_particle(*p, target.x, target.y, sheet_cells(*sheet, *pic));
        }
        p->radius = radius;
        draw_particle(*p, p->x, p->y, radius, colour);
    }
}

// Patterns.

void c_bt_p4::begin_stroke() {
    c_brush_type::begin_stroke();
    pending_layout = 1;
}

void c_bt_p4::place_dab(double x, double y, double radius, dab_color colour) {
    if (pending_layout) {
        pending_layout = 0;
        nodes = chain_layout(x, y);
    }
    // The nodes don't follow the pen: later dabs repaint the same 55 places, with their own radius
    // and colour.
    for (const pos2d& node : nodes) symmetry_copies(node.x, node.y, radius, colour);
}

// The opacity is stored with each dab because the copies are drawn after the stroke, when
// dab_opacity no longer matches them.
void c_bt_t3::place_dab(double x, double y, double radius, dab_color colour) {
    recorded.push_back({x, y, radius, dab_opacity});
    last_color = colour;
    c_brush_type::place_dab(x, y, radius, colour);
}

// Replays through the base place_dab(), because this class's own would record the copies again.
// All copies take the colour of the last dab.
void c_bt_t3::end_stroke() {
    const std::vector<pattern_dab> copies = brush ? parallel_copies(recorded, brush->size()) : std::vector<pattern_dab>{};
    recorded.clear();
    for (const pattern_dab& d : copies) {
        dab_opacity = d.opacity;
        c_brush_type::place_dab(d.x, d.y, d.radius, last_color);
    }
}

void c_bt_following::begin_stroke() {
    c_brush_type::begin_stroke();
    first = 1;
}

// The first dab of a stroke draws nothing and just gives the second one a direction.
void c_bt_t4::place_dab(double x, double y, double radius, dab_color colour) {
    if (!first)
        for (const pos2d& p : cross_line_positions({last_x, last_y}, {x, y}, radius))
            c_brush_type::place_dab(p.x, p.y, radius, colour);
    first = 0;
    last_x = x, last_y = y;
}

// The radius of the dab is ignored: the brush size serves both as the ring's radius and as the
// radius of its dabs.
void c_bt_t5::place_dab(double x, double y, double, dab_color colour) {
    if (!first) {
        const double size = brush->size();
        for (const pos2d& p : ring_positions({last_x, last_y}, {x, y}, size)) c_brush_type::place_dab(p.x, p.y, size, colour);
    }
    first = 0;
    last_x = x, last_y = y;
}

void c_bt_t6::place_dab(double x, double y, double radius, dab_color colour) {
    Pic* pic = engine->picture;
    const be_bitmap* sheet = pic ? pic->sheet_bitmap() : nullptr;
    // The bound keeps the integer cast below in range.
    if (!sheet || !std::isfinite(radius) || std::fabs(radius) > 1e6) return;
    // A size curve can make the search reach beyond the rectangle prepared for the chord.
    const pos2d target = least_painted_point(sheet_cells(*sheet, *pic), x, y, radius);
    // Integer division: a radius of 12.7 gives 12 / 5 = 2, and one below 5 gives 0.
    c_brush_type::place_dab(target.x, target.y, static_cast<int64_t>(radius) / 5, colour);
}

// Connecting lines.

void c_bt_ST_line::begin_stroke() {
    c_brush_type::begin_stroke();
    // Points of an earlier stroke must not be joined to this one.
    points.clear();
}

void c_bt_ST_line::pen_move(double x, double y, double pressure, double time) {
    c_brush_type::pen_move(x, y, pressure, time);
    // The result holds indices into points, so points must not change before the loop has used
    // them.
    const std::vector<size_t> joined =
        connect_line_point(points, {x, y, pressure}, brush_int(*brush, 60), brush_int(*brush, 61), c_rand);
    for (size_t k : joined) {
        const line_point s = points[k];
        draw_segment(x, y, pressure, s.x, s.y, s.pressure, 0, 0);
    }
}

// The list owns one object per type, so a field keeps its value between strokes unless
// begin_stroke() resets it.
void add_brush_type_families(std::vector<std::unique_ptr<c_brush_type>>& types) {
    types.push_back(std::make_unique<c_bt_p1>());
    types.push_back(std::make_unique<c_bt_p1b>());
    types.push_back(std::make_unique<c_bt_p2>());
    types.push_back(std::make_unique<c_bt_p3>());
    types.push_back(std::make_unique<c_bt_p4>());
    types.push_back(std::make_unique<c_bt_t3>());
    types.push_back(std::make_unique<c_bt_t4>());
    types.push_back(std::make_unique<c_bt_t5>());
    types.push_back(std::make_unique<c_bt_t6>());
    types.push_back(std::make_unique<c_bt_letter>());
    types.push_back(std::make_unique<c_bt_s1>());
    types.push_back(std::make_unique<c_bt_ST>());
    types.push_back(std::make_unique<c_bt_ST_line>());
}

}  // namespace paint
