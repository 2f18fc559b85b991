#pragma once
// The program's operations for the plug-ins: the 48 functions of KvHostOps, thin adapters from
// the plain C interface to the configuration, the command dispatcher, the colour manager, the
// brush manager and the pictures and layers named by their handle ids. An id outside its handle
// table, of a destroyed object, or of a layer of another picture than the one named makes an
// operation answer its neutral result without any other effect. Nothing throws across the
// interface.
#include <cstdint>

#include "plugin_api/kv_devu_api.h"

namespace paint {

// Writes every operation into the table.
void fill_host_ops(KvHostOps& ops);

// The blend keys offered to the plug-ins, the layer panel's in its order ("norm" first; neither
// "pass" nor "sLit"), each as the int whose bytes, lowest first, are its characters.
int32_t plugin_blend_key(int index);  // -1 outside 0 to 17

// The base tile at (column, row) of the layer, 64 x 64 pixels of 4 bytes: a one-colour bit or
// alpha plane expanded and a compressed tile decoded into the 16384-byte scratch, a raw tile its
// own pixels; null for a tile without data, outside the grid or not readable (a plane too short
// for its kind, a state no tile has).
class Layer;
const uint8_t* layer_tile_pixels(const Layer* layer, int column, int row, uint8_t* scratch);

}  // namespace paint
