#pragma once
// The working sheet: a 16-bit copy of the current layer's tiles that a stroke touches, into
// which the dab kernels blend, plus the picture's flat 8-bit selection mask. The sheet only
// moves and converts pixels; the picture decides when tiles are loaded and written back.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "paint/bitmap/be_bitmap.h"
#include "paint/picture/pixel_copy_buffers.h"
#include "paint/tiles/tile.h"
#include "paint/tiles/tiles.h"

namespace paint {

class Layer;
class Pic;
class cpu_share;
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
    // Ends a use, then gives the sheet's memory back, in whole large pages, where no block is
    // being painted and the tile rows have not been used for a while or lie beyond the budget
    // (the rows used last stay), all of it before it returns. Each block there keeps what loading
    // its layer tile would not give back (its difference from that load) and gets its cells back
    // at its next use (bring_back), so that nothing a stroke finds there changes; the tile states
    // stay.
    void give_back_cells();
    // How much the sheet keeps: the bytes of the tile rows used most recently and of every
    // block kept, within one budget, and for how many ends of a use (a stroke's end or an undo:
    // calls of give_back_cells or give_back_later) a row stays after its last use. When a tile
    // row takes new memory, the next idle work first gives back the rows not used for
    // idle_calls_before_growth ends, so that the rows of past strokes do not pile up while
    // strokes follow each other. A sheet that never gives back: budget and idle_calls at their
    // largest, idle_calls_before_growth too. The giving back goes in slices, one at each end of
    // a use and each idle work, so that none of them waits long for it: a slice ends after
    // slice_work units (a block kept, a block kept again against its changed tile, a large page
    // given back) or slice_cpu_us of the thread's CPU time, whichever comes first. While a stroke
    // goes on, each refresh of its picture runs a shorter slice (refresh_slice_cpu_us) of the work
    // waiting, so that the giving back keeps up with strokes that follow each other closely, and
    // so does every blocks_per_slice-th block that comes into memory while work waits, since a
    // program behind its input refreshes seldom.
    struct give_back_policy {
        uint64_t budget_bytes = uint64_t{64} << 20;
        uint32_t idle_calls = 16;
        uint32_t idle_calls_before_growth = 1;
        uint32_t slice_work = UINT32_MAX;
        uint32_t slice_cpu_us = 8000;
        uint32_t refresh_slice_cpu_us = 3000;
        uint32_t blocks_per_slice = 8;
    };
    void set_give_back_policy(const give_back_policy& policy) { keep = policy; }
    // A stroke's end or an undo: the rows to give back are chosen at the next give_back_if_due,
    // which the picture's idle work calls, so that neither waits for it; a slice of what is under
    // way goes on. When no idle work came since the last end and the sheet holds more than its
    // budget, as while strokes come faster than the program finishes them, they are chosen at
    // once: the rows used last, this use's first, stay within the budget for the next stroke
    // beside it.
    // A row chosen that a use takes again before its turn stays, and so does one whose blocks are
    // being kept: the next ends choose again. The rows chosen take their turns in order round the
    // sheet, so that strokes that each cross every row do not keep the last rows from theirs.
    void give_back_later();
    // The idle work: the rows left idle when a row took new memory go back, then what the last
    // ends of a use (or a change of a tile a block is kept against) left to give back, the blocks
    // left with a copy of their tile's old pixels first kept against the tile again; a slice of it.
    void give_back_if_due();
    // A refresh of the picture during a stroke: a short slice of the work waiting, none queued,
    // within what the refresh's share has left (none once it is spent).
    void give_back_while_painting(const cpu_share& share);
    // True while given-back work waits for the next slices.
    bool giving_back() const;
    // Puts back the cells of a block whose memory was given back, and counts the block's row as
    // used. Every use of a block's cells comes here first; the loads do it themselves.
    void bring_back(int col, int row);
    // True when the block's cells are in the sheet and loaded: not stale, not given back.
    bool holds_cells(int col, int row) const;
    // The block's 64 x 64 cells as its next use finds them, held or kept, row by row into out.
    void read_block(int col, int row, be_cell* out) const;
    // Bytes the kept blocks' packs take (those held in the blocks' own cells take none).
    uint64_t kept_bytes() const { return kept_total; }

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
    // A block whose memory went back: its cells packed against what loading `against` gives
    // (no tile: a transparent load), `size` bytes (none when the load gives the block back whole)
    // in `pack` or in the block's own cells. The tile is watched while the block is kept against
    // it; when it changes, the block keeps its pixels as they were (`was`, raw pixels in a buffer
    // of pixel_copies) instead.
    struct kept_block {
        std::vector<uint8_t> pack;
        uint32_t size = 0;
        Tile* against = nullptr;
        uint8_t* was = nullptr;
    };

