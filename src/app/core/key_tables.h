#pragma once
// Holds key_tables and its records c_key_cmd2.
// The key-binding tables: for each of five modifier states a record per virtual-key code that
// can switch the tool, load a brush, set the colours or pick a layer while the key is down.
// They are kept in "\config\key2.dat" (with a copy "\config\key2.dat.bak" written at start);
// the key-settings window edits them. The binding in force while its key is held lives here too,
// so that closing the tables forgets it.
#include <cstdint>
#include <string>

#include "paint/base/ptrvector.h"

namespace paint {

class c_app0;

struct c_key_cmd2 {
    bool active = false;
    bool temp = false;   // what the binding changed is restored when the key is released
    bool prior = false;  // its tool becomes the temporary tool and the tools' modifier rules give way
    bool spare3 = false;
    bool use_tool = false;
    bool use_color = false;
    bool use_back_color = false;
    bool use_brush = false;
    bool use_layer = false;
    bool spare10 = true;
    double spare_d[4] = {0, 0, 0, 0};
    bool spare_b[2] = {false, false};
    double spare_e[2] = {0, 0};
    int32_t tool = 2;  // the brush tool
    uint8_t color[3] = {0, 0, 0};
    uint8_t back_color[3] = {0, 0, 0};
    std::string brush_text;
    std::string spare_s1;
    std::string spare_s2;
    std::string layer_name;  // code page 932
    int32_t spare_i[2] = {0, 0};
    bool transparent = false;
};

// The tables as the application holds them, each of 256 records by key code.
enum key_table_index { kNoModifierTable, kCtrlTable, kShiftTable, kFifthTable, kAltTable, kKeyTableCount };
constexpr int kKeyTableSize = 256;

struct key_tables {
    key_tables() = default;
    ~key_tables();
    key_tables(const key_tables&) = delete;
    key_tables& operator=(const key_tables&) = delete;

    ptrvector<c_key_cmd2> lists[kKeyTableCount];  // owned
};

// Fills every table with default records (replacing what it held).
void build_key_tables(key_tables& tables);
void delete_key_cmd2_list(ptrvector<c_key_cmd2>& list);
// Reads an existing file (version 1 or 2) over the records; a missing file changes nothing. A
// damaged or short file throws and leaves every record as it was.
void load_key2(key_tables& tables, const std::string& path);
// Writes version 2 with every record; throws "open error" or "write error".
void save_key2(const key_tables& tables, const std::string& path);

// The application's start: defaults, "key2.dat" (or its backup when it is damaged), then the
// backup written; failures are reported or traced, never thrown.
void init_key_tables(c_app0& app);
// The application's exit: writes "key2.dat" (a failure is traced) and deletes the records.
void close_key_tables(c_app0& app);
std::string key2_path();

// The dispatch's state from press to release.
struct key_dispatch_state {
    int held_key = -1;                    // the non-modifier key whose binding is tracked
    bool key_down = false;
    c_key_cmd2* current_binding = nullptr;
    unsigned last_key_time = 0;
    bool restore_on_release = false;      // the press came over 300 ms after the one before
};
key_dispatch_state& key_dispatch();
// Makes the record the binding in force (its priority flag goes to the tools).
void set_current_key_binding(c_key_cmd2* binding);
// Forgets every held key and binding (when the tables are deleted, and for tests).
void reset_key_dispatch();

}  // namespace paint
