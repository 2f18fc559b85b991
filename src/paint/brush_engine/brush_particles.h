#pragma once
// The state of the particle types and of the connecting-line types between dabs: particles with
// their own paint load, how they start, drift and advance, and the stored points that the
// connecting types join with lines.
#include <cstdint>
#include <vector>

#include "paint/base/geometry.h"
#include "paint/brush_engine/sheet_cells.h"

namespace paint {

// One particle. Colours are B, G, R, each a byte x 256.
struct c_particle {
    double offset = 0;            // place across the stroke in radii; the drifting type's x velocity
    double vy = 0;                // the drifting type's y velocity
    double target_x = 0, target_y = 0;
    double x = 0, y = 0;
    double radius = 0;
    uint8_t fresh = 0;            // the spreading type: the next dab puts it on the pen
    uint16_t color[3] = {};       // the particle's paint load
    int32_t side = 0;             // the three-particle type: 0 the middle one, 1 a side one
};

// The point offset radii across the stroke from (x, y), perpendicular to the stroke direction.
pos2d across_stroke(double x, double y, double direction, double offset, double radius);

// A new particle's paint load: the dab colour where n14 is 256, else n14 parts of the dab colour
// and the rest of the running stroke colour.
void particle_colour(uint16_t out[3], const uint16_t dab[3], const uint16_t running[3], int32_t n14);

// The middle particle's colour: the dab colour with its HSV value 5 lower (0 below 6).
void darker_colour(uint16_t out[3], const uint16_t dab[3]);

// Starts a drifting particle at (x, y) with radius r: a velocity of r in the direction of
// random_value (0 to 32767, a full turn), the paint load n14 / 256 of the dab colour.
void start_drifting_particle(c_particle& p, double x, double y, double r, const uint16_t dab[3], int32_t n14,
                             int random_value);

// True when a drifting particle lies farther than 8 radii from the dab (x, y) of radius r.
bool particle_strayed(const c_particle& p, double x, double y, double r);

// Moves a spreading particle toward (tx, ty) in steps of a quarter pixel, stopping where the
// cell one step ahead of its top-left corner carries a stroke stamp above 50 (cells outside
// the sheet read as its first cell).
void advance_particle(c_particle& p, double tx, double ty, const sheet_cells& sheet);

// A stored pen sample of the connecting-line types.
struct line_point {
    double x = 0, y = 0, pressure = 0;
};

// Appends the sample p to points and returns the indices of the stored points (the new one
// included) that p connects to: closer than reach x pressure / 4096 and chosen with a chance
// that falls with the number of points already near (density / 10 against near x random /
// 32767, one random value per stored point, from next_random).
std::vector<size_t> connect_line_point(std::vector<line_point>& points, line_point p, int32_t reach, int32_t density,
                                       int (*next_random)());

// Whether a stored point may take a connection of the type that keeps its points across strokes:
// it lies outside the sheet or on paint (alpha above 299).
bool line_point_on_paint(const sheet_cells& sheet, const line_point& s);

}  // namespace paint
