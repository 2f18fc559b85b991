#pragma once
// What a dab reads of the picture and of the brush's texture, gathered once per dab.
#include <cstdint>

namespace paint {

class Pic;
class c_brush;

// A texture plane, repeated across the picture: power-of-two sides are addressed with masks
// (which also wrap negative coordinates), any other side by a remainder brought into range.
struct dab_texture {
    const uint8_t* pixels = nullptr;
    int64_t stride = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t mask_x = 0;
    int32_t mask_y = 0;
    bool pow2 = false;

    uint8_t at(int64_t x, int64_t y) const {
        if (pow2) return pixels[(y & mask_y) * stride + (x & mask_x)];
        const int64_t wx = (x % width + width) % width, wy = (y % height + height) % height;
        return pixels[wy * stride + wx];
    }
};

// The picture as a dab sees it: its size, its selection mask (null without one) and the tool
// that paints.
struct dab_canvas {
    int32_t width = 0;
    int32_t height = 0;
    const uint8_t* selection = nullptr;
    int64_t selection_stride = 0;
    int32_t painting_tool = 0;

    // The selection byte at a picture pixel; pixels outside the picture are unselected.
    uint8_t selection_at(int64_t x, int64_t y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return 0;
        return selection[y * selection_stride + x];
    }
};

// The brush's texture plane (the plain one with n30 set, else the inverted one) with its repeat
// masks; pixels null when the brush has no loaded texture.
dab_texture dab_texture_of(const c_brush& brush);

// The picture's view: its selection mask when it has a selection and a sheet.
dab_canvas dab_canvas_of(const Pic& picture);

}  // namespace paint
