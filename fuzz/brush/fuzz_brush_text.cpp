// libFuzzer target: brush text as the clipboard and key bindings hand it over, and the same bytes
// as the lines of a brush file (brush.cfg, a brush set) loaded slot by slot. Nothing may crash;
// brush text with a malformed number may only throw boost::bad_lexical_cast, and a brush-file
// slot whose records do not read keeps its values.
#include <cstdint>
#include <string>

#include <QDir>
#include <QTemporaryDir>
#include <boost/lexical_cast.hpp>

#include "paint/brush/brush.h"
#include "paint/brush/brush_mgr.h"
#include "paint/brush/brush_text.h"
#include "paint/seams/app_services.h"
#include "paint/settings/config_file.h"

namespace {

// One manager for the whole run, started in an empty application folder (no tips, no files).
paint::c_brush_mgr* started_manager() {
    static QTemporaryDir folder;
    std::string dir = folder.path().toStdString();
    for (char& c : dir)
        if (c == '/') c = '\\';
    set_app_dir_string(dir);
    auto* mgr = new paint::c_brush_mgr;
    set_brush_mgr(mgr);
    mgr->init();
    return mgr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static paint::c_brush_mgr* mgr = started_manager();
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        apply_brush_text(text);
    } catch (const boost::bad_lexical_cast&) {
    }
    paint::c_config_file store;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        store.parse_line(text.substr(start, end - start));
    store.parse_line(text.substr(start));
    for (int i = 0; i < 2; ++i) {
        paint::c_custom_brush slot;
        load_brush_slot(store, "brush[" + std::to_string(i) + "]", slot, "fuzz");
    }
    mgr->current_brush()->set_size(mgr->current_brush()->size(), false);
    return 0;
}
