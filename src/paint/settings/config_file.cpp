/*
 * Keeps settings in memory as sorted text pairs and moves them to and from disk. The typed
 * setters, parse_line and the binary reader go through put, so a later value for a key replaces
 * the earlier one, and loading merges into what the store already holds instead of clearing it.
 * Both saves build a side file first and swap it in as their last step. The free functions at the
 * end forward to the class and treat a null store as one that holds nothing.
 */
#include "paint/settings/config_file.h"

#include "paint/base/c_stream.h"
#include "paint/base/file_util.h"
#include "paint/base/string_list.h"
#include "paint/base/utility.h"
#include "paint/seams/app_services.h"
#include "paint/settings/config.h"
#include "platform/cp932.h"
#include "platform/win32_files.h"

#include <memory>

namespace paint {

namespace {

// First int32 of the binary form: save_binary writes it and read_binary accepts no other value, so
// changing it shuts out every file saved before.
constexpr int kBinaryVersion = 1;
// Settings files are small: a short read buffer serves them.
constexpr int kReadBufferSize = 1024;

// Thrown by the binary reader for a version it does not know; reported apart from damage.
struct version_error {};

std::string read_error_text() { return kvplatform::utf8_to_cp932("読み込みエラー"); }

// Drops a side file that was not written completely; the target stays as it was.
[[noreturn]] void discard_temp_file(const std::string& tmp) {
    DeleteFileA(tmp.c_str());
    throw "write error";
}

// Puts a completely written side file in place of the target in one step, so that the old
// settings survive any failure: a reader sees the old file or the new one, never neither.
void commit_temp_file(const std::string& tmp, const std::string& target) {
    // Without the replace flag the move would fail whenever the target exists. No copy is allowed
    // by the flags, so the side file must lie on the target's volume.
    if (!MoveFileExA(tmp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) discard_temp_file(tmp);
}

}  // namespace

void c_config_file::put(const std::string& key, const std::string& value) {
    entries_[key] = value;
}

// The pointer leads into the map's own node, so it stays valid while other keys are added, and a
// later put on the same key shows through it.
const c_config_file::entry* c_config_file::find(const std::string& key) const {
    const auto it = entries_.find(key);
    return it == entries_.end() ? nullptr : &*it;
}

std::string c_config_file::get_string(const std::string& key, const std::string& def) const {
    const entry* e = find(key);
    return e ? e->second : def;
}

// The default stands in for a missing key only; a key that is present always has its text
// converted, even when that throws.
int c_config_file::get_int(const std::string& key, int def) const {
    const entry* e = find(key);
    return e ? string_to_int(e->second) : def;
}

double c_config_file::get_double(const std::string& key, double def) const {
    const entry* e = find(key);
    return e ? string_to_double(e->second) : def;
}

void c_config_file::set_int(const std::string& key, int value) { put(key, int_to_string(value)); }

void c_config_file::set_double(const std::string& key, double value) {
    put(key, double_to_string(value));
}

void c_config_file::exchange_int(const std::string& key, int& value) {
    if (store_mode) {
        set_int(key, value);
        return;
    }
    // The variable's present value serves as the default, so a missing key leaves it unchanged.
    value = get_int(key, value);
}

void c_config_file::parse_line(const std::string& line) {
    if (!line.empty() && line[0] == '#') return;
    const auto eq = line.find('=');
    if (eq == std::string::npos) return;
    // Only the first "=" splits and only the key is trimmed: "a = b=c" stores key "a" with value "
    // b=c", leading blank included.
    put(trim(line.substr(0, eq)), line.substr(eq + 1));
}

bool c_config_file::load_text(const std::string& path) {
    if (!file_exists(path)) return false;
    c_string_list lines;
    lines.load_from_file(path);
    for (int i = 0; i < lines.items.size(); ++i) parse_line(lines.items[i]->text);
    loaded = true;
    return true;
}

void c_config_file::save_text(const std::string& path) const {
    c_string_list lines;
    for (const auto& [key, value] : entries_) lines.add(key + "=" + value);
    const std::string tmp = tmp_path(path);
    if (!lines.save_to_file(tmp)) discard_temp_file(tmp);
    commit_temp_file(tmp, path);
}

bool c_config_file::load_binary(const std::string& path) {
    if (!file_exists(path)) return false;
    try {
        read_binary(path);
    } catch (const version_error&) {
        show_message_box(read_error_text() + " " + kvplatform::shown_path(path), 0);
        return false;
    } catch (...) {
        // Open failures, damaged lengths and files cut short all end here; the pairs read
        // before the failure stay in the store.
        show_message_box(read_error_text() + kvplatform::shown_path(path), 0);
        return false;
    }
    loaded = true;
    return true;
}

void c_config_file::read_binary(const std::string& path) {
    c_read_stream in(new t_file_stream(path, 0), kReadBufferSize);
    if (in.read_int32() != kBinaryVersion) throw version_error();
    const int count = in.read_int32();
    // A negative count would skip the loop and let a damaged file pass as a successful load; zero
    // is a valid empty store.
    if (count < 0) throw "error";
    for (int i = 0; i < count; ++i) {
        // The key is read in its own statement because the order in which two arguments of one
        // call are evaluated is not fixed, and key and value could change places.
        std::string key = in.read_string();
        put(key, in.read_string());
    }
}

void c_config_file::save_binary(const std::string& path) const {
    const std::string tmp = tmp_path(path);
    // Lives outside the block so that the outcome outlasts the stream, whose life ends before the
    // file is moved or deleted.
    bool written = false;
    {
        c_write_stream out(new t_file_stream(tmp, t_file_stream::create_mode));
        out.write_int32(kBinaryVersion);
        out.write_int32(static_cast<int>(entries_.size()));
        for (const auto& [key, value] : entries_) {
            out.write_string(key);
            out.write_string(value);
        }
        // Flushing before failed() lets an error on the last buffered bytes count as well.
        out.flush();
        written = !out.failed();
    }
    if (!written) discard_temp_file(tmp);
    commit_temp_file(tmp, path);
}

std::string c_config_file::to_preset_text() const {
    std::string text;
    std::string line;
    int n = 0;
    // The separator goes in front of each line but the first, so the text does not end in CR LF.
    auto end_line = [&] {
        if (!text.empty()) text += "\r\n";
        text += line;
        line.clear();
    };
    for (const auto& [key, value] : entries_) {
        if (!line.empty()) line += '|';
        line += key + "=" + value;
        // With seven entries, n = 0 closes the first line and n = 5 closes the second after items
        // 1 to 5; item 6 is left over for the check after the loop.
        if (n % 5 == 0) end_line();
        ++n;
    }
    if (!line.empty()) end_line();
    return text;
}

std::string param_key(int id) { return "n" + int_to_string(id); }

}  // namespace paint

using paint::c_config_file;
using paint::param_key;

int config_get_int(const c_config_file* store, const std::string& key, int def) {
    return store ? store->get_int(key, def) : def;
}

// Catches whatever the conversion throws, so a stored "12x" gives def here where config_get_int
// would pass the exception on.
int config_get_int_or_default(const c_config_file* store, const std::string& key, int def) {
    try {
        return config_get_int(store, key, def);
    } catch (...) {
        return def;
    }
}

double config_get_double(const c_config_file* store, const std::string& key, double def) {
    return store ? store->get_double(key, def) : def;
}

std::string config_get_string(const c_config_file* store, const std::string& key,
                              const std::string& def) {
    return store ? store->get_string(key, def) : def;
}

void config_set_int(c_config_file* store, const std::string& key, int value) {
    if (store) store->set_int(key, value);
}

void config_set_double(c_config_file* store, const std::string& key, double value) {
    if (store) store->set_double(key, value);
}

void config_set_string(c_config_file* store, const std::string& key, const std::string& value) {
    if (store) store->set_string(key, value);
}

std::string config_get_string_by_id(int id, const std::string& def) {
    return config_get_string(get_main_config(), param_key(id), def);
}

// Changes the main store in memory only; the value reaches a file when that store is next saved.
void config_set_string_by_id(int id, const std::string& value) {
    config_set_string(get_main_config(), param_key(id), value);
}
