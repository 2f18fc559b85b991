#pragma once
// The brush type families beside the normal type, chosen by the stroke brush's n22: each turns
// one dab of the walk into a pattern of dabs, particles with their own paint load, or a tip
// lifted from the picture.
#include <cstdint>
#include <memory>
#include <vector>

#include "paint/base/geometry.h"
#include "paint/brush_engine/brush_particles.h"
#include "paint/brush_engine/brush_type.h"
#include "paint/brush_engine/brush_type_patterns.h"

namespace paint {

class BrushBitmap;

// 5: the first dab of a stroke lifts the paint under it as the tip for the rest of the stroke.
class c_bt_s1 : public c_brush_type {
public:
    c_bt_s1();
    ~c_bt_s1() override;
    void place_dab(double x, double y, double radius, dab_color colour) override;
    void begin_stroke() override;
    void end_stroke() override;

private:
    std::unique_ptr<BrushBitmap> pickup_tip;
    uint8_t pickup_pending = 0;
};

// The particle types: each particle paints with its own paint load.
class c_bt_particle : public c_brush_type {
public:
    using c_brush_type::c_brush_type;
    void mixed_color_at(brush_span& span, dab_color colour) override;
    void begin_stroke() override;
    uint16_t* color_source() override;

    std::vector<std::unique_ptr<c_particle>> particles;
    c_particle* current_particle = nullptr;

protected:
    void draw_particle(c_particle& p, double x, double y, double radius, dab_color colour);
    // A new particle at offset radii across the stroke, its paint load from the dab colour.
    c_particle& add_particle(double offset, double radius, dab_color colour);
};

// 10: six particles in a row across the stroke.
class c_bt_p1 : public c_bt_particle {
public:
    c_bt_p1() : c_bt_particle(10) {}
    void place_dab(double x, double y, double radius, dab_color colour) override;
};

// 100: three particles across the stroke, the middle one darker.
class c_bt_p1b : public c_bt_particle {
public:
    c_bt_p1b() : c_bt_particle(100) {}
    void place_dab(double x, double y, double radius, dab_color colour) override;
};

// 11: up to 20 particles drifting away from the pen.
class c_bt_p2 : public c_bt_particle {
public:
    c_bt_p2() : c_bt_particle(11) {}
    void place_dab(double x, double y, double radius, dab_color colour) override;
    static constexpr size_t kMaxParticles = 20;
};

// 12: 20 particles spreading across the stroke, stopped by painted strokes.
class c_bt_p3 : public c_bt_particle {
public:
    c_bt_p3() : c_bt_particle(12) {}
    void place_dab(double x, double y, double radius, dab_color colour) override;
    void begin_stroke() override;
};

// 13: 55 dabs on five fixed rays laid out at the first dab of a stroke.
class c_bt_p4 : public c_brush_type {
public:
    c_bt_p4() : c_brush_type(13) {}
    void place_dab(double x, double y, double radius, dab_color colour) override;
    void begin_stroke() override;

    std::vector<pos2d> nodes;
    uint8_t pending_layout = 1;
};

// 203: at the stroke's end six parallel copies of the whole stroke.
class c_bt_t3 : public c_brush_type {
public:
    c_bt_t3() : c_brush_type(203) {}
    void place_dab(double x, double y, double radius, dab_color colour) override;
    void end_stroke() override;

private:
    dab_color last_color;
    std::vector<pattern_dab> recorded;
};

// A type that places its copies from the dab before: it remembers the last dab and whether the
// stroke has had one yet.
class c_bt_following : public c_brush_type {
public:
    using c_brush_type::c_brush_type;
    void begin_stroke() override;

    uint8_t first = 1;
    double last_x = 0, last_y = 0;
};

// 204: 13 dabs on a line across the direction of motion, drawn twice.
class c_bt_t4 : public c_bt_following {
public:
    c_bt_t4() : c_bt_following(204) {}
    void place_dab(double x, double y, double radius, dab_color colour) override;
};

// 205: 13 dabs on a circle of the brush size around the dab.
class c_bt_t5 : public c_bt_following {
public:
    c_bt_t5() : c_bt_following(205) {}
    void place_dab(double x, double y, double radius, dab_color colour) override;
};

// 206: one small dab at the least painted point within the radius.
class c_bt_t6 : public c_brush_type {
public:
    c_bt_t6() : c_brush_type(206) {}
    void place_dab(double x, double y, double radius, dab_color colour) override;
};

// 301: the dab, plus lines to nearby earlier points of the same stroke.
class c_bt_ST_line : public c_brush_type {
public:
    c_bt_ST_line() : c_brush_type(301) {}
    void pen_move(double x, double y, double pressure, double time) override;
    void begin_stroke() override;

    std::vector<line_point> points;
};

// Adds one of each type family to the engine's list.
void add_brush_type_families(std::vector<std::unique_ptr<c_brush_type>>& types);

}  // namespace paint
