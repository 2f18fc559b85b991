/*
 * Turns a brush's curve texts into tables that map pen pressure 0 to 4096 onto 0 to 4096.
 * update_pressure_tables compares each curve text with the one its table came from and, where they
 * differ, has load_pressure_table fill the table from that curve's cache or by sampling a
 * c_spline. A cache list runs from least to most recently used, and both a hit and a store move
 * the entry to the back.
 */
#include "paint/brush/pressure_table.h"

#include "paint/brush/brush.h"
#include "paint/brush/spline.h"

#include <boost/lexical_cast.hpp>

#include <cmath>
#include <cstring>

namespace paint {

namespace {

// Unreadable curves (malformed numbers, x not increasing) draw like the identity curve.
std::unique_ptr<c_spline> curve_or_identity(const std::string& text) {
    // Both handlers fall through to the last return, where the empty text gives the points (0, 0)
    // and (1, 1).
    try {
        return c_spline::from_text(text);
    } catch (const boost::bad_lexical_cast&) {
    } catch (const char*) {
    }
    return c_spline::from_text(std::string());
}

uint16_t table_value(double v) {
    // NaN lands on 0 as well.
    if (!(v > 0.0)) return 0;
    if (v > 1.0) v = 1.0;
    // Truncates, so 0.3 scales to 1228.8 and is stored as 1228. The identity curve at p / 4096.0
    // comes back as exactly p, the same table the c_pressure_tables constructor writes.
    return static_cast<uint16_t>(std::trunc(v * 4096.0));
}

}  // namespace

void build_pressure_table(uint16_t* dest, const std::string& text) {
    const std::unique_ptr<c_spline> curve = curve_or_identity(text);
    for (int p = 0; p < pressure_table_size; ++p) dest[p] = table_value(curve->evaluate(p / 4096.0));
}

c_prs_table_cache_list::c_prs_table_cache_list() {
    for (int i = 0; i < entries; ++i) items.push_back(new c_prs_table_cache{".", {}});
}

c_prs_table_cache_list::~c_prs_table_cache_list() {
    for (int i = 0; i < items.size(); ++i) delete items.at(i);
    items.resize(0);
}

void c_prs_table_cache_list::move_to_end(int i) {
    c_prs_table_cache* entry = items.at(i);
    items.erase_range(i, i + 1);
    items.push_back(entry);
}

c_prs_table_cache* c_prs_table_cache_list::find(const std::string& text) {
    for (int i = items.size() - 1; i >= 0; --i) {
        c_prs_table_cache* entry = items.at(i);
        // Entries that were never built carry a placeholder key and must not answer.
        if (entry->table.empty() || entry->key != text) continue;
        move_to_end(i);
        return entry;
    }
    return nullptr;
}

c_prs_table_cache* c_prs_table_cache_list::store(const std::string& text, std::vector<uint16_t> table) {
    std::string key = text;  // copied before the list changes, so nothing below can throw
    // The front entry is the least recently used. Entries never built are not moved by find, so
    // they are used up before a built table is replaced.
    move_to_end(0);
    c_prs_table_cache* entry = items.back();
    entry->key.swap(key);
    entry->table.swap(table);
    return entry;
}

void load_pressure_table(uint16_t* dest, const std::string& text, c_prs_table_cache_list& list,
                         const pressure_table_builder& build) {
    const size_t bytes = pressure_table_size * sizeof(uint16_t);
    if (const c_prs_table_cache* hit = list.find(text)) {
        std::memcpy(dest, hit->table.data(), bytes);
        return;
    }
    std::vector<uint16_t> table(pressure_table_size);
    build(table.data(), text);
    const c_prs_table_cache* entry = list.store(text, std::move(table));
    std::memcpy(dest, entry->table.data(), bytes);
}

c_pressure_tables::c_pressure_tables() {
    for (int k = 0; k < count; ++k)
        for (int p = 0; p < pressure_table_size; ++p)
            pressure_tables[k][p] = static_cast<uint16_t>(p);
}

void c_pressure_tables::update_pressure_tables(const c_brush* brush) {
    if (!brush) return;
    for (int k = 0; k < count; ++k) {
        const std::string& text = brush->curve(first_curve_param + k);
        if (text == curve_texts[k]) continue;
        load_pressure_table(pressure_tables[k], text, curve_caches[k]);
        // Recorded only after the load succeeds, so if a build throws, the next call sees a
        // difference and tries again.
        curve_texts[k] = text;
    }
}

}  // namespace paint
