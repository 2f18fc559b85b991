// The baseline copy of the kernels (for the processor the program is built for) and the
// dispatch to the best copy the processor runs.
#define KV_BLEND_ISA blend_baseline
#include "paint/base/cpu_features.h"
#include "paint/blend/blend_kernel_loops.h"

#include "paint/blend/blend_func_data.h"

#include <array>
#include <atomic>
#include <cstring>
#include <memory>

namespace paint {

namespace {

// A tile is 4096 pixels, so 16384 bytes at 4 bytes a pixel; blend_tile assumes both of its pixel
// buffers hold that much.
constexpr int tile_pixel_count = 64 * 64;

// Asks for the widest set first, because a processor with AVX-512 would normally pass the AVX2
// test too.
blend_kernel_copy fastest_copy() {
    __builtin_cpu_init();  // this runs among the static initialisers
    if (processor_runs(blend_kernel_copy::avx512)) return blend_kernel_copy::avx512;
    return processor_runs(blend_kernel_copy::avx2) ? blend_kernel_copy::avx2 : blend_kernel_copy::baseline;
}

// Relaxed loads are enough: the value only picks an entry of a constant table, and no other data
// is published through it.
std::atomic<blend_kernel_copy> g_copy{fastest_copy()};

// What each copy offers, in the order of blend_kernel_copy.
struct kernel_copy {
    const blend_mode_kernels* (*mode_table)();
    void (*scale_alphas)(uint8_t* output, const uint8_t* input, int step, int opacity, int count);
};
// current_copy indexes this array with the enum's value, so a new copy must take the same position
// here as in blend_kernel_copy.
constexpr kernel_copy kernel_copies[] = {
    {blend_baseline::mode_table, blend_baseline::scale_alphas},
    {blend_avx2::mode_table, blend_avx2::scale_alphas},
    {blend_avx512::mode_table, blend_avx512::scale_alphas},
};

const kernel_copy& current_copy() { return kernel_copies[static_cast<int>(g_copy.load(std::memory_order_relaxed))]; }

const blend_mode_kernels* modes() { return current_copy().mode_table(); }

// The kernels of a key with a blend function, or null. "qass" blends as normal.
const blend_mode_kernels* find_mode(uint32_t key) {
    const blend_mode_kernels* table = modes();
    // Entry 0 is normal, so the start of the table is itself the answer.
    if (key == blend_keys::plugin) return table;
    for (int i = 0; i < blend_mode_count; ++i)
        if (table[i].key == key) return &table[i];
    // Callers treat null differently: the row functions leave the backdrop as it was, while
    // blend_tile_by_key falls back to normal.
    return nullptr;
}

// The pointer test spares callers that pass the shared table the 256-byte comparison; another
// table with the same contents still counts as identity.
bool is_identity(const uint8_t* table) {
    return table == identity_alpha_table || std::memcmp(table, identity_alpha_table, 256) == 0;
}

}  // namespace

// Normal must stay first: find_mode, blend_normal_row and full_weight_replaces_backdrop all take
// entry 0 of a mode table as normal.
const uint32_t blend_function_keys[18] = {
    blend_keys::normal,      blend_keys::multiply,    blend_keys::screen,       blend_keys::overlay,
    blend_keys::hard_light,  blend_keys::linear_light, blend_keys::vivid_light, blend_keys::pin_light,
    blend_keys::color_dodge, blend_keys::color_burn,  blend_keys::linear_dodge, blend_keys::linear_burn,
    blend_keys::subtract,    blend_keys::darken,      blend_keys::lighten,      blend_keys::difference,
    blend_keys::exclusion,   blend_keys::color,
};

const uint8_t identity_alpha_table[256] = {
#define KV_ROW16(n) n, n + 1, n + 2, n + 3, n + 4, n + 5, n + 6, n + 7, n + 8, n + 9, n + 10, n + 11, n + 12, n + 13, n + 14, n + 15
    KV_ROW16(0),   KV_ROW16(16),  KV_ROW16(32),  KV_ROW16(48),  KV_ROW16(64),  KV_ROW16(80),
    KV_ROW16(96),  KV_ROW16(112), KV_ROW16(128), KV_ROW16(144), KV_ROW16(160), KV_ROW16(176),
    KV_ROW16(192), KV_ROW16(208), KV_ROW16(224), KV_ROW16(240),
#undef KV_ROW16
};

void blend_row_by_key(uint8_t* backdrop, const uint8_t* source, const uint8_t* weights, int step,
                      int count, uint32_t key) {
    const blend_mode_kernels* m = find_mode(key);
    if (!m) return;
    // Steps 1 and 4 have kernels of their own; any other step, such as 0 or 2, goes to the general
    // one at index 2.
    m->row[step == 1 ? 0 : step == 4 ? 1 : 2](backdrop, source, weights, step, count);
}

void blend_row_by_alpha(uint8_t* backdrop, const uint8_t* source, int opacity, int count, uint32_t key) {
    const blend_mode_kernels* m = find_mode(key);
    if (m) m->row_by_alpha(backdrop, source, opacity, count);
}

void blend_tile_by_key(uint8_t* output, const uint8_t* backdrop, const uint8_t* top, int count,
                       const uint8_t* backdrop_table, const uint8_t* top_table, uint32_t key) {
    const blend_mode_kernels* m = find_mode(key);
    if (!m) m = modes();
    // One table that changes values is enough to need the lookup kernel; the kernel without
    // lookups is right only when both are identity.
    const bool tables = !is_identity(backdrop_table) || !is_identity(top_table);
    m->tile[tables ? 1 : 0](output, backdrop, top, count, backdrop_table, top_table);
}

void blend_normal_row(uint8_t* output, const uint8_t* backdrop, const uint8_t* top, int count) {
    modes()[0].tile[0](output, backdrop, top, count, identity_alpha_table, identity_alpha_table);
}

alpha_cover pixel_alpha_cover(const uint8_t* pixels, int count) {
    // Counted in pixels: 512 ahead is 2048 bytes, and a run of 64 is 256 bytes, fetched by four
    // prefetches. The bound on the prefetch keeps it inside the row.
    constexpr int run = 64, prefetch_ahead = 512;
    // Both values carry over from run to run, so a run of alphas 255 followed by a run of alphas 0
    // is still seen as mixed.
    uint32_t any = 0, all = 0xffffffffu;
    for (int start = 0; start < count; start += run) {
        const int end = start + run < count ? start + run : count;
        // The run 2 KB ahead is asked for now: the scan would wait on memory at every page.
        if (start + prefetch_ahead + run <= count)
            for (int b = 0; b < 4 * run; b += 64) __builtin_prefetch(pixels + 4 * (start + prefetch_ahead) + b);
        for (int i = start; i < end; ++i) {
            uint32_t p;
            std::memcpy(&p, pixels + 4 * i, 4);
            any |= p;
            all &= p;
        }
        // Alpha is the top byte. Alphas 0 and 255 give an OR of 255 and an AND of 0, and a lone
        // 128 gives 128 for both; either way the answer is part, with no need to read on.
        if ((any >> 24) != 0 && (all >> 24) != 255) return alpha_cover::part;
    }
    // Here the alphas are either all 0 or all 255, so one test decides. An empty row leaves the OR
    // at 0 and gives none.
    return (any >> 24) == 0 ? alpha_cover::none : alpha_cover::all;
}

// Colours are ignored, and an empty row counts as clear. The scan stops after the first run that
// holds a nonzero alpha.
bool pixel_alphas_clear(const uint8_t* pixels, int count) {
    constexpr int run = 64;
    for (int start = 0; start < count; start += run) {
        const int end = start + run < count ? start + run : count;
        uint32_t any = 0;
        for (int i = start; i < end; ++i) any |= load_pixel(pixels + 4 * i);
        if ((any >> 24) != 0) return false;
    }
    return true;
}

// Takes the colour from top and the alpha from backdrop: top 0xff112233 over backdrop 0x80445566
// gives 0x80112233. The alpha of top is dropped unread, so this equals a normal blend only where
// top has full weight.
void blend_normal_row_opaque(uint8_t* out, const uint8_t* backdrop, const uint8_t* top, int count) {
    for (int i = 0; i < count; ++i)
        store_pixel(out + 4 * i, (load_pixel(top + 4 * i) & 0x00ffffffu) | (load_pixel(backdrop + 4 * i) & 0xff000000u));
}

// A custom function may write anything at weight zero, so the promise holds only where the
// built-in kernels run. Data with only a row function still leaves tiles to them.
bool zero_weight_keeps_backdrop(const c_blend_func_data* custom, bool tile) {
    if (!custom) return true;
    return tile ? !custom->tile : !custom->row;
}

bool full_weight_replaces_backdrop(uint32_t key, const c_blend_func_data* custom, bool tile) {
    if (!zero_weight_keeps_backdrop(custom, tile)) return false;
    // A row with an unknown key is left untouched, so such a key must answer false here.
    if (!tile) return key == blend_keys::normal || key == blend_keys::plugin;
    const blend_mode_kernels* m = find_mode(key);
    // Tiles with an unknown key are blended as normal, so null answers true, unlike for rows.
    // Comparing with the start of the table covers both normal and plugin.
    return !m || m == modes();
}

bool processor_runs(blend_kernel_copy copy) {
    switch (copy) {
    case blend_kernel_copy::avx512: return cpu_has_avx512();
    case blend_kernel_copy::avx2: return cpu_has_avx2();
    default: return true;
    }
}

// Returns the copy used before, so a caller can put it back. The choice is not checked here: ask
// processor_runs first, or the kernels may execute instructions the processor lacks.
blend_kernel_copy use_blend_kernel_copy(blend_kernel_copy copy) { return g_copy.exchange(copy); }

bool is_opacity_table(const uint8_t* table) {
    // The compositing asks for every layer of every tile: compare with the table made once.
    using table_row = std::array<uint8_t, 256>;
    // Built on the first call, 64 KB in all, and initialised once even if threads race to it.
    static const std::unique_ptr<table_row[]> opacity_tables = [] {
        auto tables = std::make_unique<table_row[]>(256);
        for (int opacity = 0; opacity < 256; ++opacity)
            for (int i = 0; i < 256; ++i) tables[opacity][i] = static_cast<uint8_t>(i * opacity / 255);
        return tables;
    }();
    // The last entry names the only candidate, since 255 * opacity / 255 is the opacity itself.
    // The entries must truncate as well: at opacity 128, input 100 gives 12800 / 255 = 50.
    return std::memcmp(table, opacity_tables[table[255]].data(), 256) == 0;
}

void map_alpha_row(const uint8_t* table, uint8_t* output, const uint8_t* input, int step, int count) {
    // The compositing maps whole tiles through opacity tables: compute those instead of looking up.
    if (count >= 256 && (step == 1 || step == 4) && is_opacity_table(table)) {
        current_copy().scale_alphas(output, input, step, table[255], count);
        return;
    }
    for (int i = 0; i < count; ++i) output[i] = table[input[i * step]];
}

void blend_layer_row(uint8_t* backdrop, const uint8_t* source, const uint8_t* weights, int step,
                     int count, uint32_t key, const c_blend_func_data* custom) {
    // Custom data without a row function falls through to the kernel of the key.
    if (custom && custom->row) {
        custom->row(backdrop, source, weights, 4, step, 3, count, custom->user);
        return;
    }
    blend_row_by_key(backdrop, source, weights, step, count, key);
}

void blend_tile(uint8_t* backdrop, const uint8_t* layer_pixels, uint32_t key,
                const uint8_t* opacity_table, const c_blend_func_data* custom) {
    if (custom && custom->tile) {
        uint8_t weights[tile_pixel_count];
        // The layer's alphas start at byte 3 and lie 4 apart; each goes through the opacity table
        // to become that pixel's weight.
        map_alpha_row(opacity_table, weights, layer_pixels + 3, 4, tile_pixel_count);
        // The weights are packed, so their step is 1; the backdrop's alphas lie 4 bytes apart.
        custom->tile(backdrop, layer_pixels, backdrop, weights, backdrop + 3, 4, 1, 4, 3,
                     tile_pixel_count, custom->user);
        return;
    }
    // The tile is blended in place, with the backdrop as both input and output. Only the layer's
    // alphas are mapped; an opacity of 255 makes that table identity too, which selects the kernel
    // without lookups.
    blend_tile_by_key(backdrop, backdrop, layer_pixels, tile_pixel_count, identity_alpha_table,
                      opacity_table, key);
}

}  // namespace paint
