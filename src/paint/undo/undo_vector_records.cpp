#include "paint/undo/undo_vector_records.h"

#include "paint/brush/brush.h"
#include "paint/layer/pen_points.h"

namespace paint {

c_undo_vec_brush_transform::~c_undo_vec_brush_transform()
{
    delete points_before;
}

c_undo_vec_transform3::~c_undo_vec_transform3()
{
    delete path;
    delete brush;
}

}  // namespace paint
