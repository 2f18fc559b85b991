#pragma once
// Pressure-response tables: a brush's curve sampled at every pen pressure 0..4096, with a
// small least-recently-used cache per curve so that switching brushes does not rebuild them.
#include "paint/base/ptrvector.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace paint {

constexpr int pressure_table_size = 4097;

// One cached table and the curve text it was built from.
struct c_prs_table_cache {
    std::string key;
    std::vector<uint16_t> table;  // empty until built
};

// The cache of one curve position: always `entries` entries, the most recently used last.
class c_prs_table_cache_list {
public:
    static constexpr int entries = 20;

    c_prs_table_cache_list();
    ~c_prs_table_cache_list();
    c_prs_table_cache_list(const c_prs_table_cache_list&) = delete;
    c_prs_table_cache_list& operator=(const c_prs_table_cache_list&) = delete;

    // The built entry for the text, made the most recently used; null when there is none.
    c_prs_table_cache* find(const std::string& text);
    // Takes the least recently used entry and makes it the most recent, holding the table
    // built for the text.
    c_prs_table_cache* store(const std::string& text, std::vector<uint16_t> table);

    const c_prs_table_cache* entry(int i) const { return items.at(i); }

private:
    void move_to_end(int i);

    ptrvector<c_prs_table_cache> items;
};

class c_brush;

// The five tables of the stroke brush's curves (parameters 201 to 205), the curve texts they
// were built from and a cache per curve. Every table starts as the identity, the curve of the
// empty text each starts from, so that a first brush whose curve text is empty maps pressure
// through the identity.
class c_pressure_tables {
public:
    static constexpr int count = 5;

    c_pressure_tables();

    // Rebuilds the tables whose curve text differs from the brush's; null changes nothing.
    void update_pressure_tables(const c_brush* brush);

    const uint16_t* table(int k) const { return pressure_tables[k]; }
    const c_prs_table_cache_list& cache(int k) const { return curve_caches[k]; }

private:
    uint16_t pressure_tables[count][pressure_table_size];
    std::string curve_texts[count];
    c_prs_table_cache_list curve_caches[count];
};

// Samples the curve text into dest (pressure_table_size values); a curve text that cannot be
// read gives the identity table.
void build_pressure_table(uint16_t* dest, const std::string& text);
using pressure_table_builder = std::function<void(uint16_t* dest, const std::string& text)>;

// Fills dest (pressure_table_size values) for the curve text, from the cache or by building.
// The cache changes only once a table is built: a build that throws leaves every entry, and
// dest, as they were.
void load_pressure_table(uint16_t* dest, const std::string& text, c_prs_table_cache_list& list,
                         const pressure_table_builder& build = build_pressure_table);

}  // namespace paint
