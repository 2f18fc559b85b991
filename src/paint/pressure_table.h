#pragma once
// Pressure-response tables: a brush's curve sampled at every pen pressure 0..4096, with a
// small least-recently-used cache per curve so that switching brushes does not rebuild them.
#include "paint/ptrvector.h"

#include <cstdint>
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
    // Takes the least recently used entry, makes it the most recent, unbuilt, with the key.
    c_prs_table_cache* recycle(const std::string& text);

    const c_prs_table_cache* entry(int i) const { return items.at(i); }

private:
    void move_to_end(int i);

    ptrvector<c_prs_table_cache> items;
};

// Fills dest (pressure_table_size values) for the curve text, from the cache or by building.
// A curve text that cannot be read gives the identity table.
void load_pressure_table(uint16_t* dest, const std::string& text, c_prs_table_cache_list& list);

// Samples the curve text into dest without any cache (the plain per-pressure evaluation).
void build_pressure_table(uint16_t* dest, const std::string& text);

}  // namespace paint
