#pragma once
// The end of a free transform: OK drops the result into the layer, or into every layer of the
// folder the transform began on, as one undo step; Cancel gives the layer back as it was and
// leaves both undo stacks alone.
#include "paint/filter/transform_src.h"

namespace paint {

class Layer;

// Drops the transformed content with the given parameters (the preview is rebuilt when it is
// missing or was built with others) and pushes its record. `begun` is the layer that was
// current when the transform began: for a folder, every layer inside it (at any depth, folders
// and end markers left out) is lifted, transformed and dropped in list order, and one undo set
// holds their records; the main source's own lift is put back. The source's record is taken
// in both cases.
void apply_transform(c_transform_src& main, Layer* begun, const transform_params& params);
// Puts the lifted tiles back, drops the preview and deletes the source's record; pushes nothing.
void cancel_transform(c_transform_src& main);

}  // namespace paint
