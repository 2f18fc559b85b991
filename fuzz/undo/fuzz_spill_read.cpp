// libFuzzer target: the reader of undo spill files, given whatever a disk may hand back in place
// of the file that was written. It must take the tiles only when they come back byte for byte,
// and take nothing otherwise. With KV_SPILL_SEED set to a path, the file as written is stored
// there first, as the seed of the corpus.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "paint/base/c_stream.h"
#include "paint/base/memory_stream.h"
#include "paint/tiles/tile_mgr.h"
#include "paint/tiles/tile_views.h"
#include "paint/undo/spill_tiles.h"

namespace {

using namespace paint;

// Each tile's state, kind and bytes; "" for a tile without data.
std::vector<std::string> snapshot(const Tiles& grid)
{
    std::vector<std::string> out;
    for (int64_t i = 0; i < grid.tile_count(); ++i) {
        const Tile* t = grid.tile_at(i);
        std::string s{char(t->state), char(t->kind)};
        if (t->data)
            s.append(reinterpret_cast<const char*>(t->data), t->size);
        out.push_back(s);
    }
    return out;
}

// A grid of 3 x 2 tiles (noise, a gradient that compresses, an empty tile, ..) written once;
// its tiles then live only in the file.
struct spilled_grid {
    spilled_grid()
    {
        uint32_t seed = 7;
        for (int i = 0; i < 6; ++i) {
            if (i == 2)
                continue;
            grid.alloc_tile(i % 3, i / 3);
            c_tile_rgba_view view(grid.tile(i % 3, i / 3));
            for (uint32_t k = 0; k < view.length(); ++k) {
                seed = seed * 1103515245 + 12345;
                view.pixels()[k] = i % 2 ? uint8_t(seed >> 16) : uint8_t(k / 300 + i);
            }
        }
        auto* bytes = new memory_stream;
        {
            c_write_stream out(bytes);
            int32_t budget = 1 << 30;
            uint8_t finished = 1;
            if (!writer.write_step(out, &budget, &finished))
                std::abort();
            out.flush();
            file = bytes->bytes;
        }
        before = snapshot(grid);
        writer.free_tiles();
        empty = snapshot(grid);
    }

    Tiles grid{get_tile_mgr(), 3, 2};
    t_tf_tiles<c_tile_types> writer{&grid};
    std::string file;
    std::vector<std::string> before;
    std::vector<std::string> empty;
};

spilled_grid& spilled()
{
    static spilled_grid g;
    return g;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (const char* path = std::getenv("KV_SPILL_SEED"))
        std::ofstream(path, std::ios::binary) << spilled().file;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    spilled_grid& g = spilled();
    c_read_stream in(new memory_stream(std::string(reinterpret_cast<const char*>(data), size)));
    bool whole = false;
    try {
        whole = g.writer.read(in);
    } catch (const char*) {
        whole = false;
    }
    if (snapshot(g.grid) != (whole ? g.before : g.empty))
        std::abort();
    if (whole)
        g.writer.free_tiles();
    return 0;
}
