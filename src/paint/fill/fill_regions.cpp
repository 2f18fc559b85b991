/*
 * Turns a click into a region mask and applies it as a bucket fill or a magic-wand selection. A
 * seed_fill_options object travels through the whole run: prepare sets its bounds, the seed fill
 * stores the box it covered, and finish grows that box and picks which of the caller's two masks
 * holds the result. The source of the fill is either read directly or first turned into a boundary
 * map, in which 255 stops the fill and 0 lets it pass. Closing gaps always goes through such maps.
 * The click handlers then read the final box from the options, so they must use it after the mask
 * is made.
 */
#include "paint/fill/fill_regions.h"

#include <algorithm>
#include <cstring>

#include "paint/base/utility.h"
#include "paint/brush/brush_mgr.h"
#include "paint/brush/tool_textures.h"
#include "paint/fill/edge_antialias.h"
#include "paint/fill/fill_stroke.h"
#include "paint/fill/mask_ops.h"
#include "paint/fill/path_fill.h"
#include "paint/layer/alpha_channel.h"
#include "paint/layer/layer.h"
#include "paint/picture/paper.h"
#include "paint/picture/pic.h"
#include "paint/seams/canvas_view_services.h"
#include "paint/seams/paint_kinds.h"
#include "paint/seams/tool_modifiers.h"
#include "paint/settings/config_params.h"
#include "paint/tiles/tile_views.h"
#include "paint/tiles/tiles.h"
#include "platform/win32_time.h"

