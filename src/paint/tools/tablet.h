#pragma once
// The pen tablet that steadies a stroke. While the pen is down it holds the newest packets back
// until enough of the path is known, smooths the pending part again and again, and only then
// hands out the oldest pending packet. Plain mode: `next_packet` after a three-point smoothing.
// Correction mode (the brush's correction switch): the canvas view drives `collect_corrected`
// and `advance_corrected`, which bend corners onto the circle through their neighbours and then
// smooth positions and pressure. How much is held back and how strongly the path is corrected
// is set at each pen-down from the current brush.
#include <cstdint>
#include <vector>

#include "paint/base/geometry.h"
#include "paint/tools/tablet_base.h"

namespace paint {

// One hold-back rule: while the pending path is shorter than `distance` pixels, up to `count`
// packets wait.
struct c_hosei_data {
    double distance;
    int32_t count;
};

// A pending packet's position, its reading and its pressure, as the plain mode's smoothing works
// on them: side by side in one block instead of behind the packets' pointers.
struct correction_point {
    double x, y, orig_x, orig_y, pressure;
};

// One level: its rules in order and the correction strength factor `a`.
class c_hosei {
public:
    virtual ~c_hosei() = default;
    std::vector<c_hosei_data> rules;
    double a = 1.0;
};

class c_tablet : public c_tablet_base {
public:
    static constexpr int kLevels = 15;

    explicit c_tablet(HWND owner);
    ~c_tablet() override;

    // True while the packets must still be held back.
    virtual bool need_more();
    // The stroke's bookkeeping stays until the next stroke begins.
    void end_stroke() override {}
    bool next_packet() override;
    // The same through the plain smoothing over the packets themselves: the reference that
    // next_packet agrees with to the bit.
    bool next_packet_plain();
    // The correction mode's step: hands out the next packet.
    bool correction_step();
    // The same through the plain passes over the packets themselves: the reference that
    // correction_step agrees with to the bit.
    bool correction_step_plain();
    // Fills `settled` (final from now on) and `tentative` (recomputed at the next call);
    // answers the packet count.
    virtual int collect_corrected();
    // Runs the correction over the pending packets without handing any out.
    virtual int advance_corrected();

    // The pen-down settings from the brush: its "correct" level minus 1, its correction
    // strength and its correction switch; out-of-range values are clamped to the tables.
    void set_stroke_correction(int level_index, int strength, bool correction);
    // The level in use.
    const c_hosei& level() const;

    c_hosei plain_levels[kLevels];
    c_hosei correction_levels[kLevels];
    const c_hosei* table = correction_levels;
    int32_t correction_index = 4;
    int32_t smoothing_level = 3;
    // Written by the canvas view: the packets of one correction window, and after how many
    // packets the view re-runs the corrected tail.
    int32_t correction_window = 0;
    int32_t redo_interval = 0;
    ptrvector<c_packet> settled;    // not owning
    ptrvector<c_packet> tentative;  // not owning

private:
    // Hands out the next packet, reworking the pending ones first unless it is the first.
    bool step(void (c_tablet::*rework)());
    // The correction at the level in use, then at each lower one for the tentative tail; with
    // `collect` the packets handed out are listed.
    void run_levels(bool collect);
    void hand_out();
    // The plain mode's smoothing of the pending packets, on a copy of them in one block, and the
    // same on the packets themselves.
    void smooth_plain();
    void smooth_plain_reference();
    // The pending packets from first on (n of them) copied into the block, and back.
    correction_point* load_block(int first, int n);
    void store_block(int first, int n);
    // The corner, position and pressure passes over the pending packets, on copies of them that
    // each pass reads and writes in turn, and the same on the packets themselves.
    void correct_pending();
    void correct_pending_plain();

    std::vector<correction_point> block_;
    // The correction's points: two position buffers the passes read and write in turn, the
    // readings and the pressures.
    std::vector<pos2d> points_[2];
    std::vector<pos2d> orig_;
    std::vector<double> pressure_;
};

// Pulls q2 onto the circle through q0, q1 and q3 when q1-q2 turns sharply and q0-q1-q2 runs
// nearly straight, by the factor e; q1 is always pulled back toward where it was read.
void correct_corner(c_packet& q0, c_packet& q1, c_packet& q2, c_packet& q3, double e);
// The corner test: the turn at q2 between q1 and q3 above 19.8 degrees and q0-q1-q2 straighter
// than 158.2 degrees, as angle differences about q2 and q1. The reference twin always takes the
// arc cosines; the other decides the clear cases from the dot product.
bool is_corner_reference(const c_packet& q0, const c_packet& q1, const c_packet& q2, const c_packet& q3);
bool is_corner(const c_packet& q0, const c_packet& q1, const c_packet& q2, const c_packet& q3);
// b moves toward its neighbours a and c (position and pressure), then back toward its reading.
void smooth3(const c_packet& a, c_packet& b, const c_packet& c);

}  // namespace paint
