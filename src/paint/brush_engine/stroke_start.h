#pragma once
// The state a stroke starts from beyond its points, brush and colour: what the brush types and
// the engine carry from one stroke to the next (the spacing remainder, the smudge stages, the
// tip's spin, the particles, the samples the connecting type keeps, the alpha-mix level, the
// stroke's stamps) and where the jitter table and the random generator stand. The paint the
// mixing brushes hold (the colour work buffer) is too large to keep with every stroke: a stroke
// either paints with the buffer as it is or, when it starts fresh, with one as the program starts.
// A recording keeps the state its stroke began with, so that replaying or rendering the record
// paints the stroke it recorded; around such a run the live state is put back, so that the
// strokes drawn afterwards paint as if the run had not happened.
#include <cstdint>
#include <memory>
#include <vector>

#include "paint/brush/brush_kernels.h"
#include "paint/brush_engine/brush_particles.h"
#include "paint/brush_engine/dab_colour_pickup.h"
#include "paint/brush_engine/dab_placement.h"
#include "paint/layer/pen_points.h"
#include "paint/seams/stroke_options.h"

namespace paint {

class BrushEngine;
class c_brush_color_data;
class c_brush_type;

class engine_stroke_start final : public c_stroke_start {
public:
    int32_t type_id = 0;  // the type whose particles or kept samples these are
    double carry = 0;
    smudge_stages smudge;
    dab_spin spin;
    std::vector<c_particle> particles;
    std::vector<line_point> kept_samples;
    uint8_t kept_transparent = 0;
    Rgb kept_rgb;
    alpha_mix_state alpha_mix;
    int32_t jitter_position = 0;
    uint32_t random_state = 0;
    int32_t stamp = 0;          // the mark its dabs leave in the sheet's cells
    int16_t colour_stamp = 0;   // the colour work buffer's
    bool fresh_colours = false; // the colour work buffer as when the program starts
};

// The state now, with the type's own part taken from the type.
std::unique_ptr<engine_stroke_start> stroke_start_of(const BrushEngine& engine, const c_brush_type& type);
// The state now without what strokes carry to the next: no spacing remainder, smudge stages, spin,
// particles or kept samples, the alpha-mix level at 0, the jitter table and the random generator
// where they stand when the program starts, and the colour work buffer with its stamp as then.
// The alpha-mix settings the stroke took from its brush and the stroke's stamp (the sheet's cells
// hold the live strokes' marks) stay.
std::unique_ptr<engine_stroke_start> fresh_stroke_start_of(const BrushEngine& engine, const c_brush_type& type);
// Puts the state back; the particles and kept samples only into a type of the id they were taken
// from.
void start_stroke_from(BrushEngine& engine, c_brush_type& type, const engine_stroke_start& start);

// A recorded stroke run again (a replay or a rendering): the record's colour is the selected
// colour and its brush's tip the tip source while it runs. start_from, once the stroke has begun,
// starts it from the state the record began with (the record takes the state of now when it has
// none, and the fresh state for a c_fresh_stroke_start) and gives the same to the recording made
// anew; the colour manager's colours stay as they are. A fresh start of a mixing brush paints with
// a colour work buffer of its own from the stroke's very beginning, since the stroke's start fills
// it. At the end the selected colour, the stroke colour, the tip, the stroke counters, the colour
// work buffer and the live state of the drawing type come back, also when the run fails.
class recorded_stroke_scope {
public:
    recorded_stroke_scope(BrushEngine& engine, c_pen_points& record);
    ~recorded_stroke_scope() noexcept(false);
    recorded_stroke_scope(const recorded_stroke_scope&) = delete;
    recorded_stroke_scope& operator=(const recorded_stroke_scope&) = delete;

    void start_from();

private:
    void restore_live();

    BrushEngine& engine;
    c_pen_points& record;
    int unwinding;   // exceptions already in flight when the scope began
    selected_color_override selected;   // the record's colour while the run lasts
    uint16_t stroke_color[3];
    alpha_mix_state alpha_mix;
    uint16_t stroke_count;
    int32_t stamp;
    std::unique_ptr<c_brush_color_data> live_colours;  // the engine's buffer while a fresh one paints
    c_brush_type* type = nullptr;                 // the type that draws the run
    std::unique_ptr<engine_stroke_start> live;    // its state before the run
};

}  // namespace paint
