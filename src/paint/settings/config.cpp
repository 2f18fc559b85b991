/*
 * Moves settings between files, in-memory stores and the variables registered for them. Loading
 * registers the parameters, which puts the defaults into the variables, then fills the stores and
 * copies the main store's values over the defaults; the destructor runs the way back, from
 * variables to main store to disk. The reading helpers turn an unreadable text file or number into
 * a trace line and leave the default standing. The free functions at the end reach the stores
 * through one global pointer that set_config sets, and give a default, empty text or null while it
 * is null.
 */
#include "paint/settings/config.h"

#include "paint/base/utility.h"
#include "paint/seams/app_services.h"
#include "paint/base/screen.h"
#include "paint/seams/undo_limit.h"
#include "paint/settings/cmd_info_list.h"
#include "paint/settings/config_file.h"
#include "paint/settings/config_params.h"

#include <boost/lexical_cast.hpp>

#include <algorithm>
#include <cmath>
#include <type_traits>

bool developer_mode = false;
int layer_opacity_display = 0;

namespace paint {

namespace {

const char* const kMainFile = "\\config\\kv.cfg";
const char* const kLayoutFile = "\\config\\layout.cfg";
const char* const kLayout1280File = "\\config\\layout1280.cfg";
const char* const kLayout1024File = "\\config\\layout1024.cfg";
const char* const kUiFile = "\\config\\ui.cfg";
const char* const kConfig2File = "\\config\\config2.cfg";
const char* const kKeyListFile = "\\config\\key.txt";
const char* const kKeyPageFile = "\\key.html";
const char* const kBinaryFile = "\\kvconfig\\kvconfig.cfgb";
const char* const kOpacityDisplayKey = "layer_opacity_display";

constexpr int kNoCommand = 0x8000;
constexpr int kUndoCountOld = 30002;
constexpr int kUndoCount = 30003;

std::string app_path(const char* tail) { return get_app_dir_string() + tail; }

void trace_settings(const std::string& what, const std::string& name) {
    debug_print_line("settings: " + what + " " + name);
}

// A settings file that exists but cannot be read leaves its store as it was: the program
// starts with the defaults instead of failing.
void load_text_file(c_config_file& store, const std::string& path) {
    try {
        store.load_text(path);
    } catch (...) {
        trace_settings("cannot read", path);
    }
}

// A value that is not a number keeps the default; the key is traced and loading goes on.
template <class T>
T read_number(const c_config_file& store, const std::string& key, T def) {
    // A failed number conversion is the one error turned into the default; another exception
    // passes to the caller.
    try {
        if constexpr (std::is_same_v<T, int>)
            return store.get_int(key, def);
        else
            return store.get_double(key, def);
    } catch (const boost::bad_lexical_cast&) {
        trace_settings("not a number:", key);
        return def;
    }
}

int read_int(const c_config_file& store, const std::string& key, int def) {
    return read_number(store, key, def);
}

// Loaded values are held to the record's limits, widened to take in the default (the
// screen-sized defaults can lie outside them), so a saved default always reads back.
template <class R, class T>
T clamp_to_limits(T value, const R& p) {
    // With limits 0 to 100 and a default of 150 the range becomes 0 to 150: 120 is kept and 200
    // becomes 150.
    return std::clamp(value, std::min(p.min, p.default_value), std::max(p.max, p.default_value));
}

int clamp_loaded(int value, const c_i_param& p) { return clamp_to_limits(value, p); }

double clamp_loaded(double value, const c_d_param& p) {
    // Comparisons with NaN are false, so std::clamp would hand it through unchanged; the default
    // takes its place.
    return std::isnan(value) ? p.default_value : clamp_to_limits(value, p);
}

template <class T>
T* find_param(const ptrvector<T>& list, int id) {
    // The first record with the id wins, so a second one registered under the same id in this list
    // can't be found by id.
    for (int i = 0; i < list.size(); ++i)
        if (list[i]->id == id) return list[i];
    return nullptr;
}

template <class T>
T* append(ptrvector<T>& list, std::unique_ptr<T> record) {
    // The record is released after push_back has succeeded; if that throws, the unique_ptr still
    // frees it. Afterwards the list holds the raw pointer until the destructor's delete_all.
    list.push_back(record.get());
    return record.release();
}

// An int or double record with display max = max; the default goes into the variable.
template <class R, class T>
R* append_number(ptrvector<R>& list, int id, const std::string& label, T min, T max, T def,
                 T* variable) {
    auto p = std::make_unique<R>();
    p->label = label;
    p->id = id;
    p->min = min;
    p->max = max;
    p->default_value = def;
    p->display_max = max;
    p->variable = variable;
    *variable = def;
    return append(list, std::move(p));
}

// The flags become exactly 0 or 1 because key_binding compares them as numbers with those
// parse_binding sets to 1.
key_binding pack_key(int vk, bool ctrl, bool shift, bool alt) {
    key_binding key;
    key.alt = alt ? 1 : 0;
    key.shift = shift ? 1 : 0;
    key.ctrl = ctrl ? 1 : 0;
    key.vk = vk;
    return key;
}

}  // namespace

c_config::c_config() = default;

c_config::~c_config() {
    // Destroying the command table writes the key list file, which depends on none of the stores
    // below.
    commands_.reset();
    // Null until load has created it, so a configuration that was never loaded writes no settings
    // files.
    if (main_) {
        store_param_values();
        save_files();
    }
    main_.reset();
    layout_.reset();
    ui_.reset();
    binary_.reset();
    delete_all(i_params);
    delete_all(d_params);
    delete_all(b_params);
    delete_all(s_params);
}

void c_config::load() {
    // Without a toolkit screen the size counts as 0 by 0, and neither fallback layout below is
    // tried.
    const TScreen* screen = get_toolkit_screen();
    const int width = screen ? screen->screen_width : 0;
    const int height = screen ? screen->screen_height : 0;
    // Registration comes before reading because it creates the records that load_param_values
    // walks and the defaults it falls back on.
    register_parameters(*this, width, height);

    main_ = std::make_unique<c_config_file>();
    binary_ = std::make_unique<c_config_file>();
    layout_ = std::make_unique<c_config_file>();
    ui_ = std::make_unique<c_config_file>();

    layer_opacity_display = 0;
    c_config_file config2;
    load_text_file(config2, app_path(kConfig2File));
    layer_opacity_display = read_int(config2, kOpacityDisplayKey, 0);

    load_text_file(*main_, app_path(kMainFile));
    binary_->load_binary(app_path(kBinaryFile));
    developer_mode = read_int(*main_, "dev_mode", 0) != 0;

    load_text_file(*layout_, app_path(kLayoutFile));
    load_text_file(*ui_, app_path(kUiFile));
    // A screen of 1280 by 1024 tries the 1280 layout and then, if that did not load, the 1024 one;
    // 1100 by 800 tries the 1024 one alone. Whichever is used, save_files writes it to layout.cfg,
    // which is tried first at the next start.
    if (!layout_->loaded) {
        if (width >= 1280 && height >= 1024) load_text_file(*layout_, app_path(kLayout1280File));
        if (!layout_->loaded && width >= 1024 && height >= 768)
            load_text_file(*layout_, app_path(kLayout1024File));
    }

    load_param_values();
    commands_ = std::make_unique<c_cmd_info_list>(app_path(kKeyListFile));
    scroll_step = 100;
}

void c_config::load_param_values() {
    const c_config_file& store = *main_;
    for (int i = 0; i < i_params.size(); ++i) {
        c_i_param& p = *i_params[i];
        *p.variable = clamp_loaded(read_int(store, param_key(p.id), p.default_value), p);
    }
    for (int i = 0; i < b_params.size(); ++i) {
        // Booleans are kept as integers; any non-zero number reads as true.
        c_b_param& p = *b_params[i];
        *p.variable = read_int(store, param_key(p.id), p.default_value) != 0;
    }
    for (int i = 0; i < d_params.size(); ++i) {
        c_d_param& p = *d_params[i];
        *p.variable = clamp_loaded(read_number(store, param_key(p.id), p.default_value), p);
    }
    for (int i = 0; i < s_params.size(); ++i) {
        c_s_param& p = *s_params[i];
        *p.variable = store.get_string(param_key(p.id), p.default_value);
    }
    // Read after the integer loop above, so the undo limit is the clamped value; without that
    // record it keeps its former value.
    if (const c_i_param* undo = find_i_param(kUndoCount)) undo_stack_limit = *undo->variable;
}

void c_config::store_param_values() {
    // The live limit goes into both variables before the loop below copies them, so it overrides
    // what set_number_param may have put there.
    for (const int id : {kUndoCountOld, kUndoCount})
        if (c_i_param* p = find_i_param(id)) *p->variable = undo_stack_limit;
    c_config_file& store = *main_;
    for (int i = 0; i < i_params.size(); ++i)
        store.set_int(param_key(i_params[i]->id), *i_params[i]->variable);
    for (int i = 0; i < b_params.size(); ++i)
        store.set_int(param_key(b_params[i]->id), *b_params[i]->variable ? 1 : 0);
    for (int i = 0; i < d_params.size(); ++i)
        store.set_double(param_key(d_params[i]->id), *d_params[i]->variable);
    for (int i = 0; i < s_params.size(); ++i)
        store.set_string(param_key(s_params[i]->id), *s_params[i]->variable);
}

// Runs from the destructor: a file that cannot be written is traced and the others are still
// written; nothing may escape.
void c_config::save_files() {
    const auto save = [](const c_config_file& store, const std::string& path) {
        try {
            store.save_text(path);
        } catch (...) {
            trace_settings("cannot write", path);
        }
    };
    // The layout is written as its store stands; the ui and binary stores are not written back.
    if (layout_) save(*layout_, app_path(kLayoutFile));
    save(*main_, app_path(kMainFile));
    // A new store holding this one key replaces the file's former content, and the exchange works
    // on a copy, so the global can't change.
    c_config_file config2;
    config2.store_mode = true;
    int display = layer_opacity_display;
    config2.exchange_int(kOpacityDisplayKey, display);
    save(config2, app_path(kConfig2File));
}

c_b_param* c_config::find_b_param(int id) const { return find_param(b_params, id); }
c_i_param* c_config::find_i_param(int id) const { return find_param(i_params, id); }
c_d_param* c_config::find_d_param(int id) const { return find_param(d_params, id); }
c_s_param* c_config::find_s_param(int id) const { return find_param(s_params, id); }

void c_config::set_bool_param(int id, bool value) {
    c_b_param* p = find_b_param(id);
    if (!p) throw "error";
    *p->variable = value;
}

void c_config::set_number_param(int id, double value) {
    // Double records are searched first, so an id present in both lists changes the double and
    // leaves the integer alone.
    if (c_d_param* d = find_d_param(id)) {
        *d->variable = value;
        return;
    }
    c_i_param* p = find_i_param(id);
    if (!p) throw "error";
    *p->variable = static_cast<int>(value);
}

// The variable has to outlive the configuration: loading and saving go through this pointer, and
// the record doesn't own what it points to.
c_b_param* c_config::add_b_param(int id, const std::string& label, int def, bool* variable) {
    auto p = std::make_unique<c_b_param>();
    p->label = label;
    p->id = id;
    p->default_value = def;
    p->variable = variable;
    *variable = def != 0;
    return append(b_params, std::move(p));
}

c_i_param* c_config::add_i_param(int id, const std::string& label, int min, int max, int def,
                                 int* variable) {
    return append_number(i_params, id, label, min, max, def, variable);
}

c_d_param* c_config::add_d_param(int id, const std::string& label, double min, double max,
                                 double def, double* variable) {
    return append_number(d_params, id, label, min, max, def, variable);
}

c_s_param* c_config::add_s_param(int id, const std::string& label, const std::string& def,
                                 std::string* variable) {
    auto p = std::make_unique<c_s_param>();
    p->label = label;
    p->id = id;
    p->default_value = def;
    p->variable = variable;
    *variable = def;
    return append(s_params, std::move(p));
}

// The table exists once load has created it, so an earlier lookup finds nothing. The modifiers
// must match exactly: a command bound to Ctrl+A is not found for Ctrl+Shift+A.
c_cmd_info* c_config::command_for_key(int vk, bool ctrl, bool shift, bool alt) const {
    return commands_ ? commands_->find_by_key(pack_key(vk, ctrl, shift, alt)) : nullptr;
}

void c_config::export_key_html() const {
    if (commands_) commands_->export_html(app_path(kKeyPageFile));
}

int c_config::command_id_for_key(int vk, bool ctrl, bool shift, bool alt) const {
    const c_cmd_info* info = command_for_key(vk, ctrl, shift, alt);
    return info ? info->id : kNoCommand;
}

}  // namespace paint

