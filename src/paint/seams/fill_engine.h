#pragma once
// The brush engine's stroke bracket and mask painting as the fill and path tools call them. The
// brush engine installs itself here when it exists; until then the fill tools use their own
// stand-in, which brackets the picture's paint operation and paints no pixels (its
// fill_with_mask and draw_bezier_segment throw "nop").
#include "paint/base/geometry.h"

namespace paint {

class CPicture;
template <class T>
class c_bitmap;
template <class T>
class c_bitmap_shift;

// The pixel kernels a mask fill paints with: the current colour and brush blend mode, or erasing.
enum class fill_kernel { plain, erase };

class c_fill_engine {
public:
    virtual ~c_fill_engine() = default;
    // Opens a painting operation of the tool number (34 plain painting, 3 eraser, 5 selection).
    virtual void begin_stroke(CPicture* picture, void* view, int tool) = 0;
    // Closes it: the undo record is pushed and the picture recomposited.
    virtual void end_stroke() = 0;
    virtual void refresh_picture() = 0;
    // Paints the mask's coverage over the rectangle with the stroke colour through the kernel.
    virtual void fill_with_mask(const c_bitmap_shift<unsigned char>& mask, int x0, int y0, int x1, int y1,
                                int opacity, fill_kernel kernel) = 0;
    virtual void fill_with_mask_textured(const c_bitmap_shift<unsigned char>& mask, int x0, int y0, int x1, int y1,
                                         int opacity, const c_bitmap<unsigned char>& texture, fill_kernel kernel) = 0;
    // The stroke brush's texture plane (null without one), and whether the brush takes its
    // colours from its texture (textured fills then paint through fill_with_mask_textured).
    virtual const c_bitmap<unsigned char>* stroke_texture() = 0;
    virtual bool colours_from_texture() = 0;
    // One cubic with the current brush, pressure 0..4096 going linearly from start to end.
    virtual void draw_bezier_segment(pos2d p0, pos2d c1, pos2d c2, pos2d p1, double pressure_start,
                                     double pressure_end) = 0;
};

// The installed engine, or null.
c_fill_engine* installed_fill_engine();
// Installs the engine (null removes it); returns the one it replaces.
c_fill_engine* set_fill_engine(c_fill_engine* engine);

}  // namespace paint
