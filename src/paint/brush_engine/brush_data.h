#pragma once
// The coverage work buffer of the brush engine: the 16-bit coverage of the dab being drawn
// (the tip times opacity, selection and texture) and the floor a textured eraser may not pass.
#include <cstdint>

#include "paint/brush/brush_bitmap.h"
#include "paint/brush_engine/dab_inputs.h"

namespace paint {

class c_brush;
class Pic;
struct brush_span;

class c_brush_data {
public:
    // Both planes of side buffer_side (1.5 x the largest brush), allocated once.
    explicit c_brush_data(int buffer_side);

    // The coverage of the dab whose tip has its top-left at picture pixel (x, y), with the
    // brush's texture. With use_selection the selection mask scales the coverage; pixels outside
    // the picture then count as unselected. False (nothing prepared) when the tip is larger
    // than the buffer.
    bool prepare_dab(const BrushBitmap* tip, const Pic& picture, int x, int y, int opacity, const c_brush& brush,
                     bool use_selection);
    // The same on a gathered view of the picture, texture the brush's texture plane or null.
    bool prepare_dab(const BrushBitmap* tip, const dab_canvas& canvas, int x, int y, int opacity, const c_brush& brush,
                     bool use_selection, const dab_texture* texture);

    const BrushBitmap* tip = nullptr;  // the last prepared dab's tip, not owned
    BrushBitmap coverage;
    BrushBitmap texture_floor;
    int32_t texture_mode = -1;         // the brush's n21 when the floor was filled, else -1

private:
    void selected_row(const uint16_t* tip_row, uint16_t* out, const dab_canvas& canvas, int x, int py, int side,
                      uint32_t opacity, const dab_texture* texture, uint32_t n6) const;
    void textured_row(const uint16_t* tip_row, uint16_t* out, int x, int py, int side, uint32_t opacity,
                      const dab_texture& texture, uint32_t n6) const;
    void fill_floor(int x, int y, int side, const dab_texture& texture, uint32_t n6);
};

// A textured eraser's floor (texture mode 1): where the dab covers a cell, its alpha falls by
// the coverage but not below the span's floor row.
void texture_floor_row(brush_span& span);

}  // namespace paint
