#pragma once
// What the picture needs of the brush engine: replaying a recorded vector stroke as a new stroke
// into the current layer, rendering one into a fresh vector object without a record, and the
// stroke protocol that a drawing log plays its records through. The engine implements it and
// publishes itself, so that undo, redo and the log can replay.
namespace paint {

class Pic;
class c_pen_points;
class c_vec_object;

class CBrushEngine {
public:
    CBrushEngine() = default;
    virtual ~CBrushEngine();
    CBrushEngine(const CBrushEngine&) = delete;
    CBrushEngine& operator=(const CBrushEngine&) = delete;

    virtual void replay_recorded_stroke(Pic* picture, void* view, c_pen_points* record) = 0;
    virtual c_vec_object* render_vector_stroke(Pic* picture, void* view, c_pen_points* record) = 0;

    virtual void begin_stroke(Pic* picture, void* view, int tool) = 0;
    virtual void pen_down(double x, double y, double pressure, double time) = 0;
    virtual void pen_move(double x, double y, double pressure, double time) = 0;
    virtual void pen_up(double x, double y, double pressure, double time) = 0;
    virtual void end_stroke() = 0;
};

// The published engine, or null before the application makes one.
CBrushEngine* stroke_replay_engine();
void set_stroke_replay_engine(CBrushEngine* engine);

}  // namespace paint
