/*
 * Builds, loads, saves and frees the key-binding records and keeps the pointer to the binding in
 * force. Loading and saving go through records that must already exist, so build_key_tables has to
 * run first, as init_key_tables arranges. read_record and write_record mirror each other field by
 * field, and both walk the tables in kFileOrder, which differs from the order in memory. At exit
 * the tables are saved, the dispatch is reset and only then are the records deleted.
 */
#include "app/core/key_tables.h"

#include "app/core/app_object.h"
#include "paint/base/c_stream.h"
#include "paint/base/file_util.h"
#include "paint/base/t_stream.h"
#include "paint/seams/app_services.h"
#include "paint/seams/app_tool_services.h"
#include "platform/cp932.h"
#include "platform/win32_trace.h"

#include <memory>
#include <vector>

namespace paint {

namespace {

// The tables in the order of the file: Shift before Ctrl.
const key_table_index kFileOrder[] = {kNoModifierTable, kShiftTable, kCtrlTable, kFifthTable, kAltTable};

// The no-modifier keys whose unused flag starts false: T, R, V, C, E, F, W, D and G.
bool spare10_default(int table, int key)
{
    // Key 84, 'T', gives false in the no-modifier table and true in the Ctrl table. Key 0 gives
    // true, since the terminating zero is not part of the std::string searched.
    return !(table == kNoModifierTable && std::string("TRVCEFWDG").find(char(key)) != std::string::npos);
}

void read_record(c_read_stream& in, c_key_cmd2& r, int version)
{
    // The order is that of the file, not of the struct: spare3 comes before prior, and layer_name
    // before spare_s1. Any change here must be made in write_record too, or files already written
    // are misread.
    r.active = in.read_bool();
    r.temp = in.read_bool();
    r.spare3 = in.read_bool();
    r.prior = in.read_bool();
    r.use_tool = in.read_bool();
    r.use_color = in.read_bool();
    r.use_back_color = in.read_bool();
    r.use_brush = in.read_bool();
    r.use_layer = in.read_bool();
    r.spare10 = in.read_bool();
    for (double& d : r.spare_d) d = in.read_double();
    for (bool& b : r.spare_b) b = in.read_bool();
    for (double& d : r.spare_e) d = in.read_double();
    r.tool = in.read_int32();
    for (uint8_t& c : r.color) c = in.read_u8();
    for (uint8_t& c : r.back_color) c = in.read_u8();
    r.brush_text = in.read_string();
    r.layer_name = in.read_string();
    r.spare_s1 = in.read_string();
    r.spare_s2 = in.read_string();
    r.spare_i[0] = in.read_int32();
    r.spare_i[1] = in.read_int32();
    // Reading this byte from an older file would shift every later record by one byte.
    r.transparent = version >= 2 ? in.read_bool() : false;
}

void write_record(c_write_stream& out, const c_key_cmd2& r)
{
    for (bool b : {r.active, r.temp, r.spare3, r.prior, r.use_tool, r.use_color, r.use_back_color,
                   r.use_brush, r.use_layer, r.spare10})
        out.write_bool(b);
    for (double d : r.spare_d) out.write_double(d);
    for (bool b : r.spare_b) out.write_bool(b);
    for (double d : r.spare_e) out.write_double(d);
    out.write_int32(r.tool);
    for (uint8_t c : r.color) out.write_u8(c);
    for (uint8_t c : r.back_color) out.write_u8(c);
    out.write_string(r.brush_text);
    out.write_string(r.layer_name);
    out.write_string(r.spare_s1);
    out.write_string(r.spare_s2);
    out.write_int32(r.spare_i[0]);
    out.write_int32(r.spare_i[1]);
    out.write_bool(r.transparent);
}

std::string error_text(std::exception_ptr error)
{
    // Rethrowing is how the type is found. The const char* case is needed because save_key2 throws
    // a string literal, which is not a std::exception.
    try {
        std::rethrow_exception(error);
    } catch (const char* text) {
        return text;
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown";
    }
}

void show_read_error()
{
    show_message_box(kvplatform::utf8_to_cp932("confit\\key2.dat 読み込みエラー"), 0);
}

// Writes the backup at start; a folder that cannot be written keeps the tables as read.
void write_backup(const key_tables& tables, const std::string& path)
{
    try {
        save_key2(tables, path);
    } catch (...) {
        OutputDebugStringA(("key bindings not backed up (" + error_text(std::current_exception()) + "): " + path).c_str());
    }
}

}  // namespace

key_tables::~key_tables()
{
    for (ptrvector<c_key_cmd2>& list : lists) delete_key_cmd2_list(list);
}

void delete_key_cmd2_list(ptrvector<c_key_cmd2>& list)
{
    for (int i = 0; i < list.size(); ++i) delete list[i];
    list.resize(0);
}

void build_key_tables(key_tables& tables)
{
    for (int t = 0; t < kKeyTableCount; ++t) {
        delete_key_cmd2_list(tables.lists[t]);
        for (int key = 0; key < kKeyTableSize; ++key) {
            auto record = std::make_unique<c_key_cmd2>();
            record->spare10 = spare10_default(t, key);
            // Records are appended in key order, so a record's position in the list is its
            // virtual-key code.
            tables.lists[t].push_back(record.release());
        }
    }
}

void load_key2(key_tables& tables, const std::string& path)
{
    if (!file_exists(path)) return;
    c_read_stream in(new t_file_stream(path, 0));
    // Every version below 2 has records without the last byte.
    const int version = in.read_int32();
    // All 5 x 256 = 1280 records are read here before any table is touched. An exception on the
    // way leaves the defaults in place, which init_key_tables counts on when it turns to the
    // backup.
    std::vector<c_key_cmd2> read;
    read.reserve(kKeyTableCount * kKeyTableSize);
    for (key_table_index t : kFileOrder) {
        for (int key = 0; key < kKeyTableSize; ++key) {
            read.push_back(*tables.lists[t][key]);
            read_record(in, read.back(), version);
        }
    }
    std::size_t next = 0;
    // Assigns into the existing records instead of replacing them, so pointers to them, such as
    // current_binding, stay valid.
    for (key_table_index t : kFileOrder)
        for (int key = 0; key < kKeyTableSize; ++key) *tables.lists[t][key] = read[next++];
}

void save_key2(const key_tables& tables, const std::string& path)
{
    const std::string folder = path.substr(0, path.rfind('\\'));
    if (!folder.empty() && !is_directory(folder))
        create_directory(folder);
    c_write_stream out(new t_file_stream(path, t_file_stream::create_mode));
    out.write_int32(2);
    for (key_table_index t : kFileOrder)
        for (int key = 0; key < kKeyTableSize; ++key) write_record(out, *tables.lists[t][key]);
    // A failure reported only on closing is turned into an exception, so callers learn of it the
    // same way as of a failed open.
    if (!out.close()) throw "write error";
}

std::string key2_path()
{
    std::string folder = get_app_dir_string();
    // save_key2 finds the folder by the last backslash, so the path is brought to that form.
    for (char& c : folder)
        if (c == '/') c = '\\';
    return folder + "\\config\\key2.dat";
}

void init_key_tables(c_app0& app)
{
    build_key_tables(app.keys);
    const std::string path = key2_path();
    try {
        load_key2(app.keys, path);
        // Reached only when load_key2 has returned, so a damaged key2.dat does not overwrite the
        // backup. A missing key2.dat also returns normally, and the defaults are then backed up.
        write_backup(app.keys, path + ".bak");
        return;
    } catch (...) {
        OutputDebugStringA(("key bindings not read (" + error_text(std::current_exception()) + "): " + path).c_str());
    }
    // Stays false both when there is no backup and when reading it throws; in either case the user
    // sees the message and the defaults remain.
    bool from_backup = false;
    try {
        if (file_exists(path + ".bak")) {
            load_key2(app.keys, path + ".bak");
            from_backup = true;
        }
    } catch (...) {
        OutputDebugStringA(("key bindings backup not read: " + path + ".bak").c_str());
    }
    if (!from_backup) {
        show_read_error();
        return;
    }
    write_backup(app.keys, path + ".bak");
}

void close_key_tables(c_app0& app)
{
    try {
        // Tables that were never built, or are already deleted, are not saved, as save_key2 would
        // index records that do not exist. The first list stands for all five, because they are
        // filled and emptied together.
        if (app.keys.lists[0].size() == kKeyTableSize) save_key2(app.keys, key2_path());
    } catch (...) {
        OutputDebugStringA(("key bindings not written (" + error_text(std::current_exception()) + "): " + key2_path()).c_str());
    }
    reset_key_dispatch();  // no binding in force may outlive its record
    for (ptrvector<c_key_cmd2>& list : app.keys.lists) delete_key_cmd2_list(list);
}

key_dispatch_state& key_dispatch()
{
    static key_dispatch_state state;
    return state;
}

void set_current_key_binding(c_key_cmd2* binding)
{
    key_dispatch().current_binding = binding;
    // Clearing the binding, or setting one without prior, passes 0 and so takes back an earlier
    // priority.
    set_key_binding_priority(binding && binding->prior ? 1 : 0);
}

void reset_key_dispatch()
{
    // Goes through the setter first so that the priority given to the tools is withdrawn;
    // assigning a fresh state alone would leave it set.
    set_current_key_binding(nullptr);
    key_dispatch() = key_dispatch_state{};
}

}  // namespace paint
