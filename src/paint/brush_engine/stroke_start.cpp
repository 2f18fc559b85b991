/*
 * Captures the state a stroke begins from, and puts it back, so that a recorded stroke can run
 * again from the same start without disturbing live drawing. The recorded_stroke_scope constructor
 * saves the engine's values and may exchange the colour buffer; start_from, which needs
 * engine.current_type set, saves the type's state and applies the record's start or fills it in;
 * the destructor restores the live state. Part of that state is global (jitter position, random
 * state, stroke_stamp), so whatever else draws in between shares it.
 */
#include "paint/brush_engine/stroke_start.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "paint/brush/brush.h"
#include "paint/brush/brush_mgr.h"
#include "paint/brush/brush_resources.h"
#include "paint/brush/stroke_stamps.h"
#include "paint/brush_engine/brush_engine.h"
#include "paint/brush_engine/brush_fills.h"
#include "paint/brush_engine/brush_type_families.h"
#include "paint/brush_engine/brush_type_st.h"
#include "platform/crt_rand.h"

namespace paint {

namespace {

BrushBitmap* tip_bitmap_of(const c_brush* brush) { return brush && brush->tip() ? brush->tip()->bitmap : nullptr; }

// A fresh start has two forms: the bare marker before the first run, and the full start that
// start_from puts in its place, whose flag makes later runs count as fresh too.
bool starts_with_fresh_colours(const c_pen_points& record) {
    if (dynamic_cast<const c_fresh_stroke_start*>(record.start.get())) return true;
    const auto* start = dynamic_cast<const engine_stroke_start*>(record.start.get());
    return start && start->fresh_colours;
}

// A fresh buffer for a run that starts fresh and that a brush of it paints with: the record's,
// or the current one, whose mix mode the stroke's start follows.
std::unique_ptr<c_brush_color_data> colours_for_run(const BrushEngine& engine, const c_pen_points& record) {
    if (!starts_with_fresh_colours(record)) return nullptr;
    const c_brush_mgr* mgr = get_brush_mgr();
    if (!c_brush_color_data::used_by(record.brush) && !c_brush_color_data::used_by(mgr ? mgr->current_brush() : nullptr))
        return nullptr;
    // Made with the side of the engine's own buffer, with which it is exchanged.
    return std::make_unique<c_brush_color_data>(engine.color_data.side_x);
}

}  // namespace

std::unique_ptr<engine_stroke_start> stroke_start_of(const BrushEngine& engine, const c_brush_type& type) {
    auto start = std::make_unique<engine_stroke_start>();
    start->type_id = type.type_id;
    start->carry = type.carry;
    start->smudge = type.smudge;
    start->spin = type.spin;
    if (const auto* particle_type = dynamic_cast<const c_bt_particle*>(&type))
        for (const auto& p : particle_type->particles) start->particles.push_back(*p);
    if (const auto* st = dynamic_cast<const c_bt_ST*>(&type)) {
        start->kept_samples = st->points;
        start->kept_transparent = st->last_transparent;
        start->kept_rgb = st->last_rgb;
    }
    start->alpha_mix = engine.alpha_mix;
    start->jitter_position = brush_jitter_position();
    start->random_state = kvplatform::crt_rand_state();
    start->stamp = stroke_stamp;
    start->colour_stamp = engine.color_data.stamp;
    return start;
}

// Begins as a full capture so that the type's id, stroke_stamp and the other fields of alpha_mix
// stay current; only what is reset below differs.
std::unique_ptr<engine_stroke_start> fresh_stroke_start_of(const BrushEngine& engine, const c_brush_type& type) {
    std::unique_ptr<engine_stroke_start> start = stroke_start_of(engine, type);
    start->carry = 0;
    start->smudge = smudge_stages{};
    start->spin = dab_spin{};
    start->particles.clear();
    start->kept_samples.clear();
    start->kept_transparent = 0;
    start->kept_rgb = Rgb{};
    start->alpha_mix.sum = 0;
    start->alpha_mix.count = 0;
    start->alpha_mix.level = 0;
    start->jitter_position = 0;
    // With the generator at its first state, a fresh run draws the same random numbers each time
    // it is started.
    start->random_state = kvplatform::kCrtFirstState;
    start->colour_stamp = 0;
    start->fresh_colours = true;
    return start;
}

void start_stroke_from(BrushEngine& engine, c_brush_type& type, const engine_stroke_start& start) {
    type.carry = start.carry;
    type.smudge = start.smudge;
    type.spin = start.spin;
    // Carry, smudge and spin are set on whatever type is given; particles and kept samples only on
    // the type they came from, and another type keeps its own.
    const bool same_type = type.type_id == start.type_id;
    if (auto* particle_type = dynamic_cast<c_bt_particle*>(&type); particle_type && same_type) {
        // Cleared along with the list, so that it cannot point at a particle freed by the next
        // line.
        particle_type->current_particle = nullptr;
        particle_type->particles.clear();
        for (const c_particle& p : start.particles) particle_type->particles.push_back(std::make_unique<c_particle>(p));
    }
    if (auto* st = dynamic_cast<c_bt_ST*>(&type); st && same_type) {
        st->points = start.kept_samples;
        st->last_transparent = start.kept_transparent;
        st->last_rgb = start.kept_rgb;
    }
    engine.alpha_mix = start.alpha_mix;
    set_brush_jitter_position(start.jitter_position);
    kvplatform::crt_srand(start.random_state);
    stroke_stamp = start.stamp;
    engine.color_data.stamp = start.colour_stamp;
}

// The record's colour channels lose their low byte here: 0x8040 becomes 0x80. The count of
// exceptions in flight is kept for the destructor to compare with.
recorded_stroke_scope::recorded_stroke_scope(BrushEngine& engine, c_pen_points& record)
    : engine(engine), record(record), unwinding(std::uncaught_exceptions()),
      selected(Rgb{uint8_t(record.color[2] >> 8), uint8_t(record.color[1] >> 8), uint8_t(record.color[0] >> 8)}),
      alpha_mix(engine.alpha_mix), stroke_count(engine.stroke_count), stamp(stroke_stamp),
      live_colours(colours_for_run(engine, record)) {
    std::copy_n(engine.stroke_color, 3, stroke_color);
    if (BrushBitmap* tip = tip_bitmap_of(record.brush)) engine.set_tip_source(tip);
    // Last: once the buffers are exchanged, nothing may fail before the destructor can run.
    if (live_colours) std::swap(engine.color_data, *live_colours);
}

void recorded_stroke_scope::start_from() {
    type = engine.current_type;
    // Without a type, live stays null and restore_live puts back only what the constructor saved.
    if (!type) return;
    // Taken before the record's start is applied, which overwrites this very state.
    live = stroke_start_of(engine, *type);
    if (dynamic_cast<const c_fresh_stroke_start*>(record.start.get()))
        record.start = fresh_stroke_start_of(engine, *type);
    if (const auto* start = dynamic_cast<const engine_stroke_start*>(record.start.get()))
        start_stroke_from(engine, *type, *start);
    else
        record.start = stroke_start_of(engine, *type);
    if (!engine.recording) return;
    // Captured after the start was applied, so the new recording holds the state its stroke really
    // begins from. The flag is copied by hand because stroke_start_of does not set it.
    std::unique_ptr<engine_stroke_start> again = stroke_start_of(engine, *type);
    again->fresh_colours = starts_with_fresh_colours(record);
    engine.recording->start = std::move(again);
}

// Destructors are noexcept by default, and a failed restore would then end the program. The counts
// are compared, not tested for zero, so a scope opened during another unwinding (count 1) and left
// normally (still 1) reports its failure, while one left by a new exception (2) swallows it.
recorded_stroke_scope::~recorded_stroke_scope() noexcept(false) {
    if (std::uncaught_exceptions() <= unwinding) {
        restore_live();
        return;
    }
    try {
        restore_live();
    } catch (...) {
        // The failure already leaving is the one to report.
    }
}

void recorded_stroke_scope::restore_live() {
    // Exchanged back first, so that the steps below act on the live buffer and not on the run's.
    if (live_colours) std::swap(engine.color_data, *live_colours);
    live_colours.reset();
    if (live) start_stroke_from(engine, *type, *live);
    // These come from the constructor's copies and are set after the type's start, so they hold
    // even when start_from never ran.
    engine.alpha_mix = alpha_mix;
    engine.stroke_count = stroke_count;
    stroke_stamp = stamp;
    std::copy_n(stroke_color, 3, engine.stroke_color);
    const c_brush_mgr* mgr = get_brush_mgr();
    // Last: rebuilding the tip's cache may fail.
    if (BrushBitmap* tip = tip_bitmap_of(mgr ? mgr->current_brush() : nullptr)) engine.set_tip_source(tip);
}

}  // namespace paint
