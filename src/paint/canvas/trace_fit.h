#pragma once
// The image trace's fit: each segment of a clicked path is bent toward the darkest nearby curve of
// the picture by trying positions of its first handle along the direction the user pulled it, and
// scoring each candidate cubic by the darkness under 32 samples taken in 24.8 fixed point. The
// darkness of a node's neighbourhood gives the committed stroke its pressure.
#include <cstdint>

#include "paint/base/geometry.h"
#include "paint/layer/vec_fit.h"

namespace paint {

class Pic;
class SubPath;
struct c_path_item;

// Score start: every candidate scores above it.
constexpr int kTraceScoreFloor = -16777216;
// Halvings of a candidate scored: 32 samples.
constexpr int kTraceScoreLevels = 5;
// Positions of the first handle tried along its direction (at j / 40 of the chord).
constexpr int kTraceHandleSteps = 40;

// What the fit reads of the picture: the composite's darkness (255 - luminance), or while a
// channel is edited the working sheet's mask byte (the channel's alpha).
class trace_darkness {
public:
    explicit trace_darkness(Pic& pic);
    // The score of one sample at picture pixel (x, y): 0 outside the picture; a mask byte above 50
    // counts 50 and 0 counts -1; a darkness above 100 counts 100 and pure white -51.
    int sample_score(int x, int y) const;
    // The darkness of the pixel, 0 .. 255 (the mask byte while a channel is edited); the caller
    // keeps the pixel inside the picture.
    int darkness(int x, int y) const;

    Pic& pic;
    const bool channel;
    const int width, height;
};

// The darkness score of the cubic: sampled at the start points of its 2^levels pieces, halved in
// integers; at every level a sum below -200 loses 200 more and then one below -100 loses 100.
int bezier_fixed_darkness(const trace_darkness& source, const bezier_fixed& curve, int levels);

// A candidate cubic of the fit, in picture coordinates, scored at construction.
class m_bezier {
public:
    m_bezier(const trace_darkness& source, pos2d p0, pos2d c1, pos2d c2, pos2d p3);

    pos2d p0, c1, c2, p3;
    bezier_fixed fixed;
    int score = 0;
};

// Fits the segment from node a to node b (as the user set them) into the copies a_fit and b_fit:
// the unchanged segment and, for each whole degree within `range` of the first handle's direction,
// the first handle at j / 40 of the chord (j = 1 .. 39) are scored; the best (the earlier between
// equals) gives the copies its handles when it scores above 0. A segment whose chord or either
// handle has zero length is not fitted.
void fit_trace_segment(const trace_darkness& source, c_path_item& a_fit, c_path_item& b_fit, const c_path_item& a,
                       const c_path_item& b, int range);
// A deep copy of the path with every segment fitted: the first within 2 degrees, the others along
// the handle's own direction. The caller owns it.
SubPath* fit_trace(const trace_darkness& source, const SubPath& path);

// The pressure of a committed node at the point: the mean darkness over the brush-sized box
// around it (1 when the box holds no pixel), as a fraction of 63 at most 1 and at least 0.4,
// times the shape pressure.
double trace_darkness_at(const trace_darkness& source, pos2d point, double brush_size, int shape_pressure_percent);

}  // namespace paint