    // The first sheet cell of the 64 x 64 block at (x, y); throws "error" without a sheet or
    // for a block outside it.
    be_cell* block(int x, int y) const;
    // block (x, y) for a load, with its cells back.
    be_cell* load_target(int x, int y);
    size_t block_index(int col, int row) const { return size_t(col) + size_t(row) * size_t(cols); }
    bool row_painted(int row) const;
    // True while the use under way may hold the row's cells: it took the row since the last end of
    // a use, or a block there is painted and not written back. Such a row is never kept or given
    // back, whatever the giving back has under way.
    bool row_in_use(int row) const;
    uint64_t row_bytes() const { return uint64_t(bitmap->stride) * kTileSide * sizeof(be_cell); }
    // The bytes the budget counts: every row holding memory, and the packs.
    uint64_t held_bytes() const;
    // The tile rows the sheet keeps: those being painted, then the most recently used.
    std::vector<uint8_t> rows_to_keep() const;
    // Queues the rows give_back_cells gives back, without ending a use.
    void queue_idle_rows();
    // Queues the rows idle for the policy's idle_calls_before_growth calls, none being painted.
    void queue_idle_before_growth();
    // Goes on with the work queued for one slice of the policy (at most cpu_us of the thread's CPU
    // time), or until it is done. Done, with the rows it keeps back within the budget, the pages
    // that took small pages past it take large ones again: nothing is left advised small.
    void give_back_slice(bool whole, uint32_t cpu_us);
    // Takes the next queued row; one whose keeping lets a large page go has its blocks kept from
    // now on. False when none is queued.
    bool start_next_row();
    // True when a large page holding the row holds only rows given back or queued besides it.
    bool frees_a_page(int row) const;
    // Keeps the packing row's next block, if it needs keeping; returns the units spent.
    uint32_t keep_next_block();
    // The packing row's blocks are all kept: it gives back the large pages that hold only rows
    // given back; returns the units spent.
    uint32_t finish_row();
    // Queues the pages to give back, together with those next to or over them (each return
    // interrupts every thread of the program). The slices give them back a part at a time: those
    // under a row used again go at once, before its cells are written.
    void release_pages(be_bitmap::page_span pages);
    // Gives back the next part of the pages waiting; returns the pages given back.
    uint32_t release_waiting_pages();
    // Gives back the pages waiting that hold any cell of the row or its border rows.
    void release_waiting_over(int row);
    // The packing row is used again: its blocks kept so far hold their cells again, which its
    // memory still holds.
    void abandon_packing();
    // The tile row of a row of cells, the border rows with the nearest.
    int tile_row_of(int32_t y) const;
    // Keeps the block's cells (used since they were last kept) against the current layer's tile
    // there, or takes back the pack it holds in its own cells.
    void keep_block(size_t i);
    // The row's memory comes back: the packs of its kept blocks move into the blocks' own cells
    // (packs_in), which that memory holds now, so that a row's packs are not kept beside it. A
    // block keeps its pack there until its use or the row's next keep, which takes it as it is.
    // A row on small pages keeps them beside it: moving them in would take a page for each of
    // their rows of cells.
    void return_row(int row, bool packs_in);
    void copy_pack_in(int col, int row, uint32_t size, const uint8_t* pack);
    void copy_pack_out(int col, int row, uint32_t size, uint8_t* pack) const;
    // The block's kept cells into `out` (row stride in cells).
    void unpack_kept(size_t i, be_cell* out, int32_t stride) const;
    // Drops what block i keeps and stops watching its tile.
    void drop_kept(size_t i);
    // Drops every kept block; a heap left with much free memory gives it back to the system.
    void drop_all_kept();
    // The tile block i is kept against is about to change: the block keeps a copy of the tile's
    // pixels as they are (keep_pixels_as_they_were), a quick copy, since an undo changes many
    // tiles at once. The next slices put its cells back where its row has its memory, or keep it
    // against the tile as it will be, so that the row's memory stays away. A block of the row
    // being kept stops that row's keeping first.
    void tile_changing(size_t i);
    void keep_pixels_as_they_were(size_t i);
    // The current layer's tile at the block that a block can be kept against: one with pixels
    // that no other block is kept against, or none.
    Tile* reference_tile(int col, int row) const;
    // Keeps block i against the tile (none: nothing) and watches it; unwatch undoes that.
    void watch(size_t i, Tile* tile);
    void unwatch(size_t i);
    // Block i's kept cells back into the sheet: held, nothing kept.
    void cells_back(size_t i);
    // One block kept against such a copy is kept against its tile again.
    void keep_against_tile_again(size_t i);
    void forget_given_back();
    static void on_tile_change(const void* tile);

