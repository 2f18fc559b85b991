/*
 * Each override writes its log entry before anything else, so a call shows up even when it is not
 * forwarded or ends in a throw. The engine double also keeps the arguments of pen moves and curves
 * for a test to read back, and can be told to fail at the end of a stroke. The tablet double
 * ignores the device and replaces the correction pass with a plain split of the packets.
 */
#pragma once
// Doubles that record what the canvas view and the controller ask of the brush engine and the
// tablet, in the call log the stand-ins write (so that the order across them shows), and pass the
// calls on to the real engine unless told not to.
#include <array>
#include <string>
#include <vector>

#include "paint/base/kv_bad_alloc.h"
#include "paint/brush_engine/brush_engine.h"
#include "paint/canvas/call_log.h"
#include "paint/tools/tablet.h"

// The tool is no argument of the call but the value in force when the curve was drawn. The field
// order matters, as the engine double fills this by position.
struct bezier_call {
    pos2d p0, c1, c2, p1;
    double pressure_a, pressure_b;
    int tool;
};

class recording_engine : public paint::BrushEngine {
public:
    void begin_stroke(paint::Pic* pic, void* view, int kind) override
    {
        paint::log_canvas_call("engine_begin_stroke " + std::to_string(kind));
        if (forward)
            BrushEngine::begin_stroke(pic, view, kind);
    }
    void pen_down(double x, double y, double pressure, double time) override
    {
        paint::log_canvas_call("engine_pen_down");
        if (forward)
            BrushEngine::pen_down(x, y, pressure, time);
    }
    void pen_move(double x, double y, double pressure, double time) override
    {
        paint::log_canvas_call("engine_pen_move");
        moves.push_back({x, y, pressure});
        if (forward)
            BrushEngine::pen_move(x, y, pressure, time);
    }
    void pen_up(double x, double y, double pressure, double time) override
    {
        paint::log_canvas_call("engine_pen_up");
        if (forward)
            BrushEngine::pen_up(x, y, pressure, time);
    }
    void draw_bezier_segment(pos2d p0, pos2d c1, pos2d c2, pos2d p1, double a,
                             double b) override
    {
        paint::log_canvas_call("engine_bezier");
        beziers.push_back({p0, c1, c2, p1, a, b, tool});
        if (forward)
            BrushEngine::draw_bezier_segment(p0, c1, c2, p1, a, b);
    }
    void end_stroke() override
    {
        // The qualified name calls the base directly; an unqualified call would come back to this
        // override and never end.
        record_end([this] { BrushEngine::end_stroke(); });
    }
    void end_stroke_in_frames() override
    {
        // Logged under the same name as end_stroke and counted against the same failing_ends, so
        // the log does not tell the two apart.
        record_end([this] { BrushEngine::end_stroke_in_frames(); });
    }
    void flush_stroke_tiles() override
    {
        paint::log_canvas_call("engine_flush");
        if (forward)
            BrushEngine::flush_stroke_tiles();
    }
    void save_stroke_checkpoint() override
    {
        paint::log_canvas_call("engine_save");
        if (forward)
            BrushEngine::save_stroke_checkpoint();
    }
    void restore_stroke_checkpoint() override
    {
        paint::log_canvas_call("engine_restore");
        if (forward)
            BrushEngine::restore_stroke_checkpoint();
    }
    void refresh_picture() override
    {
        paint::log_canvas_call("engine_refresh");
        if (forward)
            BrushEngine::refresh_picture();
    }

    bool forward = true;
    int failing_ends = 0;  // so many ends of strokes throw kv_bad_alloc first
    std::vector<std::array<double, 3>> moves;
    std::vector<bezier_call> beziers;

private:
    template <class End>
    void record_end(End end)
    {
        paint::log_canvas_call("engine_end_stroke");
        // With failing_ends at 2, the first two ends throw and the third goes through. The throw
        // comes before the base is reached, and even when forward is off.
        if (failing_ends > 0) {
            --failing_ends;
            throw paint::kv_bad_alloc();
        }
        if (forward)
            end();
    }
};

// A tablet whose correction passes are logged; the tail is the newest packet.
class recording_tablet : public paint::c_tablet {
public:
    recording_tablet() : c_tablet(nullptr) {}
    void init_device() override {}
    void poll(int, int) override {}
    int collect_corrected() override
    {
        paint::log_canvas_call("tablet_rebuild");
        settled.resize(0);
        tentative.resize(0);
        const int n = packets.size();
        // settled_ counts the packets already handed over, so each is settled once. With 3
        // packets, 0 and 1 settle and 2 is tentative; at 5, the next pass settles 2 and 3 and
        // leaves 4 tentative.
        for (int i = settled_; i < n - 1; ++i)
            settled.push_back(packets[i]);
        if (n > 0)
            tentative.push_back(packets[n - 1]);
        settled_ = n > 0 ? n - 1 : 0;
        return n;
    }
    int advance_corrected() override
    {
        paint::log_canvas_call("tablet_advance");
        return packets.size();
    }

private:
    int settled_ = 0;
};
