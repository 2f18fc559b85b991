#pragma once
// The record of a vector object made from a path: a copy of the sub-path it was filled from.
#include "paint/layer/image_object.h"
#include "paint/layer/path.h"

namespace paint {

class c_vec_path_record : public c_vec_record {
public:
    // Takes the sub-path.
    explicit c_vec_path_record(SubPath* sub_path_) : sub_path(sub_path_) {}
    ~c_vec_path_record() override { delete sub_path; }

    SubPath* sub_path;
};

}  // namespace paint
