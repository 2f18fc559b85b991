#pragma once
// The application's configuration: the four settings stores, the command table and the
// registry of numbered parameters. One object, created and loaded at start-up and destroyed at
// exit, when it writes the settings back.
//
// A settings file. c_config::load registers every numbered parameter (register_parameters: id,
// type, limits, default, the variable in paint::params it drives), then reads each settings file
// through a c_config_file (text lines of key "=" value, or the binary form), and loads the values
// stored under "n" plus the id into the variables, clamped to their limits. The configuration
// publishes itself (set_config), so settings code reads the stores through get_main_config. When
// the configuration is destroyed it stores the variables back and writes each file beside its
// target, renaming it over the target only when complete.
//
// The command table (cmd_info_list.h) holds the built-in entries of cmd_defaults.cpp overlaid by
// "\config\key.txt", written back when the configuration is deleted, and the key page "key.html";
// key_names.h names the keys in its files.
#include "paint/base/ptrvector.h"
#include "paint/settings/config_param.h"

#include <memory>
#include <string>

namespace paint {

class c_config_file;
class c_cmd_info;
class c_cmd_info_list;

class c_config {
public:
    c_config();
    virtual ~c_config();
    c_config(const c_config&) = delete;
    c_config& operator=(const c_config&) = delete;

    // Registers the parameters and loads every settings file of the application folder.
    void load();

    c_b_param* find_b_param(int id) const;
    c_i_param* find_i_param(int id) const;
    c_d_param* find_d_param(int id) const;
    c_s_param* find_s_param(int id) const;

    // Neither setter clamps; an id without a record of a fitting type throws "error".
    void set_bool_param(int id, bool value);
    // A double record takes the value, else an int record takes it truncated toward zero.
    void set_number_param(int id, double value);

    // Each appends a record (display max = max) and writes the default into the variable.
    c_b_param* add_b_param(int id, const std::string& label, int def, bool* variable);
    c_i_param* add_i_param(int id, const std::string& label, int min, int max, int def,
                           int* variable);
    c_d_param* add_d_param(int id, const std::string& label, double min, double max, double def,
                           double* variable);
    c_s_param* add_s_param(int id, const std::string& label, const std::string& def,
                           std::string* variable);

    // The command bound to a key combination: its id (0x8000 when none) or its record.
    int command_id_for_key(int vk, bool ctrl, bool shift, bool alt) const;
    c_cmd_info* command_for_key(int vk, bool ctrl, bool shift, bool alt) const;
    // Writes "key.html" in the program folder from the command table and opens it; throws
    // "open error" when it cannot be written.
    void export_key_html() const;

    c_config_file* main_store() const { return main_.get(); }
    c_config_file* layout_store() const { return layout_.get(); }
    c_config_file* ui_store() const { return ui_.get(); }
    c_config_file* binary_store() const { return binary_.get(); }
    c_cmd_info_list* command_table() const { return commands_.get(); }

    // Pixels moved by one scroll command of the canvas view.
    int scroll_step = 0;

    ptrvector<c_i_param> i_params;
    ptrvector<c_d_param> d_params;
    ptrvector<c_b_param> b_params;
    ptrvector<c_s_param> s_params;

private:
    void load_layout();
    void load_param_values();
    void store_param_values();
    void save_files();

    std::unique_ptr<c_cmd_info_list> commands_;
    std::unique_ptr<c_config_file> main_;
    std::unique_ptr<c_config_file> layout_;
    std::unique_ptr<c_config_file> ui_;
    std::unique_ptr<c_config_file> binary_;
};

}  // namespace paint

// True when the main settings hold a non-zero "dev_mode".
extern bool developer_mode;
// How the layer opacity is shown: 0 with one decimal, otherwise whole numbers ("config2.cfg").
extern int layer_opacity_display;

// Named options of the binary settings file "kvconfig.cfgb"; the default without a
// configuration, without the key or for a value that is not a number.
bool cfgb_get_bool(const std::string& key, bool def);
int cfgb_get_int(const std::string& key, int def);
std::string cfgb_get_string(const std::string& key, const std::string& def);

// Named options of "ui.cfg", likewise.
int uicfg_get_int(const std::string& key, int def);
std::string uicfg_get_string(const std::string& key, const std::string& def);

// The name of the command bound to the key combination, or empty text.
std::string command_name_for_key(int vk, bool ctrl, bool shift, bool alt);
// The name of a command from the command table: empty for 0, the id in decimal when the table
// has no such id.
std::string command_name(int id);
inline std::string command_name_of(int id) { return command_name(id); }

namespace paint {
// The command table's entry of the id; null without a configuration or such an entry.
c_cmd_info* find_cmd_info(int id);
}  // namespace paint

// The global configuration, published by its owner before it is loaded; null outside its life.
paint::c_config* get_config();
void set_config(paint::c_config* config);

// The main ("kv.cfg") and layout stores of the global configuration, or null.
paint::c_config_file* get_main_config();
paint::c_config_file* get_layout_config();
