#pragma once
// A brush set: a title, a tool text and a list of storable brushes, kept in a settings file
// under the keys "name", "tool" and the brush records "brush[i]". The user's sets are read at
// start and written at exit in text or binary form; the sample and brush_set-folder sets are
// only read.
#include "paint/base/ptrvector.h"

#include <string>

namespace paint {

class c_custom_brush;
class c_config_file;

class c_brush_set {
public:
    static constexpr int slot_count = 40;

    // count fresh brushes, empty name and tool, an empty store.
    explicit c_brush_set(int count);
    virtual ~c_brush_set();
    c_brush_set(const c_brush_set&) = delete;
    c_brush_set& operator=(const c_brush_set&) = delete;

    // Reads the text file (path) or the binary one (path + "b"), the form the
    // save-brushes-as-text setting prefers first. No file leaves the fresh brushes; a slot whose
    // records do not read (a malformed number) keeps its values and writes a trace line.
    void load(const std::string& path);
    // Writes the name, tool and every slot into the store (keys read at load stay) and the store
    // to disk: as text once when the one-shot request is set (dropping the binary file), else in
    // the form of the setting. A failed write writes a trace line.
    void save(const std::string& path);

    std::string name;
    std::string tool;
    ptrvector<c_custom_brush> brushes;  // owned
    c_config_file* config;              // owned
};

// The count of the user's brush sets: the setting (id 30540) within 10 to 40.
int user_brush_set_count();
// "\config\brushset0" + i + ".cfg" of the application folder.
std::string user_brush_set_path(int i);

}  // namespace paint
