#pragma once
// A brush type: how the pen samples of one stroke become dabs. The base smooths the samples into
// cubic curves, subdivides them into chords shorter than half a pixel, walks each chord placing
// dabs at the brush's spacing (or in time when spraying), snaps dabs to a lattice, filters
// one-pixel dabs into clean lines and draws each dab through the stroke's kernel.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "paint/base/geometry.h"
#include "paint/bitmap/be_bitmap.h"
#include "paint/brush/brush_kernels.h"
#include "paint/brush_engine/dab_colour_pickup.h"
#include "paint/brush_engine/dab_placement.h"
#include "paint/brush_engine/sheet_cells.h"
#include "paint/tiles/tile_range.h"

namespace paint {

class BrushBitmap;
class BrushEngine;
class Pic;
class c_brush;
class c_paper;
struct brush_span;

// A chord of the smoothing window: its vector, length and unit vector (zero for length 0).
struct window_chord {
    pos2d v{0, 0};
    double length = 0;
    pos2d unit{0, 0};
};

// A colour of three u16 channels R, G, B, each a byte x 256.
struct dab_color {
    uint16_t r = 0, g = 0, b = 0;
};

class c_brush_type {
public:
    explicit c_brush_type(int32_t id) : type_id(id) {}
    virtual ~c_brush_type();
    c_brush_type(const c_brush_type&) = delete;
    c_brush_type& operator=(const c_brush_type&) = delete;

    // The selected colour.
    virtual dab_color current_color();
    virtual bool records_points() { return true; }
    virtual void cancel() {}
    virtual void mixed_color_at(brush_span& span, dab_color colour);
    virtual void draw_dab(double x, double y, double radius, dab_color colour, brush_kernel kernel);
    virtual void dispatch_dab(double x, double y, double radius, dab_color colour);
    virtual void symmetry_copies(double x, double y, double radius, dab_color colour);
    virtual void place_dab(double x, double y, double radius, dab_color colour);
    virtual bool draw_segment(double x0, double y0, double pr0, double x1, double y1, double pr1, double t0,
                              double t1);
    virtual void smooth3(double x, double y, double pressure, double time);
    virtual void pen_down(double x, double y, double pressure, double time);
    virtual void pen_move(double x, double y, double pressure, double time);
    virtual void pen_up(double x, double y, double pressure, double time);
    virtual void flush_smoothing(double x, double y, double pressure, double time);
    virtual void begin_stroke();
    virtual void end_stroke();
    virtual uint16_t* color_source();
    virtual void reset_points() {}
    // Whether the type draws its dabs through this pipeline alone, with no state of its own.
    virtual bool draws_plain_dabs() const { return false; }

    // The cubic a, b, c, d (x, y pairs) subdivided until all four points of a piece lie within
    // half a pixel of its start in both axes, each such chord drawn with draw_segment. Pieces
    // outside the picture (by the brush size) are left out; a cubic with a point that is not a
    // finite number draws nothing, and halving stops at a depth no real curve needs.
    void draw_bezier(const pos2d& a, const pos2d& b, const pos2d& c, const pos2d& d, double pa, double pb, double ta,
                     double tb, int depth = 0);
    // Checkpoints of the smoothing and spacing state; restore first draws the held tail out to
    // the window's newest point (with smoothing, unless the stroke is ending), then puts the
    // state back. flush_tiles puts back the sheet blocks saved since the checkpoint.
    void save_checkpoint();
    void restore_checkpoint();
    // Puts the checkpoint's state back and lets go of it, drawing nothing.
    void put_back_checkpoint();
    void flush_tiles();
    // Whether the stroke's dabs leave nothing behind, besides the smoothing and spacing state a
    // checkpoint puts back, that a later dab reads: no random draws, running colour or alpha
    // level, spin, spray clock, pending one-pixel dab, first-dab stamp or eraser target still to
    // choose, and no cells read beside the dab. Dabs drawn after a checkpoint and put back unseen
    // then change nothing, and need not be drawn at all.
    bool dabs_leave_no_trace() const;
    // The picture wrote the sheet's tiles back: the next dab marks its tiles again.
    void forget_prepared_tiles() { prepared_pic = nullptr; }
    // Brings the rectangle's tiles into the working sheet for the stroke, and while a checkpoint
    // is held keeps an untouched copy of each of its blocks.
    void prepare_tiles(int x, int y, int w, int h);

    struct checkpoint_state {
        int32_t point_count = 0;
        pos2d p0, p1, p2;
        double t1 = 0, t2 = 0, carry = 0, p1_pressure = 0;
    };

