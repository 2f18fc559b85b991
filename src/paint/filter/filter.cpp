/*
 * Applies table-driven colour changes to a layer while keeping its original pixels, so that
 * settings can be changed repeatedly without the results piling up. The constructor copies the
 * layer's tiles, and each filtering pass reads that copy and writes to the layer. Per-tile flags
 * tell which tiles are up to date and which were ever written. After a table changes, invalidate
 * makes the tiles due again and idle_step works through them in slices of time. The edit ends
 * either with restore, which copies the originals back, or with commit, which finishes the
 * remaining tiles and turns the originals into an undo record.
 */
#include "paint/filter/filter.h"

#include <vector>

#include "paint/bitmap/bitmap.h"
#include "paint/blend/tile_ops.h"
#include "paint/filter/filter_rows.h"
#include "paint/layer/layer.h"
#include "paint/picture/paper.h"
#include "paint/picture/pic.h"
#include "paint/picture/pic_tiles.h"
#include "paint/tiles/tile_views.h"
#include "paint/undo/undo_paint_data.h"
#include "platform/win32_time.h"

namespace paint {

namespace {

// Runs a row function over the 64 rows of a tile: the source read as BGRA (expanded or
// decoded), the destination written through a view (packed back when it is a colour with an
// alpha plane). The function receives the destination row, the source row and the row's
// selection weights (null without a selection).
template <class Rows>
void filter_tile_rows(Tile* dst, const Tile* src, const uint8_t* weights, int stride, Rows rows)
{
    // Both views must span a full tile before a row is touched, because the loop walks 64 rows of
    // 256 bytes without further checks.
    const c_tile_rgba_read in(src);
    if (in.length() < static_cast<uint32_t>(Tile::kFullBytes))
        return;
    c_tile_rgba_view out(dst);
    if (out.length() < static_cast<uint32_t>(Tile::kFullBytes))
        return;
    // Pixel rows are packed at 64 * 4 bytes, while the weights belong to a mask wider than the
    // tile and so advance by its own stride.
    for (int y = 0; y < kTileSide; ++y)
        rows(out.pixels() + y * kTileSide * 4, in.pixels() + y * kTileSide * 4,
             weights ? weights + static_cast<int64_t>(y) * stride : nullptr);
}

}  // namespace

Filter::Filter(Layer* target) : layer(target)
{
    if (!layer)
        throw "error";
    picture = layer->picture();
    const int cols = picture->cols, rows = picture->rows;
    tiles_info = std::make_unique<c_filter_tiles_info>(cols, rows);
    saved_tiles = std::make_unique<Tiles>(picture->tile_mgr, cols, rows);
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < cols; ++col) {
            const Tile* tile = layer->base_tile(col, row);
            // Tiles without content get no copy, and the missing copy is what later makes
            // filtering, restore and commit pass over them.
            if (tile_has_data(tile))
                duplicate_tile(*picture->tile_mgr, *tile, *saved_tiles->tile(col, row));
        }
    // Every table starts as the identity, so entry 200 holds 200 until a setting changes it.
    for (int i = 0; i < 256; ++i)
        master[i] = red[i] = green[i] = blue[i] = alpha[i] = saturation[i] = value[i] = static_cast<uint8_t>(i);
    for (int j = 0; j < 360; ++j)
        hue[j] = j;
}

Filter::~Filter() = default;

// Has three outcomes: null with skip false means no selection, so the whole tile is filtered; null
// with skip true means a selection exists but does not reach this tile; otherwise the result
// points at the tile's first weight. For col 2, row 1 that is mask row 64, byte 128.
const uint8_t* Filter::selection_block(int col, int row, int& stride, bool& skip) const
{
    skip = false;
    stride = 0;
    if (!picture->has_selection)
        return nullptr;
    const c_bitmap_shift<unsigned char>* mask = picture->selection_mask();
    if (!mask || !picture->paper->tile_has_selection(col, row)) {
        skip = true;
        return nullptr;
    }
    stride = mask->stride;
    return mask->row(row * kTileSide) + col * kTileSide;
}

void Filter::filter_tile(Tile* dst, const Tile* src, int col, int row)
{
    if (!tile_has_data(dst) || !tile_has_data(src))
        return;
    int stride;
    bool skip;
    const uint8_t* weights = selection_block(col, row, stride, skip);
    if (skip)
        return;
    // The tables are composed afresh for each tile, so a changed setting takes effect on the next
    // tile filtered, and only after the skip test, so unselected tiles do not pay for it.
    const filter_rgb_tables tables = compose_rgb_tables(master, red, green, blue, alpha);
    filter_tile_rows(dst, src, weights, stride, [&tables](uint8_t* out, const uint8_t* in, const uint8_t* m) {
        if (m)
            filter_rgb_row_masked(out, in, m, kTileSide, tables);
        else
            filter_rgb_row(out, in, kTileSide, tables);
    });
}

