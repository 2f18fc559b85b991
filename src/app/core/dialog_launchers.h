#pragma once
// Where the panels, command handlers and plug-in operations open the application's naming
// forms: each runs one form modally inside the modal-dialog scope, and a rename is applied as one
// undoable picture change recorded under its command id.
#include <string>

namespace paint {

class AlphaChannel;
class Layer;
class Pic;
class c_brush_set;
class c_custom_brush;

// 1 when the form was answered with OK, else 2 (also without the application or the record).
int run_brush_set_form(c_brush_set* set);
int run_custom_brush_form(c_custom_brush* brush, const std::string& name);
// Renames the channel under command 0x8618 on OK; nothing without application, picture or
// channel.
void run_channel_option_form(Pic* picture, AlphaChannel* channel);
// Renames the layer under command 0x8536 on OK; nothing without the application or for a layer
// of no picture.
void edit_layer_name(Layer* layer);

}  // namespace paint
