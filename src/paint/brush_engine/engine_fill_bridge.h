#pragma once
// The brush engine as the fill and path tools reach it (the fill_engine seam).
#include "paint/seams/fill_engine.h"

namespace paint {

class BrushEngine;

class c_engine_fill_bridge : public c_fill_engine {
public:
    explicit c_engine_fill_bridge(BrushEngine& engine) : engine(engine) {}

    // The picture must be a Pic; "error" otherwise.
    void begin_stroke(CPicture* picture, void* view, int tool) override;
    void end_stroke() override;
    void refresh_picture() override;
    void fill_with_mask(const c_bitmap_shift<unsigned char>& mask, int x0, int y0, int x1, int y1, int opacity,
                        fill_kernel kernel) override;
    void fill_with_mask_textured(const c_bitmap_shift<unsigned char>& mask, int x0, int y0, int x1, int y1,
                                 int opacity, const c_bitmap<unsigned char>& texture, fill_kernel kernel) override;
    const c_bitmap<unsigned char>* stroke_texture() override;
    bool colours_from_texture() override;
    void draw_bezier_segment(pos2d p0, pos2d c1, pos2d c2, pos2d p1, double pressure_start,
                             double pressure_end) override;

private:
    BrushEngine& engine;
};

}  // namespace paint