namespace paint {

namespace {

using mask = c_bitmap<unsigned char>;

// Both ends are inclusive.
struct byte_range {
    int lo, hi;
    bool holds(int v) const { return v >= lo && v <= hi; }
};

// Clamped to byte values: k = 250 with t = 10 gives 240 to 255, not 260.
byte_range range_around(int k, int t)
{
    return {std::max(0, k - t), std::min(255, k + t)};
}

void composite_ranges(int32_t out[6], const uint8_t rgb[3], int t)
{
    // The composite is compared in blue, green, red order, so the seed is turned round first: red
    // 200, green 100, blue 50 with t = 10 gives 40, 60, 90, 110, 190, 210.
    const uint8_t bgr[3] = {rgb[2], rgb[1], rgb[0]};
    for (int i = 0; i < 3; ++i) {
        const byte_range r = range_around(bgr[i], t);
        out[2 * i] = r.lo;
        out[2 * i + 1] = r.hi;
    }
}

// The block (col, row) of the map, clipped to it: x range and y range.
struct block_area {
    int xa, xb, ya, yb;
};

// The end values are exclusive, and blocks at the right and bottom may be cut short: with tiles of
// 64 and a map 100 wide, column 1 covers x from 64 to 100.
block_area block_of(const mask& map, int col, int row)
{
    return {col * kTileSide, std::min(map.width, col * kTileSide + kTileSide), row * kTileSide,
            std::min(map.height, row * kTileSide + kTileSide)};
}

// Clears the block, then marks where the selection exceeds the threshold (when asked and the
// picture has a selection).
void start_block(mask& map, const Pic& pic, const block_area& b, bool use_select, int threshold)
{
    map.fill_rect(b.xa, b.ya, b.xb - b.xa, b.yb - b.ya, 0);
    const c_bitmap_shift<unsigned char>* s = pic.selection_mask();
    if (!use_select || !pic.has_selection || !s)
        return;
    for (int y = b.ya; y < b.yb; ++y)
        for (int x = b.xa; x < b.xb; ++x)
            if (s->row(y)[x] > threshold)
                map.row(y)[x] = 255;
}

bool has_source_layer(const Pic& pic)
{
    return pic.current_channel_layer() || pic.current_layer();
}

// Falls back to the first channel, so the list must not be empty; uses_alpha_channel checks that
// before build_boundary gets here.
const AlphaChannel* boundary_channel(const Pic& pic)
{
    return pic.current_alpha_channel ? pic.current_alpha_channel : pic.alpha_channels[0];
}

bool uses_alpha_channel(const Pic& pic, const seed_fill_options& options)
{
    return options.target == 1 && pic.alpha_channels.size() > 0;
}

// The boundary map the options choose: the alpha channel, the composite or the layer.
void build_boundary(mask& map, const Pic& pic, int x, int y, const seed_fill_options& options)
{
    // The order decides which option wins: an alpha channel as target comes before the all-layers
    // setting, and the layer is used when neither applies.
    if (uses_alpha_channel(pic, options)) {
        boundary_from_channel(map, pic, *boundary_channel(pic), options);
        return;
    }
    if (options.use_all_layers) {
        uint8_t rgb[3];
        pic.composite_pixel(rgb, x, y);
        boundary_from_composite(map, pic, rgb, options);
        return;
    }
    // A current channel layer takes precedence over the current layer. One of the two exists,
    // because prepare turned away pictures with neither.
    const Layer* layer = pic.current_channel_layer() ? pic.current_channel_layer() : pic.current_layer();
    uint8_t seed[4];
    layer_pixel_at(seed, layer, x, y);
    boundary_from_layer(map, pic, *layer, seed, options);
}

void store_box(seed_fill_options& options, const seed_fill_core& fill)
{
    options.x0 = fill.x0;
    options.x1 = fill.x1;
    options.y0 = fill.y0;
    options.y1 = fill.y1;
}

// Steps shared by both drivers: checks, bounds, and the margin. False when there is no region.
bool prepare(Pic* pic, int x, int y, const mask& m, const mask& k, seed_fill_options& options)
{
    if (!pic || !pic->paper || !has_source_layer(*pic))
        return false;
    // Masks may be larger than the picture but not smaller, since rows and columns are addressed
    // by picture coordinates.
    if (m.width < pic->width || m.height < pic->height || k.width < pic->width || k.height < pic->height)
        throw "error";
    if (!pic->is_inside(x, y))
        return false;
    options.left = 0;
    options.right = pic->width;
    options.top = 0;
    options.bottom = pic->height;
    // The limits are half-open and cut to the picture: x = 10 with size 50 in a picture 300 wide
    // gives left 0 and right 60.
    if (options.use_size) {
        options.left = std::max(x - options.size, 0);
        options.right = std::min(x + options.size, pic->width);
        options.top = std::max(y - options.size, 0);
        options.bottom = std::min(y + options.size, pic->height);
    }
    return true;
}

// How far the result can reach past the filled box: the expansion, plus one pixel for the ring
// that anti-aliasing adds. Clearing and box growth both use it and have to agree.
int margin(const seed_fill_options& options)
{
    return options.expand + (options.antialias ? 1 : 0);
}

void clear_bounds(mask& m, const seed_fill_options& options)
{
    // The strip of g pixels around the bounds is cleared too, because finish later works on a box
    // grown by the same margin. Bytes further out keep what the caller's mask held.
    const int g = margin(options);
    m.fill_rect(options.left - g, options.top - g, options.right - options.left + 2 * g,
                options.bottom - options.top + 2 * g, 0);
}

// Grows the box by the margin, then anti-aliases and expands as asked; returns the result.
mask* finish(const Pic& pic, mask& m, mask& k, seed_fill_options& options)
{
    const int g = margin(options);
    // The box grows before the passes run, because anti-aliasing writes nothing outside the
    // rectangle it is given. With anti-aliasing and expand = 3, g is 4, so x0 = 2 becomes 0 and x0
    // = 20 becomes 16.
    options.x0 = std::max(0, options.x0 - g);
    options.x1 = std::min(pic.width, options.x1 + g);
    options.y0 = std::max(0, options.y0 - g);
    options.y1 = std::min(pic.height, options.y1 + g);
    // result and spare swap roles with each pass, so no third mask is needed. Neither pass returns
    // m, one pass returns k, and both passes go from m to k and back to m.
    mask* result = &m;
    mask* spare = &k;
    if (options.antialias) {
        antialias_edges(k, m, options.x0, options.y0, options.x1, options.y1);
        std::swap(result, spare);
    }
    if (options.expand > 0) {
        expand_mask(*spare, *result, options.expand, options.x0, options.y0, options.x1, options.y1);
        result = spare;
    }
    return result;
}

// Every byte of the bounds becomes f(byte) (the bounds of the picture's size).
template <class F>
void over_bounds(mask& m, const seed_fill_options& options, F f)
{
    for (int y = options.top; y < options.bottom; ++y) {
        unsigned char* p = m.row(y);
        for (int x = options.left; x < options.right; ++x)
            p[x] = f(p[x], x, y);
    }
}

}  // namespace

// Takes a copy of the settings for one click. Bounds and box are not set here; they get their
// values in prepare and after the fill.
seed_fill_options bucket_fill_options()
{
    seed_fill_options o;
    o.use_all_layers = params::bucket_all_layers;
    o.antialias = params::bucket_antialias;
    o.expand = params::bucket_expand;
    o.tolerance = params::bucket_tolerance;
    o.size = params::bucket_size;
    o.contiguous = params::bucket_contiguous;
    o.use_size = params::bucket_size_limit;
    o.use_select = params::bucket_use_selection;
    o.target = params::bucket_target;
    // Gap closing has no bucket setting of its own: both values come from the wand's parameters,
    // so changing those changes the bucket as well.
    o.close_gaps = params::wand_close_gaps;
    o.gap_size = params::wand_gap_size;
    return o;
}

seed_fill_options wand_fill_options()
{
    seed_fill_options o;
    o.use_all_layers = params::wand_all_layers;
    o.antialias = params::wand_antialias;
    o.expand = params::wand_expand;
    o.tolerance = params::wand_tolerance;
    o.size = params::wand_size;
    o.contiguous = params::wand_contiguous;
    o.use_size = params::wand_size_limit;
    o.use_select = params::wand_use_selection;
    o.target = params::wand_target;
    o.close_gaps = params::wand_close_gaps;
    o.gap_size = params::wand_gap_size;
    return o;
}

bool run_bitmap_seed_fill(c_set_cursor* cursor, const mask& source, mask& target, int x, int y,
                          seed_fill_options& options)
{
    c_seed_fill<c_src_bitmap_byte, c_fill_bitmap_obj> fill({&source}, {&target}, source.width, source.height);
    const bool ran = fill.fill(cursor, x, y, options.use_size, options.size, options.contiguous);
    // The box is stored whether or not the fill ran, and it replaces the one from an earlier run.
    // After several runs with the same options, the last one counts.
    store_box(options, fill);
    return ran;
}

// Marks the whole picture, not just the bounds, from the composite's 24-bit pixels.
void boundary_from_composite(mask& map, const Pic& pic, const uint8_t seed_rgb[3], const seed_fill_options& options)
{
    int32_t range[6];
    composite_ranges(range, seed_rgb, options.tolerance);
    const c_src_dib24 source{pic.composite_dib(), {range[0], range[1], range[2], range[3], range[4], range[5]}};
    const c_bitmap_shift<unsigned char>* s = options.use_select ? pic.selection_mask() : nullptr;
    for (int y = 0; y < pic.height; ++y) {
        unsigned char* out = map.row(y);
        // The conditional binds last, so the whole expression before the question mark is its
        // condition: a pixel is boundary when its colour is out of range or when the selection
        // there exceeds 32.
        for (int x = 0; x < pic.width; ++x)
            out[x] = !source.match(x, y) || (s && s->row(y)[x] > 32) ? 255 : 0;
    }
}

void boundary_from_channel(mask& map, const Pic& pic, const AlphaChannel& channel, const seed_fill_options& options)
{
    const int t = options.tolerance;
    for (int row = 0; row < pic.rows; ++row)
        for (int col = 0; col < pic.cols; ++col) {
            const block_area b = block_of(map, col, row);
            start_block(map, pic, b, options.use_select, t);
            const ScTile* tile = channel.tiles->tile(col, row);
            // A tile without data adds no boundary, so the block keeps just what start_block
            // marked from the selection.
            if (!tile_has_data(tile))
                continue;
            const c_tile8_read bytes(tile);
            // Values up to the tolerance stay open: with t = 32, a channel byte of 32 lets the
            // fill pass and 33 stops it.
            for (int y = b.ya; y < b.yb; ++y)
                for (int x = b.xa; x < b.xb; ++x)
                    if (bytes.pixels()[(y - b.ya) * kTileSide + (x - b.xa)] > t)
                        map.row(y)[x] = 255;
        }
}

void boundary_from_layer(mask& map, const Pic& pic, const Layer& layer, const uint8_t seed[4],
                         const seed_fill_options& options)
{
    const int t = options.tolerance;
    // Tile bytes are blue, green, red, alpha; the seed is red, green, blue, alpha.
    const byte_range ranges[4] = {range_around(seed[2], t), range_around(seed[1], t), range_around(seed[0], t),
                                  range_around(seed[3], t)};
    // True when the seed's alpha is within the tolerance of 0, such as alpha 5 with t = 10, whose
    // range is 0 to 15. Pixels with alpha 0 then match whatever colour bytes they hold.
    const bool clear_alpha = ranges[3].lo == 0;
    for (int row = 0; row < pic.rows; ++row)
        for (int col = 0; col < pic.cols; ++col) {
            const block_area b = block_of(map, col, row);
            start_block(map, pic, b, options.use_select, t);
            // The top tile is preferred, and the base tile is read only where the top one has no
            // data.
            const Tile* tile = layer.top_tile(col, row);
            if (!tile_has_data(tile))
                tile = layer.base_tile(col, row);
            if (!tile_has_data(tile)) {
                // No data in either tile counts as fully transparent. An opaque seed therefore
                // makes the whole block boundary, while a nearly transparent one leaves the block
                // as start_block set it.
                if (!clear_alpha)
                    map.fill_rect(b.xa, b.ya, b.xb - b.xa, b.yb - b.ya, 255);
                continue;
            }
            const c_tile_rgba_read pixels(tile);
            for (int y = b.ya; y < b.yb; ++y)
                for (int x = b.xa; x < b.xb; ++x) {
                    const uint8_t* p = pixels.pixels() + ((y - b.ya) * kTileSide + (x - b.xa)) * 4;
                    unsigned char& out = map.row(y)[x];
                    if (!ranges[0].holds(p[0]) || !ranges[1].holds(p[1]) || !ranges[2].holds(p[2]) ||
                        !ranges[3].holds(p[3]))
                        out = 255;
                    if (clear_alpha && p[3] == 0)
                        out = 0;
                }
        }
}

// The result points to m or k, which stay the caller's, or is null when there is nothing to fill.
// On success the options hold the box that the result covers, margin included. Holding Shift
// forces gap closing even when the option is off.
mask* seed_fill_mask(c_set_cursor* cursor, Pic* pic, int x, int y, mask& m, mask& k, seed_fill_options& options)
{
    if (options.close_gaps || tool_shift_held())
        return seed_fill_mask_close_gaps(cursor, pic, x, y, m, k, options);
    if (!prepare(pic, x, y, m, k, options))
        return nullptr;
    clear_bounds(m, options);
    clear_bounds(k, options);
    const bool alpha = uses_alpha_channel(*pic, options);
    // A selection, an alpha channel or a channel layer can't be expressed as the simple colour
    // range the direct sources test, so these cases go through a boundary map. A channel layer
    // matters only when the fill does not look at all layers.
    if (options.use_select || alpha || (pic->current_channel_layer() && !options.use_all_layers)) {
        mask boundary(pic->width, pic->height);
        build_boundary(boundary, *pic, x, y, options);
        run_bitmap_seed_fill(cursor, boundary, m, x, y, options);
    } else if (options.use_all_layers) {
        uint8_t rgb[3];
        pic->composite_pixel(rgb, x, y);
        c_src_dib24 source{pic->composite_dib(), {}};
        composite_ranges(source.range, rgb, options.tolerance);
        c_seed_fill<c_src_dib24, c_fill_bitmap_obj> fill(source, {&m}, pic->width, pic->height);
        fill.fill(cursor, x, y, options.use_size, options.size, options.contiguous);
        store_box(options, fill);
    } else {
        // The fill below reads the sheet bitmap, so every tile is loaded into it first.
        // current_layer is not null on this path: prepare required one of the two layers, and the
        // first branch has taken the case of a channel layer.
        for (int row = 0; row < pic->rows; ++row)
            for (int col = 0; col < pic->cols; ++col)
                pic->load_sheet_tile(col, row);
        uint8_t seed[4];
        layer_pixel_at(seed, pic->current_layer(), x, y);
        c_src_color_bitmap source{pic->sheet_bitmap(), {}};
        // The sheet is compared at 256 times the byte scale, so a seed byte of 255 is passed as
        // 65280. Alpha goes first here, although it is last in the seed.
        make_col_range(source.range, seed[3] * 256, seed[0] * 256, seed[1] * 256, seed[2] * 256, options.tolerance);
        c_seed_fill<c_src_color_bitmap, c_fill_bitmap_obj> fill(source, {&m}, pic->width, pic->height);
        fill.fill(cursor, x, y, options.use_size, options.size, options.contiguous);
        store_box(options, fill);
    }
    return finish(*pic, m, k, options);
}

// Keeps the fill from leaking through small openings in the boundary. One fill runs on a map with
// its gaps closed, a second on the map as it is, and the last only where both have reached. Four
// masks are in play: boundary stays unchanged after it is built, while closed and work are reused
// as source, scratch and target.
mask* seed_fill_mask_close_gaps(c_set_cursor* cursor, Pic* pic, int x, int y, mask& m, mask& k,
                                seed_fill_options& options)
{
    if (!prepare(pic, x, y, m, k, options))
        return nullptr;
    clear_bounds(m, options);
    mask boundary(pic->width, pic->height);
    build_boundary(boundary, *pic, x, y, options);
    const uint32_t start = timeGetTime();
    mask closed(pic->width, pic->height), work(pic->width, pic->height);
    // The whole map, so that the blocks the gap closing reads outside the bounds hold the map.
    for (int row = 0; row < pic->height; ++row)
        std::memcpy(closed.row(row), boundary.row(row), size_t(pic->width));
    const int l = options.left, t = options.top, r = options.right, b = options.bottom;
    // Growing comes before shrinking, by the same gap_size: growth joins boundary parts that lie
    // close together, and shrinking takes back the added thickness. In the opposite order thin
    // lines would be lost first.
    grow_mask(closed, options.gap_size, work, l, t, r, b);
    const uint32_t grown = timeGetTime();
    shrink_mask(closed, options.gap_size, work, l, t, r, b);
    const uint32_t shrunk = timeGetTime();
    run_bitmap_seed_fill(cursor, closed, work, x, y, options);
    // closed has served as the source of the first fill, so it can now be overwritten as the
    // target of the second.
    run_bitmap_seed_fill(cursor, boundary, closed, x, y, options);
    // Builds the last fill's map: a pixel is open only when both fills marked it and it is not
    // boundary itself. With boundary 0 and closed 255, work 0 gives 255 and work 255 gives 0.
    over_bounds(closed, options, [&](unsigned char g, int px, int py) -> unsigned char {
        if (work.row(py)[px] == 0)
            g = 0;
        g = g == 0 ? 255 : 0;
        return boundary.row(py)[px] ? boundary.row(py)[px] : g;
    });
    // This run leaves the box that finish grows; the boxes of the two runs before it are
    // overwritten.
    run_bitmap_seed_fill(cursor, closed, m, x, y, options);
    const uint32_t done = timeGetTime();
    // Unsigned differences stay correct when the millisecond counter wraps. The three values are
    // the times for growing, for shrinking and for everything after.
    for (uint32_t ms : {grown - start, shrunk - grown, done - shrunk})
        debug_print_int(static_cast<int>(ms));
    return finish(*pic, m, k, options);
}

// Fills straight into the picture's selection, without masks. It reads neither the anti-aliasing,
// expansion, gap, selection nor target options, so magic_wand_at calls it only when those are off.
void magic_wand_select(Pic* pic, int x, int y)
{
    c_set_cursor cursor(500);
    if (!pic || !pic->paper || !has_source_layer(*pic) || !pic->is_inside(x, y) || !pic->selection_mask())
        return;
    const seed_fill_options o = wand_fill_options();
    // The value written for each pixel reached: 0 takes it out of the selection while Alt is held,
    // 255 puts it in.
    const c_fill_select_obj target{static_cast<unsigned char>(tool_alt_held() ? 0 : 255), pic, pic->selection_mask()};
    if (o.use_all_layers) {
        uint8_t rgb[3];
        pic->composite_pixel(rgb, x, y);
        c_src_dib24 source{pic->composite_dib(), {}};
        composite_ranges(source.range, rgb, o.tolerance);
        c_seed_fill<c_src_dib24, c_fill_select_obj> fill(source, target, pic->width, pic->height);
        fill.fill(&cursor, x, y, o.use_size, o.size, o.contiguous);
        return;
    }
    // The check at the top also lets through a picture that has just a channel layer, but the
    // sheet path needs the current layer.
    if (!pic->current_layer())
        return;
    for (int row = 0; row < pic->rows; ++row)
        for (int col = 0; col < pic->cols; ++col)
            pic->load_sheet_tile(col, row);
    uint8_t seed[4];
    layer_pixel_at(seed, pic->current_layer(), x, y);
    c_src_color_bitmap source{pic->sheet_bitmap(), {}};
    make_col_range(source.range, seed[3] * 256, seed[0] * 256, seed[1] * 256, seed[2] * 256, o.tolerance);
    c_seed_fill<c_src_color_bitmap, c_fill_select_obj> fill(source, target, pic->width, pic->height);
    fill.fill(&cursor, x, y, o.use_size, o.size, o.contiguous);
}

void bucket_fill_at(CanvasView* view, int x, int y)
{
    Pic* pic = canvas_view_picture(view);
    if (!pic)
        return;
    mask m(pic->width, pic->height), k(pic->width, pic->height);
    seed_fill_options options = bucket_fill_options();
    // The scope opens before the region is computed and closes on every way out, including the
    // early return for a null result.
    fill_stroke_scope stroke(pic, view, PAINT_BUCKET);
    c_set_cursor cursor(500);
    mask* result = seed_fill_mask(&cursor, pic, x, y, m, k, options);
    if (!result)
        return;
    c_bitmap_shift<unsigned char> window(result, 0, 0, pic->width, pic->height, false);
    if (const c_bitmap<unsigned char>* texture = tool_texture(texture_option_bucket, tool_bucket)) {
        // A brush that takes its colours from its texture paints them through the region.
        if (stroke.engine.colours_from_texture()) {
            stroke.engine.fill_with_mask_textured(window, options.x0, options.y0, options.x1, options.y1,
                                                  params::bucket_opacity, *texture, fill_kernel::plain);
            return;
        }
        multiply_mask_by_texture(window, *texture);
    }
    // Alt is read after the region has been computed. Erasing passes 256 in place of the bucket's
    // opacity setting.
    const bool erase = tool_alt_held();
    stroke.engine.fill_with_mask(window, options.x0, options.y0, options.x1, options.y1,
                                 erase ? 256 : params::bucket_opacity, erase ? fill_kernel::erase : fill_kernel::plain);
}

void magic_wand_at(CanvasView* view, int x, int y)
{
    Pic* pic = canvas_view_picture(view);
    if (!pic)
        return;
    fill_stroke_scope stroke(pic, view, PAINT_MAGIC_WAND);
    seed_fill_options options = wand_fill_options();
    // With none of these options on, the wand can write directly to the selection and skip
    // allocating two picture-sized masks.
    if (!options.antialias && options.expand == 0 && !options.close_gaps && !options.use_select &&
        options.target == 0) {
        magic_wand_select(pic, x, y);
        return;
    }
    mask m(pic->width, pic->height), k(pic->width, pic->height);
    c_set_cursor cursor(500);
    mask* result = seed_fill_mask(&cursor, pic, x, y, m, k, options);
    if (!result)
        return;
    const c_bitmap<unsigned char>* texture = stroke.engine.stroke_texture();
    // The texture thins the mask before it reaches the selection, and only when the wand's texture
    // option stands for the brush texture.
    if (texture && texture_option_is_brush_texture(texture_option_wand)) {
        c_bitmap_shift<unsigned char> window(result, 0, 0, pic->width, pic->height, false);
        multiply_mask_by_texture(window, *texture);
    }
    // Adding is confined to the box that finish left in the options, whereas subtracting is given
    // the mask alone.
    if (tool_alt_held())
        selection_subtract_bitmap(pic, result);
    else
        selection_add_bitmap(pic, result, options.x0, options.y0, options.x1, options.y1, 256, false);
}

}  // namespace paint
