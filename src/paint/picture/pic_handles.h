#pragma once
// The pictures and layers that scripts and plug-ins name by their handle ids.

namespace paint {

class Layer;
class Pic;

// The object of a handle id; null outside its table, for a destroyed object or for one of
// another class.
Pic* pic_by_handle(int id);
Layer* layer_by_handle(int id);

}  // namespace paint
