#pragma once
// The picture's layer operations. Only the move exists yet, as a plain move in the list: undo,
// notifications and the guards during a stroke come with the undoable layer operations.
namespace paint {

class Layer;
class Pic;

class PicLayerOps {
public:
    explicit PicLayerOps(Pic* pic) : pic(pic) {}

    // Moves the layer to the index (counted after it has left its place); out-of-range
    // indices and layers of other pictures are ignored.
    void move_layer(Layer* layer, int index);

    Pic* pic;
};

}  // namespace paint