    uint8_t checkpoint_held = 0;
    double carry = 0;
    double pen_x = 0, pen_y = 0, pen_pressure = 0;
    int32_t segment_rect[4] = {0, 0, 0, 0};
    int32_t point_count = 0;
    pos2d p0, p1, p2;
    double t1 = 0, t2 = 0;
    double p1_pressure = 0;
    checkpoint_state checkpoint;
    // The direction of the current chord in radians: -atan2(dy, dx) as -acos(dx / L) for dy >= 0
    // and acos(dx / L) below, 0 for a chord of length 0.
    // Worked out when first asked for: most dabs never turn their tip.
    double direction();
    uint8_t smoothing = 0;
    uint8_t spray = 0;
    double next_spray_time = 0;
    brush_kernel kernel = brush_px_normal;
    int32_t type_id = 0;
    BrushEngine* engine = nullptr;
    c_brush* brush = nullptr;
    double dab_pressure = 0;
    double opacity_scale = 1.0;
    uint8_t pixel_reset = 1;
    pos2d last_pixel, pending_pixel;
    double last_pixel_radius = 0, pending_radius = 0;
    double dab_opacity = 255.0;
    uint8_t first_dab = 0;
    int32_t dab_count = 0;
    smudge_stages smudge;  // mix modes 3 and 4; kept from stroke to stroke
    dab_spin spin;         // the tip's oscillation and spin; kept from stroke to stroke

protected:
    // The pressure-table value of table k at a pressure (clamped to 0 .. 4096).
    int table_value(int k, double pressure) const;
    // The dab radius at a pressure, from the size curve when the pressure-size switch is on.
    double radius_at(double pressure) const;
    // The dab opacity at a pressure (0 .. 256 scale of n2).
    double opacity_at(double pressure) const;

private:
    // The smoothing window's step for a sample n: the second point, or the curve from p1 to p2
    // (after the virtual p0 when the third point arrives), then the window moves on to n.
    void window_step(double x, double y, double pressure, double time);
    // The provisional stroke drawn out to the window's newest point when a checkpoint is put
    // back, so that the stroke shown reaches the pen: the window steps on with its newest point
    // repeated, which the repeated-sample guard of smooth3 would drop.
    void draw_held_tail();
    void halve_bezier(const pos2d& a, const pos2d& b, const pos2d& c, const pos2d& d, double pa, double pb, double ta,
                      double tb, int depth, bool inside);
    void draw_bezier_piece(const pos2d& a, const pos2d& d, double pa, double pb, double ta, double tb);
    void spacing_walk(double x0, double y0, double pr0, double x1, double y1, double pr1);
    void spray_walk(double x0, double y0, double pr0, double x1, double y1, double pr1, double t0, double t1);
    void one_pixel_dab(double x, double y, double radius, dab_color colour);
    // One copy of a dab, after its border's inner dab when the kernel draws a border.
    void draw_dab_and_border(double x, double y, double radius, dab_color colour);
    // The tip angle of the next dab (radians, screen-relative); advances the spin every dab.
    double next_tip_angle();
    tip_angle_inputs spin_inputs() const;
    // The tip of a dab of radius r whose top-left cell is (left, top) at offsets fx, fy: turned
    // by the tip angle when the brush rotates its tip (left and top then move out by the turned
    // tip's margin), one pixel for small aliased dabs. Null when there is none.
    BrushBitmap* dab_tip(double x, double y, double r, double fx, double fy, int& left, int& top);
    // Before a dab: the texture's ramp colour replaces the dab colour (n21 = 2), the mix modes
    // let the pen colour and the canvas under the dab into the running colour, then the colour
    // jitter moves it.
    void pick_up_color(const sheet_cells& sheet, int x, int y, dab_color& colour);
    // Mix mode 1 lets the pen colour and the canvas cell into the running colour; modes 3 and 4
    // pass them through the smudge cascade.
    void mix_running_color(const be_cell& cell, dab_color colour, int mode);
    void composite_dab_rows(int left, int top, dab_color colour, brush_kernel kernel, int side);
    // What the rows of one dab share, gathered once per dab (brush_type_dab.cpp).
    struct dab_rows_setup;
    void dab_row(const dab_rows_setup& setup, int row);
    bool composite_small_dab(const dab_rows_setup& setup, int row0, int row1);

    pos2d chord{0, 0};  // the current chord's dx, dy
    double chord_direction = 0;
    bool direction_known = true;
    // The last smoothed segment's second and third chords, the tangent between them and the
    // turn at their joint: the next segment's first two when the window moves on by one.
    struct smoothing_memo {
        window_chord chords[2];
        pos2d tangent{0, 0};
        double turn = 0;
        bool valid = false;
    };
    smoothing_memo window_memo;
    // A rectangle of a block's cells, in the block's own coordinates: columns x0 .. x1 - 1, rows
    // y0 .. y1 - 1.
    struct block_part {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    };
    // Of a sheet block, the part that the rectangles prepared while a checkpoint is held cover
    // (grown to their bounding box), copied as it was when first covered. Every write while the
    // checkpoint is held lies in a prepared rectangle, so the rest of the block is untouched.
    struct saved_block {
        std::unique_ptr<be_cell[]> cells;
        block_part part;
    };
    // The sheet blocks saved while a checkpoint is held, by block column and row; when they are
    // put back their storage waits in spare_blocks for the next checkpoint's.
    std::map<std::pair<int, int>, saved_block> saved_blocks;
    void save_more_of_block(be_bitmap& sheet, int col, int row, saved_block& saved, const block_part& want);
    static void copy_block_part(be_bitmap& sheet, int col, int row, be_cell* cells, const block_part& part,
                                bool to_sheet);
    std::vector<std::unique_ptr<be_cell[]>> spare_blocks;
    // The tiles last prepared for painting, in which picture and paint operation: preparing a
    // tile again in the same operation changes nothing, so a chord or dab within them skips
    // the picture's work. Forgotten at every stroke start.
    const Pic* prepared_pic = nullptr;
    int32_t prepared_stroke = 0;
    tile_range prepared;
};

// The brush type that draws the dab itself.
class c_bt_normal : public c_brush_type {
public:
    c_bt_normal() : c_brush_type(1) {}
    bool draws_plain_dabs() const override { return true; }
};

}  // namespace paint
