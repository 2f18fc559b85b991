#pragma once
// Brushes as settings records: "<prefix>.n<number>=<value>" and a few named keys, in a
// configuration store. Brush text (prefix "b") is the preset-text form of such a store; the
// clipboard, key bindings and the built-in sample brushes carry brushes this way, and brush
// files hold the same records under "brush[i]".
#include <functional>
#include <string>

namespace paint {
class c_brush;
class c_custom_brush;
class c_config_file;
}  // namespace paint

// Writes the parameters, curves, texts, size, blend, pressure switches, anti-aliasing and mix
// mode (not the resource names). Without a brush manager nothing is written.
void save_brush_params_to_config(paint::c_config_file& store, const std::string& prefix,
                                 const paint::c_brush& brush);
// The above plus the names and folders of tip and texture.
void save_brush_to_config(paint::c_config_file& store, const std::string& prefix,
                          const paint::c_custom_brush& brush);
// Reads the records back; a missing key leaves the field as it was. Numbers are brought into
// their parameter's range and unreadable curves are not taken. A malformed number throws
// boost::bad_lexical_cast. Without a brush manager nothing is read.
void load_brush_params_from_config(const paint::c_config_file& store, const std::string& prefix,
                                   paint::c_brush& brush);
void load_custom_brush_from_config(const paint::c_config_file& store, const std::string& prefix,
                                   paint::c_custom_brush& brush);
// Whether the records under the prefix load without a malformed number.
bool brush_records_readable(const paint::c_config_file& store, const std::string& prefix);
// load_custom_brush_from_config for a slot of a brush file: records that do not read leave the
// brush as it was and write a trace line naming the slot and the file.
void load_brush_slot(const paint::c_config_file& store, const std::string& prefix,
                     paint::c_custom_brush& brush, const std::string& file);

// The current brush as brush text, records in key order, the first alone on its line, then
// five to a line.
std::string current_brush_to_text();
// Makes the current brush the one the text describes; keys the text lacks take the
// constructor values. A malformed number throws and leaves the current brush unchanged.
void apply_brush_text(const std::string& text);

// Cuts brush text into its non-empty records at "|", CR and LF, stepping over the second byte
// of every Shift-JIS character.
void for_each_brush_text_record(const std::string& text, const std::function<void(const std::string&)>& record);
