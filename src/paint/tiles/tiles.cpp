#include "paint/tiles/tiles.h"

#include <algorithm>
#include <cstring>
#include <tuple>
#include <utility>

#include "paint/tiles/tile_memory.h"
#include "paint/tiles/tile_views.h"

namespace paint {

int64_t tile_grid_count(int cols, int rows) {
    if (cols < 0 || rows < 0 || cols > kMaxTileSpan || rows > kMaxTileSpan) throw "error";
    return static_cast<int64_t>(cols) * rows;
}

template <int N, int BPP>
t_tiles<N, BPP>::t_tiles(mgr_type* mgr, int cols, int rows) : mgr_(mgr), tiles_(nullptr), cols_(cols), rows_(rows) {
    const int64_t count = tile_grid_count(cols, rows);
    if (count > static_cast<int64_t>(PTRDIFF_MAX / sizeof(tile_type))) throw kv_bad_alloc();
    void* records = tile_malloc_or_throw(static_cast<std::size_t>(count) * sizeof(tile_type) + 1);
    tiles_ = static_cast<tile_type*>(records);
    for (int64_t i = 0; i < count; ++i) new (&tiles_[i]) tile_type;
}

template <int N, int BPP>
t_tiles<N, BPP>::t_tiles(mgr_type* mgr, int cols, int rows, sparse_t)
    : mgr_(mgr), tiles_(nullptr), cols_(cols), rows_(rows) {
    tile_grid_count(cols, rows);
}

template <int N, int BPP>
t_tiles<N, BPP>::~t_tiles() {
    if (!tiles_) {
        for (auto& slot : slots_) mgr_->detach(&slot.second);
        return;
    }
    const int64_t count = tile_count();
    for (int64_t i = 0; i < count; ++i) {
        mgr_->detach(&tiles_[i]);
        tiles_[i].~tile_type();
    }
    tile_free(tiles_);
}

template <int N, int BPP>
typename t_tiles<N, BPP>::slot_map::iterator t_tiles<N, BPP>::slot_from(int64_t index) const {
    if (last_ != slots_.end() && last_->first <= index) {
        auto next = last_;
        if (next->first < index) ++next;
        if (next == slots_.end() || next->first >= index) return next;
    }
    return slots_.lower_bound(index);
}

template <int N, int BPP>
typename t_tiles<N, BPP>::tile_type* t_tiles<N, BPP>::sparse_slot(int64_t index) const {
    auto slot = slot_from(index);
    if (slot == slots_.end() || slot->first != index)
        slot = slots_.emplace_hint(slot, std::piecewise_construct, std::forward_as_tuple(index), std::forward_as_tuple());
    last_ = slot;
    return &slot->second;
}

template <int N, int BPP>
typename t_tiles<N, BPP>::tile_type* t_tiles<N, BPP>::sparse_held(int64_t index) const {
    const auto slot = slot_from(index);
    if (slot == slots_.end() || slot->first != index) return nullptr;
    last_ = slot;
    return &slot->second;
}

template <int N, int BPP>
bool t_tiles<N, BPP>::row_has_data(int row) const {
    for (int col = 0; col < cols_; ++col)
        if (tile_has_data(held(col, row))) return true;
    return false;
}

template <int N, int BPP>
bool t_tiles<N, BPP>::col_has_data(int col) const {
    for (int row = 0; row < rows_; ++row)
        if (tile_has_data(held(col, row))) return true;
    return false;
}

template <int N, int BPP>
int t_tiles<N, BPP>::used_row_count() const {
    for (int row = rows_ - 1; row >= 0; --row)
        if (row_has_data(row)) return row + 1;
    return -1;
}

template class t_tiles<64, 4>;
template class t_tiles<64, 1>;

namespace {

// Tiles under a pasted 64 x 64 block: the cell (cx, cy) holding its top-left corner, rounded
// toward zero, and the block's offset (dx, dy) inside that cell's tile.
struct paste_cell {
    paste_cell(int x, int y)
        : cx(x / kTileSide), cy(y / kTileSide),
          ex(static_cast<int>((static_cast<int64_t>(x) + kTileSide - 1) / kTileSide)),
          ey(static_cast<int>((static_cast<int64_t>(y) + kTileSide - 1) / kTileSide)),
          dx(x - kTileSide * cx), dy(y - kTileSide * cy) {}
    int cx, cy, ex, ey, dx, dy;
};

// Copies the part of a 64 x 64 block of bpp-byte pixels that falls inside a tile when the
// block's top-left pixel sits at (dx, dy) of the tile.
void copy_block_part(uint8_t* dst, const uint8_t* src, int bpp, int dx, int dy) {
    if (dx <= -kTileSide || dy <= -kTileSide || dx >= kTileSide || dy >= kTileSide) return;
    const int w = kTileSide - std::abs(dx);
    const int h = kTileSide - std::abs(dy);
    const int sx = std::max(0, -dx), sy = std::max(0, -dy);
    const int tx = std::max(0, dx), ty = std::max(0, dy);
    for (int row = 0; row < h; ++row)
        std::memcpy(dst + ((ty + row) * kTileSide + tx) * bpp, src + ((sy + row) * kTileSide + sx) * bpp,
                    static_cast<std::size_t>(w) * bpp);
}

// True when t is one of the tiles of the cell that a paste at (x, y) writes.
template <class Grid, class T>
bool paste_writes(const Grid& grid, const T* t, int x, int y) {
    const paste_cell c(x, y);
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i)
            if (t == grid.tile(c.cx + i, c.cy + j)) return true;
    return false;
}

// Pastes the block of src's pixels (block, bpp bytes per pixel) into the four tiles of the
// cell: allocates the tiles the block can reach, then writes each tile of the grid through a
// write view of type View.
template <class View, class Grid, class T, class Alloc>
void paste_block(Grid& grid, const T* src, const uint8_t* block, int bpp, int x, int y, Alloc alloc) {
    // A tile pasted into its own neighbourhood is read from a copy, not from pixels being
    // overwritten.
    alignas(16) uint8_t copy[Tile::kFullBytes];
    const uint32_t full = static_cast<uint32_t>(kTileSide * kTileSide * bpp);
    if (block == src->data && paste_writes(grid, src, x, y)) {
        std::memcpy(copy, block, full);
        block = copy;
    }
    const paste_cell c(x, y);
    alloc(c.cx, c.cy);
    alloc(c.ex, c.cy);
    alloc(c.ex, c.ey);
    alloc(c.cx, c.ey);
    for (int j = 0; j < 2; ++j) {
        for (int i = 0; i < 2; ++i) {
            auto* t = grid.tile(c.cx + i, c.cy + j);
            if (!t) continue;
            View view(t);
            if (view.length() >= full) copy_block_part(view.pixels(), block, bpp, c.dx - kTileSide * i, c.dy - kTileSide * j);
        }
    }
}

}  // namespace

