// libFuzzer target: the paste's reading of a clipboard bitmap block (any bytes another program
// or process put there): the checks, the size query, and the copy into a tile grid with and
// without alpha. The block lies in its own allocation of exactly its size.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "paint/bitmap/clipboard_dib.h"
#include "paint/tiles/tile_mgr.h"
#include "paint/tiles/tiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const bool with_alpha = data[0] & 1;
    std::vector<uint8_t> block(data + 1, data + size);
    const uint64_t bytes = block.size();
    paint::clipboard_dib dib;
    const bool ok = paint::check_clipboard_dib(block.data(), bytes, &dib);
    if (ok != (paint::clipboard_dib_size(block.data(), bytes) != 0)) __builtin_trap();
    if (!ok) return 0;
    // A small picture's grid: the import clips to it, so large sides cost only their check.
    paint::TileMgr mgr;
    paint::Tiles grid(&mgr, 3, 2);
    paint::import_clipboard_dib(dib, grid, mgr, with_alpha);
    return 0;
}
