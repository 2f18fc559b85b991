#pragma once
// The recording of a vector-layer stroke. The brush engine fills it; a layer only owns the
// recordings of its strokes and deletes them with itself.
namespace paint {

class c_pen_points {
public:
    c_pen_points() = default;
    virtual ~c_pen_points() = default;
    c_pen_points(const c_pen_points&) = delete;
    c_pen_points& operator=(const c_pen_points&) = delete;
};

}  // namespace paint
