#pragma once
// The free-transform object. Its behaviour belongs to the drawing tools, which are not built
// yet; the picture only makes one, with what it captures of the picture.
#include <cstdint>

namespace paint {

class Layer;
template <class T>
class c_bitmap_shift;

class c_trans_object {
public:
    // The picture's current layer, its selection mask and the selection bounds rounded down to
    // multiples of 64.
    c_trans_object(Layer* layer, c_bitmap_shift<unsigned char>* mask, int32_t left, int32_t top, int32_t right,
                   int32_t bottom)
        : layer(layer), mask(mask), left(left), top(top), right(right), bottom(bottom)
    {
    }

    Layer* layer;
    c_bitmap_shift<unsigned char>* mask;
    int32_t left, top, right, bottom;
    double angle = 3.14159265358979323846 / 6;
    double scale = 1;
    // The last mouse point the canvas view handed the transform (client pixels) and its picture
    // point.
    int32_t last_x = 0, last_y = 0;
    double picture_point[2] = {0, 0};
};

}  // namespace paint
