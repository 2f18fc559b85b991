#pragma once
// The forms that name things: a brush set (name and tool), a stored brush (name, tool, target
// layer and colour), a layer and an alpha channel. The application keeps one of each for its
// whole life, so each shows what was last typed when nothing fills it.
#include <string>

#include "app/forms/modal_form.h"

class QComboBox;
class QLineEdit;

namespace paint {
class AlphaChannel;
class Layer;
class c_brush_set;
class c_custom_brush;
}  // namespace paint

// The tool list the brush forms share: each item shows the tool in the interface's language and
// carries its Japanese text, which the forms store (in code page 932) as the tool key.
void fill_tool_list(QComboBox* list);
// Makes current the item whose key equals the text exactly; none matching leaves no current item.
void select_tool_key(QComboBox* list, const std::string& key);

class c_brush_set_form : public KVDialog {
public:
    c_brush_set_form();
    // Shows the set's name and tool; on OK writes them back (the tool only when one is chosen).
    int run(paint::c_brush_set* set);

    QLineEdit* name_edit;
    QComboBox* tool_list;
};

class c_custom_brush_form : public KVDialog {
public:
    c_custom_brush_form();
    // Shows the name given, the brush's tool, the current picture's layers and the select colour
    // to choose from with the brush's own layer and colour texts; on OK writes all four back.
    int run(paint::c_custom_brush* brush, std::string name);

    QLineEdit* name_edit;
    QComboBox* tool_list;
    QComboBox* layer_list;
    QComboBox* color_list;
};

class c_layer_option_form : public KVDialog {
public:
    c_layer_option_form();
    // Shows the layer's name; on OK keeps the typed one in `name` for the caller, and as it was
    // typed in `typed`.
    int run(paint::Layer* layer);

    std::string name;  // code page 932, '?' for a character it lacks
    std::u16string typed;
    QLineEdit* name_edit;
};

class c_channel_option_form : public KVDialog {
public:
    c_channel_option_form();
    // Shows the channel's name; on OK keeps the typed one in `name` for the caller. The input
    // method is never switched on here.
    int run(paint::AlphaChannel* channel);

    std::string name;  // code page 932
    QLineEdit* name_edit;
};
