/*
 * Frees only what each record owns. The layer and its live stroke or object belong to the picture
 * and are left alone.
 */
#include "paint/undo/undo_vector_records.h"

#include "paint/brush/brush.h"
#include "paint/layer/image_object.h"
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
    delete pixels;
}

c_undo_vec_object_contents::~c_undo_vec_object_contents()
{
    delete other;
}

}  // namespace paint