void c_filter_hsv::filter_tile(Tile* dst, const Tile* src, int col, int row)
{
    if (!tile_has_data(dst) || !tile_has_data(src))
        return;
    int stride;
    bool skip;
    const uint8_t* weights = selection_block(col, row, stride, skip);
    if (skip)
        return;
    const filter_hsv_tables tables = prepare_hsv_tables(hue, saturation, value);
    filter_tile_rows(dst, src, weights, stride, [&tables](uint8_t* out, const uint8_t* in, const uint8_t* m) {
        if (m)
            filter_hsv_row_masked(out, in, m, kTileSide, tables);
        else
            filter_hsv_row(out, in, kTileSide, tables);
    });
}

// Only filtered is cleared. The changed flags must survive, since restore uses them to find the
// layer tiles that may differ from the saved ones.
void Filter::invalidate()
{
    c_filter_tile_info* items = tiles_info->items();
    for (int64_t i = 0; i < tiles_info->count(); ++i)
        items[i].filtered = 0;
}

// Brings one tile up to date from its saved original and returns true only when this call did the
// work on a tile with content. A second call before invalidate returns false at once, which lets
// idle_step and commit walk the whole grid and still pick up where earlier work stopped.
bool Filter::filter_pending(int col, int row)
{
    c_filter_tile_info& item = tiles_info->item(col, row);
    if (item.filtered)
        return false;
    const Tile* saved = saved_tiles->tile(col, row);
    // A tile without content has nothing to filter and nothing to show again.
    if (tile_has_data(saved)) {
        filter_tile(layer->base_tile(col, row), saved, col, row);
        picture->invalidate_layer_tile(layer, col, row);
        item.changed = 1;
    }
    item.filtered = 1;
    return item.changed != 0;
}

void Filter::idle_step(int& budget, bool& more)
{
    // Filtered tiles are composited in batches as they gather, before the time is read, so that
    // the budget covers them; what is left after the last row (less than a batch) is the margin's.
    constexpr size_t kCompositeBatch = 256;
    const DWORD start = timeGetTime();
    std::vector<tile_pos> written;
    for (int row = 0; row < tiles_info->rows(); ++row) {
        for (int col = 0; col < tiles_info->cols(); ++col)
            if (filter_pending(col, row))
                written.push_back({col, row});
        // The size is tested once per row, so a batch may exceed the limit: with 100 filtered
        // tiles a row, it goes out after the third row with 300.
        if (written.size() >= kCompositeBatch) {
            picture->update_tiles(written, ~0u);
            written.clear();
        }
        // The clock is read after each whole row and 10 ms are held back: a budget of 50 stops the
        // loop once more than 40 ms have passed. At least one row is handled per call, even with a
        // tiny budget.
        if (static_cast<int>(timeGetTime() - start) > budget - 10) {
            more = false;
            budget = 0;
            break;
        }
    }
    picture->update_changed_tiles();
}

// Copies the originals back over the tiles that were written. The flags stay as they are, so the
// filter is not applied again until invalidate is called.
void Filter::restore()
{
    for (int row = 0; row < tiles_info->rows(); ++row)
        for (int col = 0; col < tiles_info->cols(); ++col) {
            Tile* tile = layer->base_tile(col, row);
            const Tile* saved = saved_tiles->tile(col, row);
            if (!tiles_info->item(col, row).changed || !tile_has_data(saved) || !tile_has_data(tile))
                continue;
            copy_tile_rgba(tile, saved);
            picture->invalidate_layer_tile(layer, col, row);
        }
    picture->update_changed_tiles();
}

void Filter::commit()
{
    const int cols = tiles_info->cols(), rows = tiles_info->rows();
    auto record = std::make_unique<UndoPaintData>(layer, picture->tile_mgr, cols, rows);
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < cols; ++col) {
            // Filtering must come before the swap below, because it reads the saved original that
            // the swap moves away.
            filter_pending(col, row);
            Tile* saved = saved_tiles->tile(col, row);
            if (!saved->has_data())
                continue;
            // The originals move into the undo record instead of being copied, so restore can no
            // longer bring them back after this. Every tile with saved content is recorded,
            // including those the selection left alone.
            swap_tile_content(*saved, *record->tiles->tile(col, row));
            record->marks.set(col, row, 1);
            picture->invalidate_layer_tile(layer, col, row);
        }
    // Ownership of the record leaves this function here; until then the unique_ptr frees it if a
    // step above throws.
    picture->push_undo(record.release());
    picture->update_changed_tiles();
}

}  // namespace paint
