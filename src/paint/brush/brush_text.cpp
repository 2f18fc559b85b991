/*
 * Converts brushes to and from keyed records in a settings store, and to and from the one-piece
 * text that carries a single brush. Keys are a prefix plus a field, such as "b.n1" for the size;
 * the manager's descriptor tables drive the numbered parameters and curves, and the remaining
 * fields are handled one by one. A malformed number makes a read throw, and fields are assigned as
 * they are read, so callers first read into a scratch brush. load_brush_slot does this with a
 * probe, apply_brush_text with a temporary brush that is handed to the current one at the end.
 */
#include "paint/brush/brush_text.h"

#include "paint/base/utility.h"
#include "paint/brush/brush.h"
#include "paint/brush/brush_mgr.h"
#include "paint/brush/brush_params.h"
#include "paint/brush/spline.h"
#include "paint/settings/config_file.h"

#include <boost/lexical_cast.hpp>

namespace paint {

namespace {

// First-byte ranges of two-byte Shift-JIS characters. The half-width katakana between them, 0xA1
// to 0xDF, are single bytes.
bool is_lead_byte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

std::string number_key(const std::string& prefix, int n) {
    return prefix + ".n" + int_to_string(n);
}

// Curves that do not read as a spline (malformed, or x not increasing) are refused.
bool readable_curve(const std::string& text) {
    try {
        // The spline is thrown away; only whether parsing throws matters. Both exception types
        // must be caught, or one bad curve would abort the whole brush.
        c_spline::from_text(text);
        return true;
    } catch (const boost::bad_lexical_cast&) {
    } catch (const char*) {
    }
    return false;
}

}  // namespace

// The record reader and writer work on the brush's fields directly: a stored brush is a
// plain buffer, not a live brush with listeners.
struct c_brush_loader {
    static void save(c_config_file& store, const std::string& p, const c_brush& brush, const c_brush_mgr& mgr) {
        for (int i = 0; i < mgr.param_infos.size(); ++i) {
            const c_brush_param_info& info = *mgr.param_infos[i];
            // Slots are indexed by parameter number, not by position in the table.
            const c_brush_param& slot = brush.params_[info.number];
            const std::string key = number_key(p, info.number);
            if (info.kind == param_unsigned) store.set_int(key, static_cast<int32_t>(slot.as_unsigned));
            else if (info.kind == param_int) store.set_int(key, slot.as_int);
            else store.set_double(key, slot.as_double);
        }
        for (int i = 0; i < mgr.param_infos_s.size(); ++i) {
            const int n = mgr.param_infos_s[i]->number;
            store.set_string(number_key(p, n), brush.curve(n));
        }
        // From here on the values live in fields of their own instead of params_ slots, so each
        // needs its line here and a matching one in load.
        store.set_string(p + ".tool", brush.tool_text_);
        store.set_string(p + ".layer", brush.layer_text_);
        store.set_string(p + ".color", brush.color_text_);
        store.set_string(p + ".n100", brush.name_text_);
        store.set_double(p + ".n1", brush.size_);
        store.set_string(p + ".n8", brush.blend_);
        store.set_int(p + ".n10", static_cast<int>(brush.prs_flags_));
        store.set_int(p + ".n11", brush.aa_ ? 1 : 0);
        store.set_int(p + ".n15", brush.mix_mode_);
    }

    static void load(const c_config_file& store, const std::string& p, c_brush& brush, const c_brush_mgr& mgr) {
        for (int i = 0; i < mgr.param_infos.size(); ++i) {
            const c_brush_param_info& info = *mgr.param_infos[i];
            c_brush_param& slot = brush.params_[info.number];
            const std::string key = number_key(p, info.number);
            // A double holds every 32-bit integer exactly, so one variable and one clamp serve all
            // three kinds.
            double value;
            if (info.kind == param_unsigned) value = store.get_int(key, static_cast<int32_t>(slot.as_unsigned));
            else if (info.kind == param_int) value = store.get_int(key, slot.as_int);
            else value = store.get_double(key, slot.as_double);
            // An absent key gives back the brush's own value, and that is clamped as well.
            // set_view gets the kind so that the value lands in the view that save reads.
            slot.set_view(info.kind, clamp_brush_param(info.number, value));
        }
        for (int i = 0; i < mgr.param_infos_s.size(); ++i) {
            const int n = mgr.param_infos_s[i]->number;
            const std::string curve = store.get_string(number_key(p, n), brush.curve(n));
            // A refused curve leaves the old one in place, unlike a malformed number, which
            // throws.
            if (readable_curve(curve)) brush.set_string_param(n, curve);
        }
        brush.tool_text_ = store.get_string(p + ".tool", brush.tool_text_);
        brush.layer_text_ = store.get_string(p + ".layer", brush.layer_text_);
        brush.color_text_ = store.get_string(p + ".color", brush.color_text_);
        brush.name_text_ = store.get_string(p + ".n100", brush.name_text_);
        // A stored size of 0 becomes 0.1, the smallest brush size.
        brush.size_ = clamp_brush_param(1, store.get_double(p + ".n1", brush.size_));
        brush.blend_ = store.get_string(p + ".n8", brush.blend_);
        // Flags are a bit pattern, so no range is applied. The signed form keeps all 32 bits:
        // 4294967295 is written as -1 and comes back unchanged.
        brush.prs_flags_ = static_cast<uint32_t>(store.get_int(p + ".n10", static_cast<int>(brush.prs_flags_)));
        brush.aa_ = store.get_int(p + ".n11", brush.aa_ ? 1 : 0) != 0;
        brush.mix_mode_ = static_cast<int32_t>(clamp_brush_param(15, store.get_int(p + ".n15", brush.mix_mode_)));
    }
};

}  // namespace paint

