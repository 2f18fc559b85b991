#pragma once
// The one settings container: an ordered set of byte-string keys with byte-string values,
// loaded from and saved to a text form (key=value lines) or a length-prefixed binary form.
// Numbers are kept as decimal text; the store itself knows no types.
#include <map>
#include <string>
#include <utility>

namespace paint {

class c_config_file {
public:
    // One key with its value. Keys sort as unsigned byte strings (std::string compares its
    // characters as unsigned char), so every save runs in byte order.
    using entry = std::pair<const std::string, std::string>;
    using entry_map = std::map<std::string, std::string>;

    c_config_file() = default;
    virtual ~c_config_file() = default;
    c_config_file(const c_config_file&) = delete;
    c_config_file& operator=(const c_config_file&) = delete;

    // Direction of exchange_int: true writes the caller's value, false reads it.
    bool store_mode = false;
    // Set by a successful load, never cleared.
    bool loaded = false;

    void put(const std::string& key, const std::string& value);
    const entry* find(const std::string& key) const;
    const entry_map& entries() const { return entries_; }

    std::string get_string(const std::string& key, const std::string& def) const;
    // A value that is not entirely a number throws boost::bad_lexical_cast.
    int get_int(const std::string& key, int def) const;
    double get_double(const std::string& key, double def) const;

    void set_string(const std::string& key, const std::string& value) { put(key, value); }
    void set_int(const std::string& key, int value);
    // 17 significant digits, so the same double reads back.
    void set_double(const std::string& key, double value);

    // Store mode: writes value; read mode: value = get_int(key, value).
    void exchange_int(const std::string& key, int& value);

    // Text form. A missing file gives false and changes nothing; an existing file that
    // cannot be opened throws "open error".
    bool load_text(const std::string& path);
    // Binary form (version 1). A missing file gives false silently; a wrong version, a file
    // that cannot be opened or a damaged one is reported in a message box and gives false.
    bool load_binary(const std::string& path);
    // Both saves write the whole file beside the target first and put it in place only when
    // it was written completely, so a failure never destroys the old file. A file that cannot
    // be written throws "open error".
    void save_text(const std::string& path) const;
    void save_binary(const std::string& path) const;

    // Parses one key=value line into the store; "#" lines and lines without "=" are ignored.
    void parse_line(const std::string& line);
    // The entries as brush preset text: item 0 alone on the first line, then five items per
    // line joined by "|", lines joined by CR LF.
    std::string to_preset_text() const;

private:
    void read_binary(const std::string& path);

    entry_map entries_;
};

// The key under which a numbered setting is stored: "n" followed by the decimal id.
std::string param_key(int id);

}  // namespace paint

// Helpers that accept a null store (a settings file the caller may not have).
int config_get_int(const paint::c_config_file* store, const std::string& key, int def);
// The same, with the default also for a stored text that is not a number (a damaged file).
int config_get_int_or_default(const paint::c_config_file* store, const std::string& key, int def);
double config_get_double(const paint::c_config_file* store, const std::string& key, double def);
std::string config_get_string(const paint::c_config_file* store, const std::string& key,
                              const std::string& def);
void config_set_int(paint::c_config_file* store, const std::string& key, int value);
void config_set_double(paint::c_config_file* store, const std::string& key, double value);
void config_set_string(paint::c_config_file* store, const std::string& key,
                       const std::string& value);

// Numbered string settings "n<id>" of the main settings store.
std::string config_get_string_by_id(int id, const std::string& def);
void config_set_string_by_id(int id, const std::string& value);
