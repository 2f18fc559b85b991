#pragma once
// Where the copies of one dab go and how each copy is varied: the picture's symmetry, the
// division of the picture into repeated cells, the stroke eraser's probe points, position
// jitter, random size and the tip angle. Pure functions of their inputs and of the jitter table's
// read position (the sheet reads bring blocks into the working sheet, changing no pixels).
#include <array>
#include <cstdint>
#include <vector>

#include "paint/base/geometry.h"
#include "paint/brush_engine/brush_fills.h"
#include "paint/brush_engine/sheet_cells.h"

namespace paint {

// The picture symmetry settings and the current view's geometry.
struct symmetry_settings {
    bool mirror_on = false;
    int32_t rot_symmetry = 1;          // rotational copies; 1 is off
    pos2d rot_center{0, 0};            // centre of the rotational copies
    pos2d mirror_axis_point{0, 0};     // a point on the mirror axis
    double mirror_axis_angle = 0;      // radians; 0 is a vertical axis
};

// Every position the symmetry makes of one dab, the dab itself first. With n rotational copies
// (n > 1) each rotated copy is followed by its mirror across the vertical through the centre
// when mirroring is on; otherwise the dab is followed by its mirror across the axis.
std::vector<pos2d> symmetry_positions(pos2d p, const symmetry_settings& settings);

// The positions of a dab in every cell of the picture's division: mode 0 the dab alone, 1 a
// 2 x 2 division, 2 a 4 x 4 brick pattern, 3 a 4 x 4 division whose neighbouring cells mirror
// each other. A picture too small to have non-empty cells in that mode (narrower or shorter than
// 2 pixels for mode 1, 4 for modes 2 and 3) keeps the dab alone, as does an unknown mode. A dab
// at a non-finite position has none.
std::vector<pos2d> division_positions(pos2d p, int mode, int32_t width, int32_t height);

// The division of the picture that every dab follows (0 none, 1 "div 2x2", 2 "div 4x4", 3 "div
// 4x4 B"), set by the division commands.
extern int32_t division_mode;

// The points the stroke eraser tries, in order, for a painted cell whose stamp it erases: the
// dab centre, its eight neighbours at a distance of max(1, zoom), then twelve points on the unit
// circle at 30 degree steps. The caller truncates each to a cell.
std::array<pos2d, 21> erase_probe_points(double x, double y, double zoom);

// The jitter amount j scaled by the paint under a dab of radius r at (x, y): the mean alpha of
// the cell at the centre and the four cells half a radius away that lie inside the sheet, over
// 65536. Where none of them lies inside (a dab centred outside the picture) there is no paint
// under the dab and the amount is 0.
double paint_scaled_jitter(double j, const sheet_cells& sheet, double x, double y, double r);

// The dab centre's offset for jitter amount j and radius r: two table values per try, until the
// offset lies within the disc of radius j r or the eleventh try, whose values stand.
pos2d jitter_offset(double j, double r);

// The random size of a dab for the brush's n26 (percent): between n26 percent of r and r, never
// below 0.5; n26 = 100 leaves r and draws nothing from the table.
double random_dab_radius(double r, int32_t n26);

// What the tip angle of a dab depends on, besides the spin state.
struct tip_angle_inputs {
    int32_t rotation_mode = 0;   // n25: 0 none, 1 along the stroke, 2 against it, 4 pen tilt
    double angle = 0;            // n31, degrees
    double spin_step = 0;        // n32, degrees per dab
    double angle_jitter = 0;     // n27, degrees
    double sin_step = 0;         // n56, radians per dab
    double sin_amount = 0;       // n57
    double cos_step = 0;         // n58, radians per dab
    double cos_amount = 0;       // n59
    double direction = 0;        // the stroke's direction, radians
    double pen_tilt = 0;         // second pen orientation value, tenths of a degree
    double view_rotation = 0;    // radians
    bool view_mirrored = false;
};

// The oscillation and spin state that outlives a stroke.
struct dab_spin {
    double sin_phase = 0;
    double cos_phase = 0;
    double angle = 0;
    double step_seen = 0;  // the spin step the angle was accumulated with
};

// The screen-relative tip angle of the next dab (radians); advances the spin state for every
// dab, whatever the rotation mode.
double dab_tip_angle(const tip_angle_inputs& in, dab_spin& spin);
// What dab_tip_angle does to the spin state, alone: for dabs whose tip is not turned.
void advance_dab_spin(const tip_angle_inputs& in, dab_spin& spin);

}  // namespace paint
