#pragma once
// What the picture needs of the brush engine for vector strokes: replaying a recorded stroke as a
// new stroke into the current layer, and rendering one into a fresh vector object without a
// record. The engine implements it and publishes itself, so that undo and redo can replay.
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
};

// The published engine, or null before the application makes one.
CBrushEngine* stroke_replay_engine();
void set_stroke_replay_engine(CBrushEngine* engine);

}  // namespace paint