void Tiles::alloc_tile(int col, int row) {
    Tile* t = tile(col, row);
    if (!t || t->data) return;
    mgr()->alloc_tile_buffer(t);
    c_tile_rgba_view view(t);
    if (!view.empty()) std::memset(view.pixels(), 0, view.length());
}

void Tiles::alloc_tile_to_overwrite(int col, int row) {
    Tile* t = tile(col, row);
    if (!t || t->data) return;
    if (t->kind != TILE_FULL) {
        alloc_tile(col, row);
        return;
    }
    mgr()->alloc_tile_buffer(t);
    ++t->revision;
}

void Tiles::paste_tile(const Tile* src, int x, int y) {
    const c_tile_rgba_read read(src);
    if (read.length() < static_cast<uint32_t>(Tile::kFullBytes)) return;
    paste_block<c_tile_rgba_view>(*this, src, read.pixels(), 4, x, y, [this](int c, int r) { alloc_tile(c, r); });
}

void ScTiles::alloc_tile(int col, int row, uint8_t fill) {
    ScTile* t = tile(col, row);
    if (!t || t->data) return;
    mgr()->alloc_tile_data(t);
    c_tile8_view view(t);
    if (!view.empty()) std::memset(view.pixels(), fill, view.length());
}

void ScTiles::paste_tile(const ScTile* src, int x, int y, uint8_t fill) {
    const c_tile8_read read(src);
    if (read.length() < static_cast<uint32_t>(ScTile::kFullBytes)) return;
    paste_block<c_tile8_view>(*this, src, read.pixels(), 1, x, y, [this, fill](int c, int r) { alloc_tile(c, r, fill); });
}

namespace {

// Bit x of cols is set when pixel column x holds alpha not 0; bit y of rows likewise for rows.
struct alpha_masks {
    uint64_t cols = 0;
    uint64_t rows = 0;
};

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "pixels are read two at a time as 64-bit words");

// Alpha bytes of the two pixels in a little-endian 64-bit word.
constexpr uint64_t kAlphaLanes = 0xFF000000FF000000ull;

// One pass over the tile in 64-bit words: each row's words are ORed together (any alpha in the
// row) and into a per-column accumulator (any alpha in the column).
alpha_masks alpha_extent(const uint8_t* px) {
    constexpr int kWords = kTileSide / 2;
    uint64_t column_acc[kWords] = {};
    alpha_masks m;
    for (int y = 0; y < kTileSide; ++y, px += 4 * kTileSide) {
        uint64_t row_acc = 0;
        for (int w = 0; w < kWords; ++w) {
            uint64_t v;
            std::memcpy(&v, px + 8 * w, 8);
            column_acc[w] |= v;
            row_acc |= v;
        }
        m.rows |= static_cast<uint64_t>((row_acc & kAlphaLanes) != 0) << y;
    }
    for (int w = 0; w < kWords; ++w) {
        m.cols |= static_cast<uint64_t>((column_acc[w] & 0xFF000000ull) != 0) << (2 * w);
        m.cols |= static_cast<uint64_t>((column_acc[w] >> 56) != 0) << (2 * w + 1);
    }
    return m;
}

int lowest_bit(uint64_t v) { return __builtin_ctzll(v); }
int highest_bit(uint64_t v) { return 63 - __builtin_clzll(v); }

}  // namespace

int Tiles::content_edge(Side side) const {
    const bool by_col = side == Side::left || side == Side::right;
    const bool from_start = side == Side::left || side == Side::top;
    const int lines = by_col ? cols_ : rows_;
    const int across = by_col ? rows_ : cols_;
    for (int n = 0; n < lines; ++n) {
        const int line = from_start ? n : lines - 1 - n;
        if (by_col ? !col_has_data(line) : !row_has_data(line)) continue;
        uint64_t mask = 0;
        for (int k = 0; k < across; ++k) {
            const Tile* t = by_col ? held(line, k) : held(k, line);
            if (!tile_has_data(t)) continue;
            const c_tile_rgba_read read(t);
            if (read.length() < static_cast<uint32_t>(Tile::kFullBytes)) continue;
            const alpha_masks m = alpha_extent(read.pixels());
            mask |= by_col ? m.cols : m.rows;
        }
        if (mask) return kTileSide * line + (from_start ? lowest_bit(mask) : highest_bit(mask));
    }
    return -1;
}

int Tiles::content_left() const { return content_edge(Side::left); }
int Tiles::content_top() const { return content_edge(Side::top); }
int Tiles::content_right() const { return content_edge(Side::right); }
int Tiles::content_bottom() const { return content_edge(Side::bottom); }

}  // namespace paint
