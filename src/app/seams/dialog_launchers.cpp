/*
 * Ignores the layer it is given, so the name stays unchanged.
 */
#include "app/seams/dialog_launchers.h"

namespace paint {

void edit_layer_name(Layer*) {}

}  // namespace paint
