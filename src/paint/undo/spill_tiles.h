#pragma once
// The tiles of one grid in a spill file: a resumable writer that puts whole rows of tiles into
// a stream across idle ticks, and the reader that gives them back. What was written (position,
// size and a checksum of each tile) stays in memory, and the reader takes nothing from a file
// that does not match it exactly: a file truncated or altered on disk never restores wrong
// pixels.
//
// Layout, little-endian: int32 count, then per tile int32 column, int32 row, int32 size and the
// size bytes of the tile's buffer as held in memory. State and kind stay in memory.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "paint/tiles/tiles.h"

class c_read_stream;
class c_write_stream;

namespace paint {

// The checksum kept in memory for each tile written.
uint64_t spill_checksum(const uint8_t* data, std::size_t size);

// Tiles of the grid that have a buffer.
template <class Grid>
int64_t count_tiles_with_data(const Grid& grid)
{
    int64_t count = 0;
    grid.for_each_held([&count](int64_t, const auto& tile) {
        count += tile.data != nullptr;
        return true;
    });
    return count;
}

// What the writer needs to know of a grid type: colour tiles are compressed before they are
// written, 8-bit tiles are written as they are.
struct c_tile_types {
    using grid_type = Tiles;
    using tile_type = Tile;
    static void prepare(Tile* t) { t->compress(); }
};

struct c_select_tile_types {
    using grid_type = ScTiles;
    using tile_type = ScTile;
    static void prepare(ScTile*) {}
};

// The resumable writer and reader of one grid's tiles.
template <class T>
class t_tf_tiles {
public:
    using grid_type = typename T::grid_type;
    using tile_type = typename T::tile_type;

    explicit t_tf_tiles(grid_type* grid) : grid(grid) {}
    virtual ~t_tf_tiles() = default;

    // Writes whole rows, subtracting each row's milliseconds from *budget, until the grid is
    // done (true) or the budget falls below 0 with rows left (false, *finished cleared).
    bool write_step(c_write_stream& stream, int32_t* budget, uint8_t* finished);
    // Gives the written tiles their buffers back when the stream holds exactly what was
    // written; otherwise false, and no tile takes anything. Stream errors propagate as thrown
    // texts, a failed allocation as kv_bad_alloc.
    bool read(c_read_stream& stream);
    // Frees the buffers of the tiles written; state and kind stay.
    void free_tiles();
    // Forgets what was written: the next write starts from the first tile.
    void rewind();
    // Every tile that had a buffer when writing began has been written.
    bool written_whole() const;
    int64_t bytes_written() const { return bytes_; }

    grid_type* grid;   // the record's saved grid, not owned
    int32_t col = 0;
    int32_t row = 0;

private:
    struct entry {
        int64_t index;       // col + row * cols
        uint32_t size;
        uint64_t checksum;
    };

    void write_tile(c_write_stream& stream, tile_type* t);

    std::vector<entry> entries_;
    int32_t count_ = 0;           // tiles with a buffer when writing began
    bool count_written_ = false;
    int64_t bytes_ = 0;
};

}  // namespace paint
