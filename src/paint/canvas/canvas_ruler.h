#pragma once
// The ruler as the canvas edits it: the ruler switch of a picture and the geometry of the line
// rulers (the angle snap and the radial ruler's far end), shared by the canvas view's ruler
// handlers and their tests.
#include "paint/base/geometry.h"

namespace paint {

class Pic;

// Shows the picture's ruler path when the ruler was hidden and hides it when shown, inverts the
// ruler-shown flag, gives the brush engine the ruler kind of the ruler panel, sends "ruler_on"
// or "ruler_off" to every picture listener in list order and tells the application listeners.
// Nothing for a null picture. Always 0.
int toggle_picture_ruler(Pic* picture);

// The second point q of a line ruler from start s under the angle snap: with the snap on, its
// projection onto the line through s at the snap angle; else q itself.
pos2d snap_ruler_point(pos2d s, pos2d q);

// The radial ruler's far end: start + k (p - start) for the smallest whole k >= 1 that leaves
// the picture rectangle [0, width] x [0, height]; p itself when p lies within 1e-9 pixel of the
// start (the ruler degenerates to the point) or already outside.
pos2d radial_ruler_far_end(pos2d start, pos2d p, int width, int height);

}  // namespace paint
