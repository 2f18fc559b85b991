#include "paint/tools/tablet.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "paint/base/geometry.h"
#include "paint/settings/config_params.h"

namespace paint {

namespace {

struct level_spec {
    double a;
    std::vector<c_hosei_data> rules;
};

// The plain levels hold back only; their `a` is 1.
const level_spec kPlain[c_tablet::kLevels] = {
    {1.0, {}},
    {1.0, {{10, 1}}},
    {1.0, {{10, 3}, {20, 2}, {30, 1}}},
    {1.0, {{10, 5}, {20, 3}, {30, 2}, {50, 1}}},
    {1.0, {{10, 7}, {20, 5}, {30, 3}, {50, 2}, {70, 1}}},
    {1.0, {{10, 10}, {20, 7}, {30, 5}, {50, 3}, {70, 2}}},
    {1.0, {{10, 15}, {20, 10}, {30, 8}, {50, 6}, {70, 4}, {100, 2}}},
    {1.0, {{10, 20}, {20, 15}, {30, 10}, {50, 8}, {70, 5}, {100, 3}, {150, 2}}},
    {1.0, {{10, 25}, {20, 18}, {30, 14}, {50, 12}, {70, 9}, {100, 7}, {150, 5}, {200, 4}}},
    {1.0, {{10, 40}, {20, 30}, {30, 20}, {50, 15}, {70, 10}, {100, 8}, {150, 6}, {200, 5}, {300, 4}}},
    {1.0, {{10, 60}, {20, 40}, {30, 30}, {50, 20}, {70, 15}, {100, 10}, {150, 8}, {200, 6}, {300, 5}, {400, 4}}},
    {1.0,
     {{10, 80}, {20, 60}, {30, 40}, {50, 30}, {70, 20}, {100, 15}, {150, 10}, {200, 8}, {300, 6}, {400, 5}, {500, 4}}},
    {1.0,
     {{10, 100}, {20, 80}, {30, 60}, {50, 40}, {70, 30}, {100, 20}, {150, 15}, {200, 10}, {300, 8}, {400, 6},
      {500, 5}, {600, 4}}},
    {1.0,
     {{10, 120}, {20, 100}, {30, 80}, {50, 60}, {70, 40}, {100, 30}, {150, 20}, {200, 15}, {300, 10}, {400, 8},
      {500, 6}, {600, 5}, {700, 4}}},
    {1.0,
     {{10, 150}, {20, 120}, {30, 100}, {50, 80}, {70, 60}, {100, 40}, {150, 30}, {200, 20}, {300, 15}, {400, 10},
      {500, 8}, {600, 6}, {700, 5}, {800, 4}}},
};

const level_spec kCorrection[c_tablet::kLevels] = {
    {1.0, {}},
    {1.0, {{10, 1}}},
    {1.0, {{10, 3}, {20, 2}, {30, 1}}},
    {0.9, {{10, 9}, {20, 6}, {30, 4}, {40, 2}, {50, 1}}},
    {0.76, {{10, 14}, {20, 9}, {30, 5}, {50, 2}, {70, 1}}},
    {0.62, {{10, 22}, {20, 16}, {30, 10}, {50, 5}, {70, 2}}},
    {0.5, {{10, 30}, {20, 22}, {30, 16}, {50, 10}, {70, 5}, {100, 2}}},
    {0.42, {{10, 40}, {20, 30}, {30, 22}, {50, 16}, {70, 10}, {100, 5}, {150, 2}}},
    {0.35, {{10, 53}, {20, 40}, {30, 30}, {50, 22}, {70, 16}, {100, 10}, {150, 5}, {200, 4}}},
    {0.3, {{10, 70}, {20, 53}, {30, 40}, {50, 30}, {70, 22}, {100, 16}, {150, 10}, {200, 5}, {300, 4}}},
    {0.26,
     {{10, 90}, {20, 70}, {30, 53}, {50, 40}, {70, 30}, {100, 22}, {150, 16}, {200, 10}, {300, 5}, {400, 4}}},
    {0.23,
     {{10, 120}, {20, 90}, {30, 70}, {50, 53}, {70, 40}, {100, 30}, {150, 22}, {200, 16}, {300, 10}, {400, 5},
      {500, 4}}},
    {0.21,
     {{10, 150}, {20, 120}, {30, 90}, {50, 70}, {70, 53}, {100, 40}, {150, 30}, {200, 22}, {300, 16}, {400, 10},
      {500, 5}, {600, 4}}},
    {0.195,
     {{10, 180}, {20, 150}, {30, 120}, {50, 90}, {70, 70}, {100, 53}, {150, 40}, {200, 30}, {300, 22}, {400, 16},
      {500, 10}, {600, 5}, {700, 4}}},
    {0.17,
     {{10, 220}, {20, 180}, {30, 150}, {50, 120}, {70, 90}, {100, 70}, {150, 53}, {200, 40}, {300, 30}, {400, 22},
      {500, 16}, {600, 10}, {700, 5}, {800, 4}}},
};

// Position passes by correction strength: repetitions R and the factors F and G.
struct strength_spec {
    int repetitions;
    double f;
    double g;
};
const strength_spec kStrengths[9] = {
    {0, 0.9, 1}, {1, 0.9, 1}, {2, 0.95, 2}, {3, 1.0, 4}, {4, 1.05, 6},
    {5, 1.06, 8}, {6, 1.07, 10}, {7, 1.08, 8}, {8, 1.08, 15},
};

// A circle of this radius (pixels) or more bends nothing: its sagitta over any stroke's
// samples is far below a pixel.
constexpr double kStraightRadius = 1e6;

// The pull-back strength S.
double pull_back() { return static_cast<double>(params::tablet_correction); }

template <class P>
pos2d pos_of(const P& p) { return pos2d{p.x, p.y}; }

pos2d midpoint(pos2d a, pos2d b) { return pos2d{(a.x + b.x) / 2, (a.y + b.y) / 2}; }

inline line2d perpendicular_bisector(pos2d a, pos2d b)
{
    return line2d_perpendicular_through(line2d_from_points(a, b), midpoint(a, b));
}

// smooth3 with the pull-back factor k given, on packets or on the block's points.
template <class A, class P, class C>
void smooth3_between(const A& a, P& b, const C& c, double k)
{
    b.x = 0.01 * a.x + 0.98 * b.x + 0.01 * c.x;
    b.y = 0.01 * a.y + 0.98 * b.y + 0.01 * c.y;
    b.pressure = 0.01 * a.pressure + 0.98 * b.pressure + 0.01 * c.pressure;
    b.x = k * b.orig_x + (1 - k) * b.x;
    b.y = k * b.orig_y + (1 - k) * b.y;
}

// A point's moved values, carried from one step of a pass to the next in registers.
struct moved_point {
    double x, y, pressure;
};

// One position pass over (p[i], p[i+1], p[i+2]).
void smooth_position(const c_packet& p0, c_packet& p1, const c_packet& p2, double w, double k)
{
    p1.x = (1 - 2 * w) * p1.x + w * p0.x + w * p2.x;
    p1.y = (1 - 2 * w) * p1.y + w * p0.y + w * p2.y;
    p1.x = (1 - k) * p1.x + k * p1.orig_x;
    p1.y = (1 - k) * p1.y + k * p1.orig_y;
}

template <class P>
void smooth_pressure(const P& p0, P& p1, const P& p2, double w)
{
    p1.pressure = (1 - 2 * w) * p1.pressure + w * p0.pressure + w * p2.pressure;
}

void build(c_hosei (&levels)[c_tablet::kLevels], const level_spec (&spec)[c_tablet::kLevels])
{
    for (int i = 0; i < c_tablet::kLevels; ++i) {
        levels[i].a = spec[i].a;
        levels[i].rules = spec[i].rules;
    }
}

// True when the angle between u and v is certainly above the one whose cosine is given, by a
// margin far beyond the rounding of either computation; false when unsure. Squares stand in for
// the lengths' square root.
inline bool clearly_wider(pos2d u, pos2d v, double cos_limit)
{
    const double lengths = (u.x * u.x + u.y * u.y) * (v.x * v.x + v.y * v.y);
    const double dot = u.x * v.x + u.y * v.y;
    const double c = cos_limit - 1e-9;
    if (!(lengths > 0) || !std::isfinite(lengths) || !std::isfinite(dot * dot))
        return false;
    // dot < c |u| |v|
    if (c >= 0)
        return dot < 0 || dot * dot < c * c * lengths;
    return dot < 0 && dot * dot > c * c * lengths;
}

template <class P>
pos2d from(const P& centre, const P& p) { return pos2d{p.x - centre.x, p.y - centre.y}; }

constexpr double kTurn = 0.34514567727426926;  // pi x 225 / 2048
constexpr double kStraight = 2.761165418194154;  // pi x 225 / 256
const double kCosTurn = std::cos(kTurn);
const double kCosStraight = std::cos(kStraight);

template <class P>
bool corner_by_angles(const P& q0, const P& q1, const P& q2, const P& q3)
{
    if (!(std::fabs(angle_difference_about(pos_of(q1), pos_of(q3), pos_of(q2))) > kTurn))
        return false;
    return std::fabs(angle_difference_about(pos_of(q0), pos_of(q2), pos_of(q1))) > kStraight;
}

template <class P>
bool corner(const P& q0, const P& q1, const P& q2, const P& q3)
{
    // The angle differences run over -2 pi .. 2 pi, so an angle between the two directions above
    // the limit passes either way round (2 pi minus it is above pi): a smooth stroke's points
    // pass without the arc cosines. Near a limit the reference decides.
    if (clearly_wider(from(q2, q1), from(q2, q3), kCosTurn) && clearly_wider(from(q1, q0), from(q1, q2), kCosStraight))
        return true;
    return corner_by_angles(q0, q1, q2, q3);
}

// Bends q2 onto the circle through q0, q1 and q3 by the factor e, when q1-q2 turns and q0-q1-q2
// runs nearly straight; on packets or on the correction's points.
template <class P>
void bend_onto_circle(const P& q0, const P& q1, P& q2, const P& q3, double e)
{
    if (!corner(q0, q1, q2, q3))
        return;
    const line2d b01 = perpendicular_bisector(pos_of(q0), pos_of(q1));
    const line2d b13 = perpendicular_bisector(pos_of(q1), pos_of(q3));
    // On a straight line the bisectors are parallel: there is no circle to bend q2 onto. On a
    // nearly straight one the centre lies so far away that rounding, not the circle, would
    // move q2 (by up to hundreds of pixels); such a circle is a straight line for the stroke.
    const bool parallel = b01.vertical ? b13.vertical : !b13.vertical && b01.slope == b13.slope;
    const pos2d x = line2d_intersect(b01, b13);
    const double rho = pos2d_distance(pos_of(q0), x);
    const double d = pos2d_distance(pos_of(q2), x);
    if (parallel || !(d > 0 && rho > 0 && rho < kStraightRadius))
        return;
    const double t = rho / d;
    if (2.0 / 3.0 < t && t < 1.5) {
        q2.x = e * (x.x + (q2.x - x.x) * t) + (1 - e) * q2.x;
        q2.y = e * (x.y + (q2.y - x.y) * t) + (1 - e) * q2.y;
    }
}

#ifdef __SSE2__
// bend_onto_circle on the correction's points with the two bisectors' slopes, their
// perpendiculars and the two distances to the centre each worked out side by side in one
// instruction: the division and square root unit is what the correction waits for. Lines that
// are vertical or level take the plain way.
inline void bend_onto_circle_paired(const pos2d& q0, const pos2d& q1, pos2d& q2, const pos2d& q3, double e)
{
    if (!corner(q0, q1, q2, q3))
        return;
    if (q0.x == q1.x || q1.x == q3.x)
        return bend_onto_circle(q0, q1, q2, q3, e);
    // Lane 0: the line q0-q1; lane 1: the line q1-q3.
    const __m128d slope = _mm_div_pd(_mm_set_pd(q3.y - q1.y, q1.y - q0.y), _mm_set_pd(q3.x - q1.x, q1.x - q0.x));
    double slopes[2];
    _mm_storeu_pd(slopes, slope);
    if (slopes[0] == 0.0 || slopes[1] == 0.0)
        return bend_onto_circle(q0, q1, q2, q3, e);
    double m[2];
    _mm_storeu_pd(m, _mm_div_pd(_mm_set1_pd(-1.0), slope));
    if (m[0] == m[1])
        return;  // parallel bisectors
    const pos2d mid01 = midpoint(q0, q1), mid13 = midpoint(q1, q3);
    const double b01 = mid01.y - m[0] * mid01.x, b13 = mid13.y - m[1] * mid13.x;
    const double xx = -(b01 - b13) / (m[0] - m[1]);
    const double xy = m[0] * xx + b01;
    // Lane 0: q0 to the centre; lane 1: q2 to the centre.
    const __m128d dx = _mm_set_pd(xx - q2.x, xx - q0.x), dy = _mm_set_pd(xy - q2.y, xy - q0.y);
    double dist[2];
    _mm_storeu_pd(dist, _mm_sqrt_pd(_mm_add_pd(_mm_mul_pd(dx, dx), _mm_mul_pd(dy, dy))));
    const double rho = dist[0], d = dist[1];
    if (!(d > 0 && rho > 0 && rho < kStraightRadius))
        return;
    const double t = rho / d;
    if (2.0 / 3.0 < t && t < 1.5) {
        q2.x = e * (xx + (q2.x - xx) * t) + (1 - e) * q2.x;
        q2.y = e * (xy + (q2.y - xy) * t) + (1 - e) * q2.y;
    }
}
#else
inline void bend_onto_circle_paired(const pos2d& q0, const pos2d& q1, pos2d& q2, const pos2d& q3, double e)
{
    bend_onto_circle(q0, q1, q2, q3, e);
}
#endif

// A point pulled back toward where it was read.
inline pos2d pulled_back(pos2d q, pos2d orig, double k)
{
    return pos2d{k * orig.x + (1 - k) * q.x, k * orig.y + (1 - k) * q.y};
}

// correct_corner on packets.
void bend_corner(c_packet& q0, c_packet& q1, c_packet& q2, c_packet& q3, double e, double k)
{
    bend_onto_circle(q0, q1, q2, q3, e);
    q1.y = k * q1.orig_y + (1 - k) * q1.y;
    q1.x = k * q1.orig_x + (1 - k) * q1.x;
}

inline bool same_bits(pos2d a, pos2d b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The correction's passes run as chains: each step writes one point from points of the pass's
// input and the point the step before wrote, so a pass is one long chain of dependent divisions
// and square roots. The chain is cut in segments that run side by side: a later segment starts
// from a guess of the point before it, and once the segment before has ended its steps are
// redone from the true point until one writes the same bits as the guessed run did; the steps
// after that agree as well. The step of `slot` is step(slot, point before).
constexpr int kShortestSegment = 16;  // shorter ones would redo about as many steps as they save
template <int Segments, class Step>
void run_segments(pos2d* out, const pos2d* in, int first, int dir, int count, pos2d entry, const Step& step)
{
    // Segments of len steps from the entry and from guesses; the last one takes the rest.
    const int len = count / Segments;
    const int d = dir * len;
    pos2d a = entry, b = in[first + dir * (len - 1)], c = in[first + dir * (2 * len - 1)];
    for (int s = 0; s < len; ++s) {
        const int o = first + dir * s;
        a = step(o, a);
        b = step(o + d, b);
        if constexpr (Segments == 3)
            c = step(o + 2 * d, c);
        out[o] = a;
        out[o + d] = b;
        if constexpr (Segments == 3)
            out[o + 2 * d] = c;
    }
    pos2d& last = Segments == 3 ? c : b;
    for (int s = Segments * len; s < count; ++s) {
        const int o = first + dir * s;
        out[o] = last = step(o, last);
    }
    for (int g = 1; g < Segments; ++g) {
        pos2d before = out[first + dir * (g * len - 1)];
        const int end = g + 1 < Segments ? (g + 1) * len : count;
        for (int s = g * len; s < end; ++s) {
            const int o = first + dir * s;
            const pos2d v = step(o, before);
            if (same_bits(v, out[o]))
                break;
            out[o] = before = v;
        }
    }
}

// The chain in up to Segments segments, as many as its length allows.
template <int Segments, class Step>
void run_chain(pos2d* out, const pos2d* in, int first, int dir, int count, pos2d entry, const Step& step)
{
    static_assert(Segments == 2 || Segments == 3, "two or three segments");
    if constexpr (Segments == 3) {
        if (count >= 3 * kShortestSegment)
            return run_segments<3>(out, in, first, dir, count, entry, step);
    }
    if (count >= 2 * kShortestSegment) {
        run_segments<2>(out, in, first, dir, count, entry, step);
    } else {
        pos2d c = entry;
        for (int s = 0; s < count; ++s) {
            const int o = first + dir * s;
            out[o] = c = step(o, c);
        }
    }
}

// The input's first and last points stay.
inline void keep_ends(pos2d* out, const pos2d* in, int n)
{
    out[0] = in[0];
    out[n - 1] = in[n - 1];
}

// The corner pass backward, correct_corner (p[j], p[j+1], p[j+2], p[j+3]) for j from n - 4 down
// to 0, from `in` into `out`: p[j+2] is bent after the step before pulled it back, p[j+1]
// pulled back. The paired bend pays where chains run side by side; a lone chain waits for each
// result in turn, which the plain bend gives sooner.
template <class Bend>
void corner_pass_backward(pos2d* out, const pos2d* in, const pos2d* orig, int n, double e, double k, Bend bend)
{
    keep_ends(out, in, n);
    run_chain<2>(out, in, n - 2, -1, n - 3, in[n - 1], [=](int o, pos2d q3) {
        pos2d q2 = o == n - 2 ? in[o] : pulled_back(in[o], orig[o], k);
        bend(in[o - 2], in[o - 1], q2, q3, e);
        return q2;
    });
    out[1] = pulled_back(in[1], orig[1], k);
}

// The corner pass forward, correct_corner (p[j+3], p[j+2], p[j+1], p[j]) for j from 0 to n - 4.
template <class Bend>
void corner_pass_forward(pos2d* out, const pos2d* in, const pos2d* orig, int n, double e, double k, Bend bend)
{
    keep_ends(out, in, n);
    run_chain<2>(out, in, 1, 1, n - 3, in[0], [=](int o, pos2d q3) {
        pos2d q2 = o == 1 ? in[o] : pulled_back(in[o], orig[o], k);
        bend(in[o + 2], in[o + 1], q2, q3, e);
        return q2;
    });
    out[n - 2] = pulled_back(in[n - 2], orig[n - 2], k);
}

template <bool Forward>
void corner_pass(pos2d* out, const pos2d* in, const pos2d* orig, int n, double e, double k)
{
    const bool segmented = n - 3 >= 2 * kShortestSegment;
    auto paired = [](const pos2d& q0, const pos2d& q1, pos2d& q2, const pos2d& q3, double f) {
        bend_onto_circle_paired(q0, q1, q2, q3, f);
    };
    auto plain = [](const pos2d& q0, const pos2d& q1, pos2d& q2, const pos2d& q3, double f) {
        bend_onto_circle(q0, q1, q2, q3, f);
    };
    if (Forward)
        segmented ? corner_pass_forward(out, in, orig, n, e, k, paired) : corner_pass_forward(out, in, orig, n, e, k, plain);
    else
        segmented ? corner_pass_backward(out, in, orig, n, e, k, paired) : corner_pass_backward(out, in, orig, n, e, k, plain);
}

// The position passes: p[i+1] moves toward p[i] and p[i+2], then back toward its reading.
void position_pass_backward(pos2d* out, const pos2d* in, const pos2d* orig, int n, double w, double k)
{
    keep_ends(out, in, n);
    run_chain<3>(out, in, n - 2, -1, n - 2, in[n - 1], [=](int o, pos2d next) {
        const pos2d m = in[o], before = in[o - 1];
        double x = (1 - 2 * w) * m.x + w * before.x + w * next.x;
        double y = (1 - 2 * w) * m.y + w * before.y + w * next.y;
        x = (1 - k) * x + k * orig[o].x;
        y = (1 - k) * y + k * orig[o].y;
        return pos2d{x, y};
    });
}

void position_pass_forward(pos2d* out, const pos2d* in, const pos2d* orig, int n, double w, double k)
{
    keep_ends(out, in, n);
    run_chain<3>(out, in, 1, 1, n - 2, in[0], [=](int o, pos2d last) {
        const pos2d m = in[o], after = in[o + 1];
        double x = (1 - 2 * w) * m.x + w * last.x + w * after.x;
        double y = (1 - 2 * w) * m.y + w * last.y + w * after.y;
        x = (1 - k) * x + k * orig[o].x;
        y = (1 - k) * y + k * orig[o].y;
        return pos2d{x, y};
    });
}

}  // namespace

bool is_corner_reference(const c_packet& q0, const c_packet& q1, const c_packet& q2, const c_packet& q3)
{
    return corner_by_angles(q0, q1, q2, q3);
}

bool is_corner(const c_packet& q0, const c_packet& q1, const c_packet& q2, const c_packet& q3)
{
    return corner(q0, q1, q2, q3);
}

void smooth3(const c_packet& a, c_packet& b, const c_packet& c)
{
    smooth3_between(a, b, c, pull_back() * 0.0003);
}

void correct_corner(c_packet& q0, c_packet& q1, c_packet& q2, c_packet& q3, double e)
{
    bend_corner(q0, q1, q2, q3, e, pull_back() * 0.00002);
}

c_tablet::c_tablet(HWND owner) : c_tablet_base(owner)
{
    build(plain_levels, kPlain);
    build(correction_levels, kCorrection);
}

c_tablet::~c_tablet() = default;

void c_tablet::set_stroke_correction(int level_index, int strength, bool correction)
{
    correction_index = std::clamp(level_index, 0, kLevels - 1);
    smoothing_level = std::clamp(strength, 0, 8);
    table = correction ? correction_levels : plain_levels;
}

const c_hosei& c_tablet::level() const { return table[std::clamp(correction_index, 0, kLevels - 1)]; }

bool c_tablet::need_more()
{
    const int n = packets.size();
    if (n == 0)
        return true;
    double path = 0;
    for (int i = read_index; i + 1 < n; ++i)
        path += pos2d_distance(pos_of(*packets[i]), pos_of(*packets[i + 1]));
    if (!pen_down)
        return false;
    const int pending = n - read_index - 3;
    for (const c_hosei_data& rule : level().rules)
        if (rule.distance > path && pending < rule.count)
            return true;
    return false;
}

void c_tablet::hand_out() { c_tablet_base::next_packet(); }

void c_tablet::smooth_plain()
{
    const int first = std::max(read_index - 1, 0);
    const int n = packets.size() - first;
    if (n < 3)
        return;
    const double k = pull_back() * 0.0003;
    correction_point* p = load_block(first, n);
    for (int rep = 0; rep < 50; ++rep) {
        moved_point next{p[n - 1].x, p[n - 1].y, p[n - 1].pressure};
        for (int i = n - 3; i >= 0; --i) {
            correction_point& m = p[i + 1];
            smooth3_between(p[i], m, next, k);
            next = moved_point{m.x, m.y, m.pressure};
        }
        moved_point last{p[0].x, p[0].y, p[0].pressure};
        for (int i = 0; i <= n - 3; ++i) {
            correction_point& m = p[i + 1];
            smooth3_between(last, m, p[i + 2], k);
            last = moved_point{m.x, m.y, m.pressure};
        }
    }
    store_block(first, n);
}

correction_point* c_tablet::load_block(int first, int n)
{
    block_.resize(static_cast<size_t>(n));
    correction_point* p = block_.data();
    for (int j = 0; j < n; ++j) {
        const c_packet& q = *packets[first + j];
        p[j] = correction_point{q.x, q.y, q.orig_x, q.orig_y, q.pressure};
    }
    return p;
}

void c_tablet::store_block(int first, int n)
{
    for (int j = 0; j < n; ++j) {
        c_packet& q = *packets[first + j];
        q.x = block_[j].x;
        q.y = block_[j].y;
        q.pressure = block_[j].pressure;
    }
}

void c_tablet::smooth_plain_reference()
{
    for (int rep = 0; rep < 50; ++rep) {
        const int s = std::max(read_index - 1, 0);
        for (int i = packets.size() - 3; i >= s; --i)
            smooth3(*packets[i], *packets[i + 1], *packets[i + 2]);
        for (int i = s; i <= packets.size() - 3; ++i)
            smooth3(*packets[i], *packets[i + 1], *packets[i + 2]);
    }
}

bool c_tablet::step(void (c_tablet::*rework)())
{
    if (read_index > 0 && in_stroke) {
        if (need_more() || read_index >= packets.size())
            return false;
        (this->*rework)();
    } else if (read_index >= packets.size()) {
        return false;
    }
    hand_out();
    return true;
}

bool c_tablet::next_packet() { return step(&c_tablet::smooth_plain); }

bool c_tablet::next_packet_plain() { return step(&c_tablet::smooth_plain_reference); }

void c_tablet::correct_pending()
{
    const strength_spec& strength = kStrengths[std::clamp(smoothing_level, 0, 8)];
    const double a = level().a;
    const double k = pull_back() * 0.00002;
    const int first = std::max(read_index - 1, 0);
    const int n = packets.size() - first;
    if (n <= 0)
        return;
    const size_t size = static_cast<size_t>(n);
    for (std::vector<pos2d>* v : {&points_[0], &points_[1], &orig_})
        v->resize(size);
    pressure_.resize(size);
    pos2d* in = points_[0].data();
    pos2d* out = points_[1].data();
    for (int j = 0; j < n; ++j) {
        const c_packet& q = *packets[first + j];
        in[j] = pos2d{q.x, q.y};
        orig_[j] = pos2d{q.orig_x, q.orig_y};
        pressure_[j] = q.pressure;
    }
    const pos2d* orig = orig_.data();
    // Each pass reads `in` and writes `out`; then they swap.
    for (int rep = 0; rep < strength.repetitions; ++rep) {
        const double e = a * a * a * a * strength.f;
        if (n >= 4) {
            corner_pass<false>(out, in, orig, n, e, k);
            std::swap(in, out);
            corner_pass<true>(out, in, orig, n, e, k);
            std::swap(in, out);
        }
        const double w = strength.g * a * 0.0002;
        for (int round = 0; round < 7 && n >= 3; ++round) {
            position_pass_backward(out, in, orig, n, w, k);
            std::swap(in, out);
            position_pass_forward(out, in, orig, n, w, k);
            std::swap(in, out);
        }
    }
    // The pressure passes reach back no further than the last four packets.
    double* p = pressure_.data();
    const int from_pressure = std::max(packets.size() - 4 - first, 0);
    for (int round = 0; round < 5; ++round) {
        const double w = a * 0.05;
        for (int j = n - 3; j >= from_pressure; --j)
            p[j + 1] = (1 - 2 * w) * p[j + 1] + w * p[j] + w * p[j + 2];
        for (int j = from_pressure; j < n - 2; ++j)
            p[j + 1] = (1 - 2 * w) * p[j + 1] + w * p[j] + w * p[j + 2];
    }
    for (int j = 0; j < n; ++j) {
        c_packet& q = *packets[first + j];
        q.x = in[j].x;
        q.y = in[j].y;
        q.pressure = p[j];
    }
}

void c_tablet::correct_pending_plain()
{
    const strength_spec& strength = kStrengths[std::clamp(smoothing_level, 0, 8)];
    const double a = level().a;
    for (int rep = 0; rep < strength.repetitions; ++rep) {
        const double e = a * a * a * a * strength.f;
        int s = std::max(read_index - 1, 0);
        for (int i = packets.size() - 4; i >= s; --i)
            correct_corner(*packets[i], *packets[i + 1], *packets[i + 2], *packets[i + 3], e);
        s = std::max(read_index - 1, 0);
        for (int i = s; i < packets.size() - 3; ++i)
            correct_corner(*packets[i + 3], *packets[i + 2], *packets[i + 1], *packets[i], e);
        for (int pass = 0; pass < 7; ++pass) {
            const double w = strength.g * a * 0.0002;
            const double k = pull_back() * 0.00002;
            s = std::max(read_index - 1, 0);
            for (int i = packets.size() - 3; i >= s; --i)
                smooth_position(*packets[i], *packets[i + 1], *packets[i + 2], w, k);
            s = std::max(read_index - 1, 0);
            for (int i = s; i < packets.size() - 2; ++i)
                smooth_position(*packets[i], *packets[i + 1], *packets[i + 2], w, k);
        }
    }
    for (int pass = 0; pass < 5; ++pass) {
        const double w = a * 0.05;
        int s = std::max({packets.size() - 4, read_index - 1, 0});
        for (int i = packets.size() - 3; i >= s; --i)
            smooth_pressure(*packets[i], *packets[i + 1], *packets[i + 2], w);
        s = std::max({packets.size() - 4, read_index - 1, 0});
        for (int i = s; i < packets.size() - 2; ++i)
            smooth_pressure(*packets[i], *packets[i + 1], *packets[i + 2], w);
    }
}

bool c_tablet::correction_step() { return step(&c_tablet::correct_pending); }

bool c_tablet::correction_step_plain() { return step(&c_tablet::correct_pending_plain); }

void c_tablet::run_levels(bool collect)
{
    if (collect) {
        settled.resize(0);
        tentative.resize(0);
    }
    const int32_t entry_read = read_index;
    while (correction_step())
        if (collect)
            settled.push_back(packets[read_index - 1]);
    const int32_t kept_index = correction_index;
    const int32_t kept_read = read_index;
    for (int lvl = std::clamp(correction_index, 0, kLevels - 1) - 1; lvl >= 1; --lvl) {
        correction_index = lvl;
        while (correction_step())
            if (collect)
                tentative.push_back(packets[read_index - 1]);
    }
    while (collect && read_index < packets.size())
        tentative.push_back(packets[read_index++]);
    correction_index = kept_index;
    read_index = collect ? kept_read : entry_read;
}

int c_tablet::collect_corrected()
{
    run_levels(true);
    return packets.size();
}

int c_tablet::advance_corrected()
{
    run_levels(false);
    return packets.size();
}

}  // namespace paint
