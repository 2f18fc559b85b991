#pragma once
// The brush engine: turns strokes of pen samples into paint on a picture. Callers begin a stroke
// on a picture, feed samples (or bezier segments) and end it; the engine chooses the brush type
// named by the stroke brush, keeps the stroke colour, the pressure tables, the work buffers and
// the tip factories, snaps samples to the picture's ruler, records strokes on vector layers and
// opens and closes the picture's paint operation.
//
// The brush_engine area holds the brush engine above the picture: BrushEngine (the stroke protocol,
// stroke colour, stamps, snapping to a straight or curve ruler, vector-stroke recording and replay,
// checkpoints), the brush types with their stroke pipeline (smoothing, subdivision, spacing and
// spray walks, lattice, one-pixel filter, the dab through the kernels), the tip factory and its
// holder (resampled, cached and turned tips, lent tips), the coverage and colour work buffers with
// prepare_dab and the mixing rows, the dab helpers, the choice of a stroke's kernel, the fills (a
// mask, its textured form, the whole layer through the selection) and the linear and radial
// gradients, the jitter table, where a dab's copies go (symmetry, division of the picture, the
// jitter table, random size, the tip angle), a dab's rows on the "drawbitmap2" workers and the blur
// pass, the brush type families (patterns, particles, the lifted tip, connecting lines, the letter
// tip).
//
// Pen samples. BrushEngine::begin_stroke opens the paint bracket and chooses the brush type named
// by the stroke brush's n22; each pen_move (snapped to a shown ruler: a straight line, or the
// nearest point of the picture's current ruler sub-path; recorded on a vector layer) goes to the
// type, which smooths the samples into cubics through a window of three points, subdivides them
// into chords under half a pixel, and walks each chord placing dabs trunc(n3) x r / 128 apart (the
// remainder carried into the next chord and stroke). A repeated sample adds nothing to the window,
// and pressures are clamped to the tables' 0 .. 4096 before any read. end_stroke tells a recorder
// program, hands a recording to its layer, re-composites and closes the bracket.
//
// A dab. The type turns a dab of the walk into its pattern (place_dab; the letter type lends the
// factory its glyph for one dab, ST connects each sample to kept samples in pen_move); each dab
// goes through the picture's symmetry and division copies (dab_placement.h), then draw_dab jitters
// its place and size and takes the tip angle (rotation mode, oscillation, spin, pen tilt, minus the
// view's rotation). The tip factory gives the dab's tip (brush_bitmap_factory.h: resampled at its
// exact size and sub-pixel offset up to 60 pixels, a cached copy above, or turned, the dab moved
// out by the turned tip's margin); c_brush_data::prepare_dab multiplies it with opacity, selection
// and texture into the coverage buffer; then each row is a brush_span that the stroke's kernel
// (stroke_kernel) and the row operations blend into the sheet cells (brush_kernels.h), on the
// "drawbitmap2" workers for dabs taller than 18 rows (dab_rows.h), and the blur pass follows. Cells
// a type reads beside the rectangles its stroke prepared (the stroke eraser's and the paint-scaled
// jitter's probes, the colour pick-up, the blur's neighbours, the particles' probes, the least
// painted point, the cells under ST's kept points) are read through sheet_cells, which first brings
// a stale block in as the stroke would load it (Pic::load_sheet_block_for_reading: state 2, no undo
// copy, no write-back), so that no read sees what an earlier operation left in the sheet; a block
// the stroke opened is read as it stands. These reads run on the calling thread, before or after a
// dab's rows.
//
// A vector stroke run again. A recording keeps, besides the samples, brush and colour, the state
// its stroke started from (stroke_start.h: the type's spacing remainder, smudge stages and
// particles, the alpha-mix level, where the jitter table and the random generator stood).
// Transforming, deleting and restoring strokes (pic_vector_strokes.h, undo kinds 32 to 35) run a
// stroke again through the engine: replay_recorded_stroke feeds the recorded samples anew from that
// state (its paint record is taken off the stack again), render_vector_stroke draws the bezier path
// and sets the stroke's re-render flag, so that a stroke brought back is drawn from its path again.
// A stroke read from a file has no such state and runs from a fresh one (stroke_start.h).
// Both put the live state back at their end: strokes drawn later paint as if the run had not
// happened, and a stroke brought back paints the pixels it had.
#include <cstdint>
#include <memory>
#include <vector>

