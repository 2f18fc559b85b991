#pragma once
// Per-pixel layer blend kernels. Pixels are blue, green, red, alpha bytes, not premultiplied.
// Row kernels blend a run of layer pixels onto an opaque backdrop with a per-pixel weight; tile
// kernels blend onto a backdrop that may itself be transparent. Every kernel has a plain
// reference twin in namespace paint::blend_reference that computes the same bits one pixel at a
// time with branches and integer division; the optimised versions are written so that the
// compiler can vectorise them.
//
// The blend area holds blend functions, keys and per-pixel kernels (a plain reference twin beside
// each, AVX2 and AVX-512 copies chosen at run time), single-tile copies, fills and compositing,
// masked tiles.
#include <cstdint>

namespace paint {

struct c_blend_func_data;

// A blend key: four characters, the first in the lowest byte (their order in memory).
constexpr uint32_t make_blend_key(const char (&text)[5]) {
    return static_cast<uint32_t>(static_cast<uint8_t>(text[0])) |
           static_cast<uint32_t>(static_cast<uint8_t>(text[1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(text[2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(text[3])) << 24;
}

namespace blend_keys {
inline constexpr uint32_t normal = make_blend_key("norm");
inline constexpr uint32_t multiply = make_blend_key("mul ");
inline constexpr uint32_t screen = make_blend_key("scrn");
inline constexpr uint32_t overlay = make_blend_key("over");
inline constexpr uint32_t hard_light = make_blend_key("hLit");
inline constexpr uint32_t linear_light = make_blend_key("lLit");
inline constexpr uint32_t vivid_light = make_blend_key("vLit");
inline constexpr uint32_t pin_light = make_blend_key("pLit");
inline constexpr uint32_t color_dodge = make_blend_key("div ");
inline constexpr uint32_t color_burn = make_blend_key("idiv");
inline constexpr uint32_t linear_dodge = make_blend_key("lddg");
inline constexpr uint32_t linear_burn = make_blend_key("lbrn");
inline constexpr uint32_t subtract = make_blend_key("sub ");
inline constexpr uint32_t darken = make_blend_key("dark");
inline constexpr uint32_t lighten = make_blend_key("lite");
inline constexpr uint32_t difference = make_blend_key("diff");
inline constexpr uint32_t exclusion = make_blend_key("smud");
inline constexpr uint32_t color = make_blend_key("colr");
// Carried by a layer blended by a plug-in's function; blends as normal where that is absent.
inline constexpr uint32_t plugin = make_blend_key("qass");
inline constexpr uint32_t soft_light = make_blend_key("sLit");  // no kernel of its own
inline constexpr uint32_t pass = make_blend_key("pass");
}  // namespace blend_keys

// The 18 keys that have a blend function, normal first.
extern const uint32_t blend_function_keys[18];

// Entry i = i: the alpha table that leaves alpha unchanged.
extern const uint8_t identity_alpha_table[256];

// Row kernel onto an opaque backdrop: weight i is weights[i * step]. "norm" and "qass" use the
// normal row rule, the other function keys R(b (255 - w) + w B(s, b)); any other key leaves the
// row unchanged. Backdrop alpha is never written, source alpha never read.
void blend_row_by_key(uint8_t* backdrop, const uint8_t* source, const uint8_t* weights, int step,
                      int count, uint32_t key);

// Row kernel weighed by the source pixels' own alphas scaled by an opacity (0-255): weight i is
// alpha_i * opacity / 255, truncated, the entry of the opacity's table (at 255 the alpha itself).
void blend_row_by_alpha(uint8_t* backdrop, const uint8_t* source, int opacity, int count, uint32_t key);

// Whether the alpha table is that of an opacity: entry i = i * table[255] / 255, truncated.
bool is_opacity_table(const uint8_t* table);

// Tile kernel onto a backdrop that may be transparent; alphas pass through their tables first.
// Keys without a function of their own composite as normal. output may be the backdrop itself;
// otherwise the rows must not overlap.
void blend_tile_by_key(uint8_t* output, const uint8_t* backdrop, const uint8_t* top, int count,
                       const uint8_t* backdrop_table, const uint8_t* top_table, uint32_t key);

// Normal compositing of top over a backdrop that may itself be transparent (the tile kernel with
// identity tables). output may be the backdrop itself; otherwise the rows must not overlap.
void blend_normal_row(uint8_t* output, const uint8_t* backdrop, const uint8_t* top, int count);

// How much of a run of BGRA pixels their alphas cover: none (all 0), all (all 255) or part.
// Stops reading as soon as the answer is part.
enum class alpha_cover { none, part, all };
alpha_cover pixel_alpha_cover(const uint8_t* pixels, int count);
// Whether every alpha of a run of BGRA pixels is 0; stops reading at the first that is not.
bool pixel_alphas_clear(const uint8_t* pixels, int count);

// The normal row rule at full weight, out of place: out[i] = the colour bytes of top[i] with the
// alpha byte of backdrop[i].
void blend_normal_row_opaque(uint8_t* out, const uint8_t* backdrop, const uint8_t* top, int count);

// Whether a layer blended with this key and plug-in function leaves the backdrop unchanged
// where its weight is 0: every kernel of a key does; a plug-in function may not.
bool zero_weight_keeps_backdrop(const c_blend_func_data* custom, bool tile);
// Whether full weight makes the result the layer's own colour whatever lies below: the normal
// rule of the row kernels ("norm", "qass") or of the tile kernels (every key without a blend
// function of its own), without a plug-in function.
bool full_weight_replaces_backdrop(uint32_t key, const c_blend_func_data* custom, bool tile);

// output[i] = table[input[i * step]]: a strided row of alpha bytes as packed weights.
void map_alpha_row(const uint8_t* table, uint8_t* output, const uint8_t* input, int step, int count);

// The layer's row blend: its plug-in row function when it has one, else the kernel of its key.
void blend_layer_row(uint8_t* backdrop, const uint8_t* source, const uint8_t* weights, int step,
                     int count, uint32_t key, const c_blend_func_data* custom);

// The group blend of one 64 x 64 tile, backdrop written in place: the layer's plug-in tile
// function when it has one, else the tile kernel of its key with its opacity table.
void blend_tile(uint8_t* backdrop, const uint8_t* layer_pixels, uint32_t key,
                const uint8_t* opacity_table, const c_blend_func_data* custom);

// The copies of the kernels, one per instruction set. The program runs the fastest copy the
// processor has.
enum class blend_kernel_copy { baseline, avx2, avx512 };
// Whether this processor runs a copy.
bool processor_runs(blend_kernel_copy copy);
// Test seam: runs the given copy (one the processor runs) from now on, so that every copy can be
// checked. Returns the copy run before.
blend_kernel_copy use_blend_kernel_copy(blend_kernel_copy copy);

namespace blend_reference {
void blend_row_by_key(uint8_t* backdrop, const uint8_t* source, const uint8_t* weights, int step,
                      int count, uint32_t key);
void blend_row_by_alpha(uint8_t* backdrop, const uint8_t* source, int opacity, int count, uint32_t key);
void blend_tile_by_key(uint8_t* output, const uint8_t* backdrop, const uint8_t* top, int count,
                       const uint8_t* backdrop_table, const uint8_t* top_table, uint32_t key);
void blend_normal_row(uint8_t* output, const uint8_t* backdrop, const uint8_t* top, int count);
}  // namespace blend_reference

}  // namespace paint
