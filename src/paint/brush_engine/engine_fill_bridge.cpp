/*
 * Passes the fill and path tools' calls on to one BrushEngine, turning the seam's types into the
 * engine's: a CPicture into a Pic, a fill_kernel into a brush_kernel. The bridge keeps nothing but
 * the reference to the engine, so the brush and kernel behind a call are those the engine has at
 * that moment.
 */
#include "paint/brush_engine/engine_fill_bridge.h"

#include "paint/brush/brush.h"
#include "paint/brush_engine/brush_engine.h"
#include "paint/brush_engine/brush_values.h"
#include "paint/picture/pic.h"

namespace paint {

namespace {

// Only erase is a fixed kernel; any other value takes the engine's stroke kernel, asked for again
// at each fill.
brush_kernel kernel_of(const BrushEngine& engine, fill_kernel kernel) {
    return kernel == fill_kernel::erase ? brush_px_erase : engine.stroke_kernel();
}

}  // namespace

void c_engine_fill_bridge::begin_stroke(CPicture* picture, void* view, int tool) {
    // The cast gives null for a null picture too, so both cases throw before the engine is
    // touched.
    Pic* pic = dynamic_cast<Pic*>(picture);
    if (!pic) throw "error";
    engine.begin_stroke(pic, view, tool);
}

void c_engine_fill_bridge::end_stroke() { engine.end_stroke(); }

void c_engine_fill_bridge::refresh_picture() { engine.refresh_picture(); }

void c_engine_fill_bridge::fill_with_mask(const c_bitmap_shift<unsigned char>& mask, int x0, int y0, int x1, int y1,
                                          int opacity, fill_kernel kernel) {
    engine.fill_with_mask(mask, x0, y0, x1, y1, opacity, kernel_of(engine, kernel));
}

void c_engine_fill_bridge::fill_with_mask_textured(const c_bitmap_shift<unsigned char>& mask, int x0, int y0, int x1,
                                                   int y1, int opacity, const c_bitmap<unsigned char>& texture,
                                                   fill_kernel kernel) {
    engine.fill_with_mask_textured(mask, x0, y0, x1, y1, opacity, texture, kernel_of(engine, kernel));
}

const c_bitmap<unsigned char>* c_engine_fill_bridge::stroke_texture() {
    const c_brush* brush = engine.stroke_brush();
    return brush ? brush->texture_coverage() : nullptr;
}

bool c_engine_fill_bridge::colours_from_texture() {
    const c_brush* brush = engine.stroke_brush();
    // The null test comes first because brush_int takes the brush by reference.
    return brush && brush_int(*brush, 21) == 2;
}

void c_engine_fill_bridge::draw_bezier_segment(pos2d p0, pos2d c1, pos2d c2, pos2d p1, double pressure_start,
                                               double pressure_end) {
    engine.draw_bezier_segment(p0, c1, c2, p1, pressure_start, pressure_end);
}

}  // namespace paint
