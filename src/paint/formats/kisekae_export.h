#pragma once
// The dress-up ("kisekae") export: every combination of one item per group of layers (names
// "item@group") written as a JPEG with an HTML page whose links switch one group at a time;
// groups marked "item|group" are drawn at random for each output, and layers named "=text" or
// "!text" are shown or hidden by what was chosen.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "paint/base/ptrvector.h"
#include "paint/base/string_list.h"

namespace paint {

class Layer;
class Pic;
class c_kisekae_group;

class c_kisekae_layer {
public:
    std::string label;                 // the item label of the layer name
    c_kisekae_group* group = nullptr;
    Layer* layer = nullptr;
    int index = 0;                     // its place in the group's items
};

class c_kisekae_group {
public:
    ~c_kisekae_group();
    std::string tag;
    ptrvector<c_kisekae_layer> items;  // owned, top-most layer first
};

class c_kisekae_random_group {
public:
    std::string tag;
    ptrvector<Layer> members;          // not owned, top-most first
};

class c_kisekae_data {
public:
    c_kisekae_data() = default;
    ~c_kisekae_data();
    c_kisekae_data(const c_kisekae_data&) = delete;
    c_kisekae_data& operator=(const c_kisekae_data&) = delete;

    c_string_list header;
    c_string_list footer;
    ptrvector<c_kisekae_group> groups;                 // owned, in creation order
    ptrvector<c_kisekae_random_group> random_groups;   // owned, in creation order
    Pic* picture = nullptr;
    std::string folder;      // with a trailing "\"
    std::string base_name;   // the output name without extension
};

// The template's lines before the first line that is exactly "@" into header, those after it
// into footer; every "@" line is dropped.
void split_kisekae_template(const c_string_list& lines, c_string_list& header, c_string_list& footer);

// The groups and random groups of the picture's layers, walked from the top.
void collect_kisekae_groups(c_kisekae_data& data);

// Writes every combination into the folder of the chosen path, named after it, with the
// template's header and footer; each image at the scale the function gives for it (stored as
// parameter 30631). False when a page or an image could not be written: the export stops there,
// keeping what it wrote.
bool write_kisekae_set(Pic* picture, const std::string& chosen_path, const std::string& template_path,
                       const std::function<double()>& scale);

}  // namespace paint
