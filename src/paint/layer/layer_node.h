#pragma once
// A node of the compositing tree that the picture rebuilds from its flat layer list. Only the
// shape lives here; building and compositing the tree is the picture's.
#include "paint/base/ptrvector.h"

namespace paint {

class Layer;

class LayerNode {
public:
    LayerNode() = default;
    ~LayerNode();   // deletes the owned nodes, and with them the whole subtree
    LayerNode(const LayerNode&) = delete;
    LayerNode& operator=(const LayerNode&) = delete;

    LayerNode* parent = nullptr;   // null for the root
    Layer* layer = nullptr;        // null for the root
    ptrvector<LayerNode> clipped;  // layers clipped to this one, bottom first; not owned
    ptrvector<LayerNode> children; // unclipped contents of a folder or the root, bottom first
    ptrvector<LayerNode> owned;    // every node made for the contents, top first; owned
};

}  // namespace paint
