/*
 * Reorders layers within a picture's list.
 */
#include "paint/pic_layer_ops.h"

#include "paint/layer.h"
#include "paint/pic.h"

namespace paint {

void PicLayerOps::move_layer(Layer* layer, int index)
{
    ptrvector<Layer>& list = pic->layers.layers;
    const int from = list.index_of(layer);
    if (from < 0 || index < 0 || index >= list.size() || index == from)
        return;
    // Moving A to index 2 in A, B, C gives B, C, A.
    list.remove(layer);
    list.insert(index, layer);
}

}  // namespace paint
