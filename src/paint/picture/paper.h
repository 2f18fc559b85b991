#pragma once
// The working sheet: a 16-bit copy of the current layer's tiles that a stroke touches, into
// which the dab kernels blend, plus the picture's flat 8-bit selection mask. The sheet only
// moves and converts pixels; the picture decides when tiles are loaded and written back.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "paint/bitmap/be_bitmap.h"
#include "paint/tiles/tile.h"
#include "paint/tiles/tiles.h"

namespace paint {

class Layer;
class Pic;
template <class T>
class c_bitmap_shift;

class CPaper {
public:
    CPaper() = default;
    virtual ~CPaper() = default;
    CPaper(const CPaper&) = delete;
    CPaper& operator=(const CPaper&) = delete;

    virtual Pic* picture() const = 0;
    virtual void** tile_slot(int col, int row) = 0;
    virtual bool tile_has_selection(int col, int row) const = 0;
    virtual int64_t set_all_tile_states(int32_t value) = 0;
};

enum : int32_t { SHEET_TILE_STALE = 0, SHEET_TILE_MODIFIED = 1, SHEET_TILE_WRITTEN = 2 };

struct c_paper_tile_info {
    int32_t state = SHEET_TILE_STALE;
    int32_t tag = 0;   // number of the paint operation that last opened the tile for editing
};

class c_paper_tiles_info : public t_tile_info<c_paper_tile_info> {
public:
    using t_tile_info<c_paper_tile_info>::t_tile_info;
};

class c_paper : public CPaper {
public:
    // Slots, a sheet of whole tiles covering the size, the empty selection mask and the tile
    // info; kv_bad_alloc leaves nothing behind.
    c_paper(Pic* pic, int width, int height);
    ~c_paper() override;

    Pic* picture() const override { return pic; }
    void** tile_slot(int col, int row) override { return &tile_slots[col + int64_t(row) * cols]; }
    bool tile_has_selection(int col, int row) const override;
    int64_t set_all_tile_states(int32_t value) override;

    // Makes the selection mask, every byte 0, unless there is one.
    void create_selection_mask(int width, int height);
    // Makes the sheet again (every tile stale) when it was released.
    void ensure_bitmap();
    void release_bitmap();
    // Gives the sheet's memory back, in whole large pages, wherever no block is being painted:
    // the blocks there become stale and keep only their channel plane (the stamps of the
    // strokes that touched them), which comes back when they are loaded again.
    void give_back_cells();

    void layer_changed(Layer* layer);
    void set_tile_tag(int col, int row, int32_t value) { tiles_info->item(col, row).tag = value; }
    c_paper_tile_info& tile_info(int col, int row) const { return tiles_info->item(col, row); }

    // Layer tile to sheet block at (x, y), both multiples of 64. Transparent pixels load as
    // colour 65535 and alpha 0; bytes 8 and 9 are cleared, 10 and 11 kept.
    void load_tile(const Tile* tile, int x, int y);
    // An 8-bit tile into the alpha channel only; no data loads the default.
    void load_mask_tile(const ScTile* tile, int x, int y, uint8_t default_value);
    // The alpha of an RGBA tile into cell byte 10; no data loads 0.
    void load_channel_tile(const Tile* tile, int x, int y);

    // Sheet block to tile: the high byte of every channel.
    void store_tile(Tile* tile, int x, int y);
    // For a layer that protects its transparency: alpha from the tile as it was before the
    // operation; colour only where that alpha is not 0. Nothing when before has no data.
    void store_tile_keep_alpha(Tile* tile, int x, int y, const Tile* before);
    void store_mask_tile(ScTile* tile, int x, int y);

    // Zero the colour and alpha of the border cells left of column 0 / above row 0.
    void clear_left_border(int first_row, int count);
    void clear_top_border(int first_col, int count);

    c_bitmap_shift<unsigned char>* selection = nullptr;   // owned
    be_bitmap* bitmap = nullptr;                          // owned; absent while not current
    void** tile_slots = nullptr;                               // owned buffers from the C allocator
    int32_t cols = 0;
    int32_t rows = 0;
    c_paper_tiles_info* tiles_info = nullptr;             // owned
    Pic* pic = nullptr;

private:
    // The first sheet cell of the 64 x 64 block at (x, y); throws "error" without a sheet or
    // for a block outside it.
    be_cell* block(int x, int y) const;
    // block (x, y) for a load, which makes it hold cells; the channel plane it kept when its
    // memory was given back returns unless the load writes the plane itself.
    be_cell* load_target(int x, int y, bool writes_plane);
    size_t block_index(int col, int row) const { return size_t(col) + size_t(row) * size_t(cols); }
    bool row_painted(int row) const;
    // give_back_cells for the tile rows first .. end - 1, none of them being painted.
    void give_back_rows(int first, int end);
    void forget_given_back();

    std::vector<uint8_t> filled;                   // per block: loaded since its memory was given back
    std::vector<std::vector<uint8_t>> kept_planes;   // per given-back block: its channel plane in runs
};

// Conversions of one 64 x 64 block between tile pixels and sheet cells (stride in cells), as
// load_tile and store_tile use them: an optimised form and the plain reference it must match.
void sheet_load_block(be_cell* dst, int32_t stride, const uint8_t* src);
void sheet_load_block_ref(be_cell* dst, int32_t stride, const uint8_t* src);
void sheet_store_block(uint8_t* dst, const be_cell* src, int32_t stride);
void sheet_store_block_ref(uint8_t* dst, const be_cell* src, int32_t stride);

}  // namespace paint
