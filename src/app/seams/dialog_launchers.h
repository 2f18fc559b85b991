#pragma once
// The dialog launchers until the forms are built: the layer-name form does nothing.
namespace paint {

class Layer;

// Edits the layer's name in the layer-option form; nothing for a null layer.
void edit_layer_name(Layer* layer);

}  // namespace paint