#include "paint/brush/brush_kernels.h"
#include "paint/brush/pressure_table.h"
#include "paint/brush_engine/brush_bitmap_factory.h"
#include "paint/brush_engine/brush_color_data.h"
#include "paint/brush_engine/brush_data.h"
#include "paint/brush_engine/brush_type.h"
#include "paint/brush_engine/engine_fill_bridge.h"
#include "paint/picture/share_pace.h"
#include "paint/seams/color_services.h"
#include "paint/seams/stroke_replay.h"

namespace vec {
struct PathItem;
}

namespace paint {

class Pic;
class cpu_share;
class c_brush;
class c_pen_points;
template <class T>
class c_bitmap;
template <class T>
class c_bitmap_shift;
class c_vec_object;

class BrushEngine : public CBrushEngine {
public:
    // The work buffers are sized for 1.5 x the maximum brush size setting; kv_bad_alloc when
    // they cannot be had. Installs itself as the receiver of the current brush's tip.
    BrushEngine();
    ~BrushEngine() override;

    // The stroke protocol: begin_stroke, samples or bezier segments, end_stroke. Virtual, so
    // that the tools that drive it can be tested against a double.
    void begin_stroke(Pic* picture, void* view, int tool) override;
    void begin_stroke_core(Pic* picture, void* view, int tool);
    void pen_down(double x, double y, double pressure, double time) override;
    void pen_move(double x, double y, double pressure, double time) override;
    void pen_up(double x, double y, double pressure, double time) override;
    virtual void draw_bezier_segment(pos2d p0, pos2d c1, pos2d c2, pos2d p1, double pressure_a, double pressure_b);
    void draw_bezier_halves(pos2d p0, pos2d c1, pos2d c2, pos2d p1, double pressure_start, double pressure_mid,
                            double pressure_end);
    // Ends the stroke. A stroke ended by end_stroke_in_frames whose end still waits is finished
    // instead, at once.
    void end_stroke() override;
    // The freehand release's end: a refresh within a paced refresh's share, then the end at once
    // when that leaves nothing owed, as a program that keeps up with its input always does. A
    // program behind its input owes more than a share: the rest goes on in paced refreshes, as
    // a backlog's moves do, and the picture's paint ends (its undo record) after the last. The
    // picture keeps painting meanwhile (Pic::stroke_end_waits); whatever needs the stroke closed
    // finishes it at once: the next stroke, a command, undo, saving, a script, a plug-in.
    // Without an event loop it ends now.
    virtual void end_stroke_in_frames();
    virtual void flush_stroke_tiles();
    virtual void save_stroke_checkpoint();
    virtual void restore_stroke_checkpoint();
    // The provisional tail of a corrected stroke, fed after the checkpoint's save and put back
    // unseen by the next feed unless the picture is refreshed first. A fast pointer feeds several
    // times a refresh; so when the stroke's dabs leave nothing a later dab reads
    // (c_brush_type::dabs_leave_no_trace), the tail's moves are kept and drawn, with the
    // checkpoint's restore, only when something needs the sheet: a refresh, a sample or segment
    // that follows, a new checkpoint or the stroke's end. Restoring or flushing first drops them.
    void begin_provisional_tail();
    // Restores the checkpoint now, or keeps it with the tail's moves.
    void end_provisional_tail();
    virtual void refresh_picture();
    // refresh_picture at most once per share of a screen frame: it is held in the picture, and
    // when the last refresh of the stroke is a share old (or there was none) it runs once the
    // input waiting now has been handled (moves that waited share it); else by a timer a share
    // after the last refresh, at the stroke's end, or before something reads the picture. Only
    // when the painting since the last refresh has taken a frame's worth of the thread's time
    // (a backlog of moves) does it run in the input's own handler. Without an event loop it runs
    // now. See frame_refresh.cpp.
    void refresh_picture_in_frame();
    // The timer's tick: the held refresh, or the timer stops when none is held.
    void run_held_refresh();

