#pragma once
// Grids of tiles covering a raster of any size, and per-tile side tables.
//
// The record of column c, row r is number c + r * cols. Tile access with a column or row
// outside the grid (negative ones included) yields null. Tile counts and indices are 64-bit;
// a grid may be at most kMaxTileSpan tiles across so that every pixel position fits an int.
//
// A sparse grid (undo records, which save a few tiles of a large picture) holds only the records
// that were asked for: tile() makes a fresh record on first access, so that it reads and writes
// as a full grid, while held() and for_each_held() look at the records that exist without making
// any. Record addresses stay fixed for the grid's lifetime in both kinds.
#include <cstddef>
#include <cstdint>
#include <map>
#include <new>

#include "paint/base/kv_bad_alloc.h"
#include "paint/tiles/tile.h"
#include "paint/tiles/tile_mgr.h"

namespace paint {

constexpr int kTileSide = 64;
constexpr int kMaxTileSpan = 1 << 25;

// Tiles needed to cover `pixels` pixels: ceil(pixels / 64), 0 for no pixels.
constexpr int64_t tiles_across(int64_t pixels) { return pixels > 0 ? (pixels + kTileSide - 1) / kTileSide : 0; }
// The same for a picture side, which always fits an int.
constexpr int tiles_for(int pixels) { return static_cast<int>(tiles_across(pixels)); }

// cols * rows after checking the span limits; throws "error" for a negative or too wide span.
int64_t tile_grid_count(int cols, int rows);

template <int N, int BPP>
class t_tiles {
public:
    using tile_type = t_tile<N, BPP>;
    using mgr_type = t_tile_mgr<N, BPP>;

    struct sparse_t {};
    static constexpr sparse_t sparse{};

    // Every record fresh. Throws kv_bad_alloc when the records cannot be allocated.
    t_tiles(mgr_type* mgr, int cols, int rows);
    // A sparse grid of the same size, holding no record yet.
    t_tiles(mgr_type* mgr, int cols, int rows, sparse_t);
    // Gives every buffer back to the manager, then frees the records.
    virtual ~t_tiles();
    t_tiles(const t_tiles&) = delete;
    t_tiles& operator=(const t_tiles&) = delete;

    tile_type* tile(int col, int row) const {
        if (static_cast<unsigned>(col) >= static_cast<unsigned>(cols_) ||
            static_cast<unsigned>(row) >= static_cast<unsigned>(rows_))
            return nullptr;
        return tile_at(col + static_cast<int64_t>(row) * cols_);
    }
    tile_type* tile_at(int64_t index) const {
        if (__builtin_expect(tiles_ != nullptr, 1)) return &tiles_[index];
        return sparse_slot(index);
    }
    // The record at a position when the grid holds one (always in a full grid); never makes one.
    tile_type* held(int col, int row) const {
        if (static_cast<unsigned>(col) >= static_cast<unsigned>(cols_) ||
            static_cast<unsigned>(row) >= static_cast<unsigned>(rows_))
            return nullptr;
        return held_at(col + static_cast<int64_t>(row) * cols_);
    }
    tile_type* held_at(int64_t index) const {
        if (__builtin_expect(tiles_ != nullptr, 1)) return &tiles_[index];
        return sparse_held(index);
    }
    // Calls f(index, tile) for every record the grid holds, in index order, until f returns false.
    template <class F>
    void for_each_held(F f) const {
        if (tiles_) {
            for (int64_t i = 0; i < tile_count(); ++i)
                if (!f(i, tiles_[i])) return;
            return;
        }
        for (auto& slot : slots_)
            if (!f(slot.first, slot.second)) return;
    }
    bool is_sparse() const { return tiles_ == nullptr; }
    int cols() const { return cols_; }
    int rows() const { return rows_; }
    int64_t tile_count() const { return static_cast<int64_t>(cols_) * rows_; }

    // 1 + the last tile row holding a tile with a buffer; -1 when no tile has one.
    int used_row_count() const;

protected:
    bool row_has_data(int row) const;
    bool col_has_data(int col) const;