using paint::c_brush_loader;

void save_brush_params_to_config(paint::c_config_file& store, const std::string& prefix, const paint::c_brush& brush) {
    const paint::c_brush_mgr* mgr = get_brush_mgr();
    // The descriptor tables belong to the manager; without it no parameter is written, though
    // save_brush_to_config still adds its four file and folder keys.
    if (!mgr) {
        debug_print_line("save brush error");
        return;
    }
    c_brush_loader::save(store, prefix, brush, *mgr);
}

void save_brush_to_config(paint::c_config_file& store, const std::string& prefix, const paint::c_custom_brush& brush) {
    save_brush_params_to_config(store, prefix, brush);
    store.set_string(prefix + ".bitmap_file", brush.bitmap_file);
    store.set_string(prefix + ".bitmap_folder", brush.bitmap_folder);
    store.set_string(prefix + ".texture_file", brush.texture_file);
    store.set_string(prefix + ".texture_folder", brush.texture_folder);
}

void load_brush_params_from_config(const paint::c_config_file& store, const std::string& prefix, paint::c_brush& brush) {
    const paint::c_brush_mgr* mgr = get_brush_mgr();
    if (!mgr) {
        debug_print_line("load brush error");
        return;
    }
    c_brush_loader::load(store, prefix, brush, *mgr);
}

// Can throw boost::bad_lexical_cast halfway, with some fields already replaced. Pass a brush that
// may be discarded, or check the records with brush_records_readable first.
void load_custom_brush_from_config(const paint::c_config_file& store, const std::string& prefix,
                                   paint::c_custom_brush& brush) {
    load_brush_params_from_config(store, prefix, brush);
    brush.bitmap_file = store.get_string(prefix + ".bitmap_file", brush.bitmap_file);
    brush.bitmap_folder = store.get_string(prefix + ".bitmap_folder", brush.bitmap_folder);
    brush.texture_file = store.get_string(prefix + ".texture_file", brush.texture_file);
    brush.texture_folder = store.get_string(prefix + ".texture_folder", brush.texture_folder);
}

// Does a full trial load into a fresh brush and reports whether a number was malformed. Absent
// keys fall back to defaults and refused curves are skipped, so neither makes the records
// unreadable. Other exceptions pass through.
bool brush_records_readable(const paint::c_config_file& store, const std::string& prefix) {
    paint::c_custom_brush probe;
    try {
        load_custom_brush_from_config(store, prefix, probe);
    } catch (const boost::bad_lexical_cast&) {
        return false;
    }
    return true;
}

void load_brush_slot(const paint::c_config_file& store, const std::string& prefix, paint::c_custom_brush& brush,
                     const std::string& file) {
    if (!brush_records_readable(store, prefix)) {
        debug_print_line("load brush error " + prefix + " " + file);
        return;
    }
    // The second read goes through the same keys as the probe, so the real brush is not left half
    // filled by a malformed number.
    load_custom_brush_from_config(store, prefix, brush);
}

std::string current_brush_to_text() {
    paint::c_config_file store;
    paint::c_custom_brush custom;
    custom.store_from(current_brush());
    // The prefix must match the one in apply_brush_text, or the text would be read back as a brush
    // with default values only.
    save_brush_to_config(store, "b", custom);
    return store.to_preset_text();
}

// Splits at "|", CR, LF or CR LF and drops empty records, so "a||b" yields "a" and "b". The last
// record needs no separator after it.
void for_each_brush_text_record(const std::string& text, const std::function<void(const std::string&)>& record) {
    std::string current;
    const size_t size = text.size();
    for (size_t i = 0; i < size; ++i) {
        const char c = text[i];
        if (c == '|' || c == '\n' || c == '\r') {
            if (c == '\r' && i + 1 < size && text[i + 1] == '\n') ++i;
            if (!current.empty()) record(current);
            current.clear();
            continue;
        }
        current += c;
        // The second byte of a Shift-JIS character may be "|" (0x7C); it is never a separator.
        if (paint::is_lead_byte(static_cast<unsigned char>(c)) && i + 1 < size) current += text[++i];
    }
    if (!current.empty()) record(current);
}

void apply_brush_text(const std::string& text) {
    paint::c_config_file store;
    for_each_brush_text_record(text, [&store](const std::string& record) { store.parse_line(record); });
    // Starts from a fresh brush, so parameters the text does not mention get that brush's
    // defaults, not the current brush's values. All reading ends before the current brush is
    // touched; a malformed number throws out of here and leaves it as it was.
    paint::c_custom_brush custom;
    load_custom_brush_from_config(store, "b", custom);
    paint::c_brush* brush = current_brush();
    if (!brush) return;
    brush->assign_from_custom(custom);
    brush->set_name_text(custom.name_text());
}