    void set_stroke_color(Rgb rgb);
    c_brush* stroke_brush() const;
    void stroke_color_source(brush_span& span, dab_color colour);
    void update_tip(BrushBitmap* tip, int count) { tip_factories.update_tip(tip, count); }
    // Makes the tip the factory's source, and builds the chain of halved copies below it so that
    // small dabs resample from a copy a little larger than themselves, not from the whole tip.
    void set_tip_source(BrushBitmap* tip);
    void refresh_pressure_tables() { pressure_tables.update_pressure_tables(stroke_brush()); }
    // The kernel of the running stroke from the tool and the stroke brush.
    brush_kernel stroke_kernel() const;
    // The kernel for fills with the stroke brush.
    brush_kernel plain_kernel() const;
    // Moves the point onto the ruler the picture shows: the straight line through ruler_p0 and
    // ruler_p1, or the curve of the picture's current ruler sub-path.
    void snap_to_ruler(double& x, double& y) const;

    void replay_recorded_stroke(Pic* picture, void* view, c_pen_points* record) override;
    c_vec_object* render_vector_stroke(Pic* picture, void* view, c_pen_points* record) override;

    // Fills inside the running stroke (brush_fills.cpp). The mask is 8-bit, 255 full, in picture
    // coordinates; the rectangle [x0, x1) x [y0, y1) is clipped to the picture and the mask;
    // opacity 0 to 256. Nothing without a picture and its working sheet.
    void fill_with_mask(const c_bitmap_shift<unsigned char>& mask, int x0, int y0, int x1, int y1, int opacity,
                        brush_kernel kernel);
    void fill_mask_bitmap(c_bitmap<unsigned char>& mask, int x0, int y0, int x1, int y1, int opacity,
                          brush_kernel kernel);
    // The colour comes from the colour ramp through the texture, repeated from the origin.
    void fill_with_mask_textured(const c_bitmap_shift<unsigned char>& mask, int x0, int y0, int x1, int y1,
                                 int opacity, const c_bitmap<unsigned char>& texture, brush_kernel kernel);
    void fill_mask_textured(c_bitmap<unsigned char>& mask, int x0, int y0, int x1, int y1, int opacity,
                            const c_bitmap<unsigned char>& texture);
    // The whole current layer, or the selection, with the selected colour.
    void fill_layer();
    // Gradients over the picture (brush_gradients.cpp); nothing when the two points coincide.
    void fill_linear_gradient(pos2d p0, pos2d p1);
    void fill_radial_gradient(pos2d centre, pos2d edge);

