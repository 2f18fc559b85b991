// The brush manager's files: the tip and texture folders it lists at start, the brush sets it
// reads at start and writes at exit, and brush.cfg with the eight tool brushes.
#include "paint/brush/brush_mgr.h"

#include "paint/base/file_util.h"
#include "paint/base/utility.h"
#include "paint/brush/brush.h"
#include "paint/brush/brush_resources.h"
#include "paint/brush/brush_set.h"
#include "paint/brush/brush_text.h"
#include "paint/seams/app_services.h"
#include "paint/settings/config_file.h"

namespace paint {

namespace {

// Slot 3 gives brush[3], and its keys follow after a dot, as in brush[3].bitmap_file.
std::string tool_prefix(int slot) { return "brush[" + int_to_string(slot) + "]"; }

std::string brush_cfg_path() { return get_app_dir_string() + "\\config\\brush.cfg"; }

void add_read_only_set(ptrvector<c_brush_set>& sets, const std::string& path) {
    auto* set = new c_brush_set(c_brush_set::slot_count);
    // The list takes ownership before load runs, so the set is not lost should load throw.
    sets.push_back(set);
    set->load(path);
}

}  // namespace

void c_brush_mgr::scan_resources() {
    const std::string app = get_app_dir_string();
    scan_resource_folder(app + "\\brush_bitmap\\",
                         [this](const std::string& name, const std::string& path, const std::string& folder) {
                             // Records are kept in the order the scan reports them, and init gives
                             // the first one to every new tool brush as its tip.
                             add_bitmap_source(name, path, folder);
                         });
    scan_resource_folder(app + "\\texture\\",
                         [this](const std::string& name, const std::string& path, const std::string& folder) {
                             add_texture(name, path, folder);
                         });
}

void c_brush_mgr::load_brush_sets() {
    for (int i = 0; i < user_brush_set_count(); ++i) {
        auto* set = new c_brush_set(c_brush_set::slot_count);
        // One set is added for each index, whatever load finds, because save_brush_sets pairs list
        // position with path. Skipping one would shift the later sets onto other files.
        brush_sets.push_back(set);
        set->load(user_brush_set_path(i));
    }
    const std::string app = get_app_dir_string();
    const std::string sample = app + "\\config\\samplebs00.cfg";
    // The sample set, when its file exists, comes first in sample_sets, ahead of those from the
    // folder.
    if (file_exists(sample)) add_read_only_set(sample_sets, sample);
    c_string_list files;
    find_files(app + "\\brush_set\\*.cfg", nullptr, &files);
    // The list holds bare file names, so the folder is put in front again.
    for (int i = 0; i < files.items.size(); ++i)
        add_read_only_set(sample_sets, app + "\\brush_set\\" + string_list_item_text(files, i));
}

void c_brush_mgr::save_brush_sets() {
    // The file follows the position, not the set. After C is moved to the front of A, B, C, it is
    // written to path 0, A to path 1 and B to path 2.
    for (int i = 0; i < brush_sets.size(); ++i) brush_sets[i]->save(user_brush_set_path(i));
}

void c_brush_mgr::load_tool_brushes() {
    if (!config) return;
    try {
        // A failure thrown as text is logged and the loop below still runs; each slot then decides
        // for itself whether its records can be used.
        config->load_text(brush_cfg_path());
    } catch (const char* error) {
        debug_print_line("load brush error " + brush_cfg_path() + " " + error);
    }
    for (int slot = 0; slot < tool_brushes.size(); ++slot) load_tool_brush(slot);
}

void c_brush_mgr::load_tool_brush(int slot) {
    const std::string p = tool_prefix(slot);
    // Checked before the brush is touched, so a bad record cannot leave a slot half changed, and
    // the other slots still load.
    if (!brush_records_readable(*config, p)) {
        debug_print_line("load brush error " + p + " " + brush_cfg_path());
        return;
    }
    c_brush* brush = tool_brushes[slot];
    load_brush_params_from_config(*config, p, *brush);
    const std::string bitmap_file = config->get_string(p + ".bitmap_file", "");
    const std::string bitmap_folder = config->get_string(p + ".bitmap_folder", "");
    const std::string texture_file = config->get_string(p + ".texture_file", "");
    const std::string texture_folder = config->get_string(p + ".texture_folder", "");
    // An empty name means no change, so the brush keeps the tip it got in init. The same holds for
    // the texture.
    if (!bitmap_file.empty()) brush->set_tip_bitmap(bitmap_file, bitmap_folder, false);
    if (!texture_file.empty()) brush->set_texture_by_name(texture_file, texture_folder, false);
    brush->set_blend(brush->blend(), true);
}

void c_brush_mgr::save_tool_brushes() {
    if (!config) return;
    // The slots are first put into the store in memory and the file is then written once.
    for (int slot = 0; slot < tool_brushes.size(); ++slot) save_tool_brush(slot);
    try {
        // This runs from the manager's destructor, where an escaping exception would end the
        // program, so a text error becomes a trace line.
        config->save_text(brush_cfg_path());
    } catch (const char* error) {
        debug_print_line("save brush error " + brush_cfg_path() + " " + error);
    }
}

void c_brush_mgr::save_tool_brush(int slot) {
    const std::string p = tool_prefix(slot);
    const c_brush* brush = tool_brushes[slot];
    save_brush_params_to_config(*config, p, *brush);
    // A missing tip is written as an empty name, which load_tool_brush passes over.
    config->set_string(p + ".bitmap_file", brush->tip() ? brush->tip()->name : std::string());
    config->set_string(p + ".texture_file", brush->texture() ? brush->texture()->name : std::string());
}

}  // namespace paint