using paint::c_config_file;

namespace {

const c_config_file* binary_store() {
    const paint::c_config* config = get_config();
    return config ? config->binary_store() : nullptr;
}

const c_config_file* ui_store() {
    const paint::c_config* config = get_config();
    return config ? config->ui_store() : nullptr;
}

int option_int(const c_config_file* store, const std::string& key, int def) {
    return store ? paint::read_int(*store, key, def) : def;
}

}  // namespace

bool cfgb_get_bool(const std::string& key, bool def) {
    // A default of true goes in as 1 and comes back as true through the != 0 test, as does a
    // stored 2.
    return option_int(binary_store(), key, def ? 1 : 0) != 0;
}

int cfgb_get_int(const std::string& key, int def) { return option_int(binary_store(), key, def); }

std::string cfgb_get_string(const std::string& key, const std::string& def) {
    return config_get_string(binary_store(), key, def);
}

int uicfg_get_int(const std::string& key, int def) { return option_int(ui_store(), key, def); }

std::string uicfg_get_string(const std::string& key, const std::string& def) {
    return config_get_string(ui_store(), key, def);
}

std::string command_name_for_key(int vk, bool ctrl, bool shift, bool alt) {
    const paint::c_config* config = get_config();
    const paint::c_cmd_info* info = config ? config->command_for_key(vk, ctrl, shift, alt) : nullptr;
    return info ? info->name : std::string();
}

paint::c_cmd_info* paint::find_cmd_info(int id)
{
    const paint::c_config* config = get_config();
    const paint::c_cmd_info_list* table = config ? config->command_table() : nullptr;
    // Testing table in the loop condition covers a missing configuration and a missing command
    // table; both end in the null below.
    for (int i = 0; table && i < table->items.size(); ++i)
        if (table->items[i]->id == id)
            return table->items[i];
    return nullptr;
}

std::string command_name(int id)
{
    if (id == 0)
        return std::string();
    const paint::c_cmd_info* info = paint::find_cmd_info(id);
    // An id absent from the table, say 40000, gives the text "40000".
    return info ? info->name : std::to_string(id);
}

namespace {
// Not owned: set_config stores the address and deletes nothing, so the owner has to set null when
// the object goes.
paint::c_config* global_config = nullptr;
}  // namespace

paint::c_config* get_config() { return global_config; }

void set_config(paint::c_config* config) { global_config = config; }

// A configuration that is published but not yet loaded has no main store, so null is possible here
// after set_config too.
paint::c_config_file* get_main_config() {
    return global_config ? global_config->main_store() : nullptr;
}

paint::c_config_file* get_layout_config() {
    return global_config ? global_config->layout_store() : nullptr;
}