    give_back_policy keep;
    bool give_back_due = false;
    bool room_wanted = false;                      // a row took new memory since the last idle work
    uint32_t fresh_blocks = 0;                     // blocks come into memory, work waiting, since their last slice
    uint32_t use_ends = 0;                         // ends of a use so far
    uint64_t kept_total = 0;                       // bytes of the packs outside the sheet
    std::vector<uint32_t> row_used;                // per tile row: use_ends at its last use
    std::vector<uint8_t> row_live;                 // per tile row: used since its memory went back
    // Where a block's cells are: in the sheet, or kept as a pack beside the sheet or in place of
    // the cells themselves.
    enum : uint8_t { CELLS_IN_SHEET = 0, PACK_ASIDE = 1, PACK_IN_OWN_CELLS = 2 };
    static constexpr uint32_t kBlockBytes = kTileSide * kTileSide * sizeof(be_cell);
    std::vector<uint8_t> away;                     // per block: where its cells are
    std::vector<uint8_t> held;                     // per block: used since its cells were last kept
    std::vector<kept_block> kept_cells;            // per given-back block
    std::vector<size_t> changed_under;             // blocks keeping pixels their tiles had
    // The giving back under way: the rows queued, the row whose blocks are being kept and its
    // next block, and the blocks kept in it so far with where their cells were.
    std::vector<uint8_t> row_queued;
    int next_row = 0;                              // where the search for the next queued row starts
    int packing_row = -1;
    int packing_col = 0;
    std::vector<std::pair<size_t, uint8_t>> packed_in_row;
    std::vector<be_bitmap::page_span> to_release;  // pages of rows given back, waiting to go
    pixel_copy_buffers pixel_copies;
};

// Conversions of one 64 x 64 block between tile pixels and sheet cells (stride in cells), as
// load_tile and store_tile use them: an optimised form and the plain reference it must match.
void sheet_load_block(be_cell* dst, int32_t stride, const uint8_t* src);
void sheet_load_block_ref(be_cell* dst, int32_t stride, const uint8_t* src);
void sheet_store_block(uint8_t* dst, const be_cell* src, int32_t stride);
void sheet_store_block_ref(uint8_t* dst, const be_cell* src, int32_t stride);

}  // namespace paint