    mgr_type* mgr_;
    tile_type* tiles_;   // the records of a full grid; null in a sparse one
    int cols_;
    int rows_;

private:
    using slot_map = std::map<int64_t, tile_type>;

    tile_type* sparse_slot(int64_t index) const;
    tile_type* sparse_held(int64_t index) const;
    // The first slot at or after index, starting from the last one found: row-major walks ask
    // for ascending indices, which then cost no search.
    typename slot_map::iterator slot_from(int64_t index) const;

    mutable slot_map slots_;   // the records of a sparse grid; never erased from
    mutable typename slot_map::iterator last_ = slots_.end();
};

// A grid of BGRA tiles: layer images, undo snapshots, floating objects, clipboard contents.
class Tiles : public t_tiles<64, 4> {
public:
    Tiles(TileMgr* mgr, int cols, int rows) : t_tiles(mgr, cols, rows) {}
    Tiles(TileMgr* mgr, int cols, int rows, sparse_t) : t_tiles(mgr, cols, rows, sparse) {}

    TileMgr* mgr() const { return static_cast<TileMgr*>(mgr_); }

    // Gives an empty tile inside the grid a buffer cleared to transparent black (revision + 1);
    // nothing for a tile outside the grid or one with a buffer.
    void alloc_tile(int col, int row);
    // The same for a caller that writes every pixel next: a full-pixel tile's buffer is left
    // as it comes from the pool.
    void alloc_tile_to_overwrite(int col, int row);
    // Puts a 64 x 64 block (any kind or state) with its top-left pixel at (x, y), which may be
    // negative or unaligned. Each of the up to four tiles under the block's cell that lies in
    // the grid is opened for writing (revision + 1). Nothing for a source without pixels.
    void paste_tile(const Tile* src, int x, int y);

    // Extreme pixel positions holding alpha not 0 over the whole grid; -1 when there is none.
    int content_left() const;
    int content_top() const;
    int content_right() const;
    int content_bottom() const;

private:
    enum class Side { left, top, right, bottom };
    int content_edge(Side side) const;
};

// A grid of 8-bit tiles: layer masks, the selection, alpha channels.
class ScTiles : public t_tiles<64, 1> {
public:
    ScTiles(ScTileMgr* mgr, int cols, int rows) : t_tiles(mgr, cols, rows) {}
    ScTiles(ScTileMgr* mgr, int cols, int rows, sparse_t) : t_tiles(mgr, cols, rows, sparse) {}

    ScTileMgr* mgr() const { return static_cast<ScTileMgr*>(mgr_); }

    // As Tiles::alloc_tile, with every byte set to fill (a one-bit tile: all bits set when
    // fill is not 0).
    void alloc_tile(int col, int row, uint8_t fill);
    // As Tiles::paste_tile for 8-bit tiles; tiles it creates are filled with fill first.
    void paste_tile(const ScTile* src, int x, int y, uint8_t fill);
};

// One item of type T per tile of a grid, row-major. Items are value-initialised; an owner
// derives its own table and fills its initial values in its constructor.
template <class T>
class t_tile_info {
public:
    t_tile_info(int cols, int rows)
        : count_(tile_grid_count(cols, rows)), cols_(cols), rows_(rows) {}
    virtual ~t_tile_info() { delete[] items_; }
    t_tile_info(const t_tile_info&) = delete;
    t_tile_info& operator=(const t_tile_info&) = delete;

    T* items() const { return items_; }
    int64_t count() const { return count_; }
    int cols() const { return cols_; }
    int rows() const { return rows_; }
    T& item(int col, int row) const { return items_[col + static_cast<int64_t>(row) * cols_]; }

private:
    static T* allocate(int64_t count) {
        if (count > static_cast<int64_t>(PTRDIFF_MAX / sizeof(T))) throw kv_bad_alloc();
        T* p = new (std::nothrow) T[static_cast<std::size_t>(count)]();
        if (!p) throw kv_bad_alloc();
        return p;
    }

    int64_t count_;
    T* items_ = allocate(count_);
    int cols_;
    int rows_;
};

}  // namespace paint
