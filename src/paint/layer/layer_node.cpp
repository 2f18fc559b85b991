/*
 * Tears down a subtree through owned alone, deleting nothing through clipped or children.
 */
#include "paint/layer/layer_node.h"

namespace paint {

LayerNode::~LayerNode()
{
    for (int i = 0; i < owned.size(); ++i)
        delete owned[i];
    owned.resize(0);
}

}  // namespace paint