    int32_t ruler_kind = 0;
    double ruler_p0[2] = {0, 0};
    double ruler_p1[2] = {0, 0};
    int32_t pen_orientation[3] = {0, 0, 0};
    std::unique_ptr<c_pen_points> recording;
    int32_t tool = 0;
    uint8_t first_chord = 0;
    BrushBitmapFactory tip_factories;
    c_brush_data brush_data;
    c_brush_color_data color_data;
    alpha_mix_state alpha_mix;
    std::vector<std::unique_ptr<c_brush_type>> brush_types;
    Pic* picture = nullptr;
    // When the running stroke last refreshed its picture through refresh_picture_in_frame, and
    // the timer that runs a held refresh (0: none).
    bool refreshed_in_stroke = false;
    uint32_t last_refresh = 0;
    uintptr_t held_refresh_timer = 0;
    // The thread's processor time (kv_thread_cpu_us) at the stroke's start or its last refresh.
    uint64_t cpu_at_refresh = 0;
    c_brush_type* current_type = nullptr;
    c_brush* brush = nullptr;
    uint16_t stroke_color[4] = {0, 0, 0, 0};  // B, G, R, A
    uint16_t stroke_count = 0;
    // The final pass of a stroke: set by the freehand release before its last packet feed.
    uint8_t ending = 0;
    // The tablet's button word at the freehand press, and the release flag set by the release.
    int32_t button_word = 0;
    uint8_t released = 0;
    c_pressure_tables pressure_tables;
    bool shift_held = false;  // the eraser key state the canvas view reports
    // Rows of dabs taller than 18 go to the "drawbitmap2" workers; off, every dab is drawn on
    // the calling thread (for measuring and comparing the two).
    bool threaded_rows = true;
    c_engine_fill_bridge fill_bridge{*this};  // published as the fill tools' engine
    // A gradient's rows: B, G, R and the coverage of each pixel, allocated with the picture's
    // width for one gradient.
    std::vector<uint16_t> gradient_colors;
    std::vector<uint16_t> gradient_alpha;

private:
    enum class sample_kind { down, move, up };
    void feed(sample_kind kind, double x, double y, double pressure, double time);
    void start_recording();
    void finish_recording();
    void replay_points(const c_pen_points& record);
    // The record's brush and colour become the stroke's, and the recording's when one runs.
    void use_record_brush(const c_pen_points& record);
    void draw_path_segment(const vec::PathItem& a, const vec::PathItem& b);
    void gradient_write_row(int y, int x0, int x1, brush_kernel kernel);
    // refresh_picture, noted as the stroke's last; its tail, flush, re-composite and giving back
    // within the microseconds of the thread's processor time given (0: all that is owed), the rest
    // held and queued. to_screen: the view's pixels are sent to the screen before the rest is
    // queued, not left to the view's paint, which waits behind the window system's input.
    void refresh_picture_now(uint32_t recomposite_share, bool to_screen = false);
    // Holds a refresh of all that is owed in the picture, unless one is held.
    void hold_refresh();
    // The first part of a stroke's end, all but the picture's: the tail, the logs, the type's end.
    void close_stroke();
    // The picture's part: all that is owed re-composited, the paint ended, the picture let go.
    void end_paint_now();
    // A stroke whose end waits ends now, all that is owed at once.
    void finish_ended_stroke();
    // Forgets the held refresh and stops its timer.
    void drop_held_refresh();
    void stop_held_refresh_timer();

    bool snapping = true;
    // The microseconds of processor time the next refresh_picture may spend drawing the tail,
    // writing the sheet back and re-compositing (0: all that is owed).
    uint32_t recomposite_share_us = 0;
    // The next refresh_picture leaves the provisional tail waiting (a backlog's refresh in a move's
    // handler, but the stroke's first: more moves follow at once, which put the tail back undrawn).
    bool refresh_leaves_tail = false;
    // The stroke was ended by end_stroke_in_frames and its picture's paint ends after the
    // refreshes of what it still owes.
    bool end_waits = false;

    // A move of the kept provisional tail, with the pen's orientation it came with.
    struct tail_move {
        double x, y, pressure, time;
        int32_t orientation[3];
    };
    std::vector<tail_move> tail_moves;
    bool keeping_tail = false;  // the tail's moves are being kept
    bool tail_waits = false;    // kept moves and the held checkpoint wait to be drawn
    void draw_waiting_tail();
    void draw_waiting_tail(const cpu_share& share);
    // What a large page of the sheet brought in takes of a refresh's share: its first touch can
    // cost milliseconds of the system's work, so until one is measured it is taken as dear as a
    // share (it goes only as a refresh's first piece of work).
    cost_estimate page_in_cost{kv_share_unknown_cost_us};
    // Brings in the sheet's memory of the rows a tail move may paint, a large page at a time while
    // the pace lets it; whether all of it is in.
    bool sheet_rows_in(const tail_move& move, share_pace& pace);
    void drop_waiting_tail();
};

// The process-wide engine (null before the application makes it).
BrushEngine* brush_engine();
void set_brush_engine(BrushEngine* engine);
// The kernel tools and scripts fill with: the engine's plain kernel, or the normal kernel while
// there is no engine.
brush_kernel brush_pixel_kernel_plain();

// The current type's cancel; nothing without an engine or type.
void cancel_brush_type();
// The current type's records_points; true without an engine or type.
bool brush_type_records_points();

}  // namespace paint
