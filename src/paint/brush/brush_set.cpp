/*
 * Moves a set of brushes between memory and a settings file that has a text form and a binary
 * form. load fills the store from one of the two files, then the title, the tool and each slot
 * from the store; save goes the opposite way. The store lives as long as the set, so what load put
 * there is still present when save writes it.
 */
#include "paint/brush/brush_set.h"

#include "paint/base/file_util.h"
#include "paint/base/utility.h"
#include "paint/brush/brush.h"
#include "paint/brush/brush_text.h"
#include "paint/seams/app_services.h"
#include "paint/settings/config_file.h"
#include "paint/settings/config_params.h"
#include "platform/win32_files.h"

#include <algorithm>

namespace paint {

namespace {

std::string slot_prefix(int i) { return "brush[" + int_to_string(i) + "]"; }

// Loads the store from the file form the setting prefers, falling back to the other one.
void load_store(c_config_file& store, const std::string& path) {
    const std::string binary = path + "b";
    const bool has_text = file_exists(path), has_binary = file_exists(binary);
    // The preferred form wins if its file exists, otherwise the other is used. With neither file
    // the store stays as it was and the reads below fall back to their defaults.
    const bool use_text = params::save_brush_as_text ? has_text : !has_binary;
    try {
        if (use_text && has_text) store.load_text(path);
        // The store reports a damaged binary file itself and keeps the pairs before the damage.
        else if (!use_text && has_binary && !store.load_binary(binary))
            debug_print_line("load brush set error " + binary);
    } catch (const char* error) {
        debug_print_line("load brush set error " + path + " " + error);
    }
}

}  // namespace

c_brush_set::c_brush_set(int count) : config(new c_config_file) {
    for (int i = 0; i < count; ++i) brushes.push_back(new c_custom_brush);
}

c_brush_set::~c_brush_set() {
    for (int i = 0; i < brushes.size(); ++i) delete brushes[i];
    brushes.resize(0);
    delete config;
}

void c_brush_set::load(const std::string& path) {
    load_store(*config, path);
    name = config->get_string("name", "");
    tool = config->get_string("tool", "");
    for (int i = 0; i < brushes.size(); ++i)
        load_brush_slot(*config, slot_prefix(i), *brushes[i], path);
}

void c_brush_set::save(const std::string& path) {
    config->set_string("name", name);
    config->set_string("tool", tool);
    for (int i = 0; i < brushes.size(); ++i) save_brush_to_config(*config, slot_prefix(i), *brushes[i]);
    const std::string binary = path + "b";
    try {
        if (save_brush_text_once) {
            config->save_text(path);
            // The binary file goes only once the text file is there. If it stayed, a load with the
            // text setting off would pick it over the new text.
            if (file_exists(path) && file_exists(binary)) DeleteFileA(binary.c_str());
        } else if (params::save_brush_as_text) {
            config->save_text(path);
        } else {
            config->save_binary(binary);
        }
    } catch (const char* error) {
        debug_print_line(std::string("save brush set error ") + path + " " + error);
    }
}

// A setting of 5 gives 10 and one of 100 gives 40.
int user_brush_set_count() { return std::max(10, std::min(40, params::brush_set_count)); }

std::string user_brush_set_path(int i) {
    // The 0 is a fixed part of the name, not padding: set 12 is "brushset012.cfg".
    return get_app_dir_string() + "\\config\\brushset0" + int_to_string(i) + ".cfg";
}

}  // namespace paint
