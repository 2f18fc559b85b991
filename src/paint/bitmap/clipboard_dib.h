#pragma once
// The device-independent bitmap blocks of the clipboard: the block a copy writes (a 40-byte
// header and bottom-up rows, 24 bits composited on white or 32 bits as stored) and the reading
// of a block from outside for a paste, checked against its header before a byte of it is used.
// Sizes are 64-bit.
#include <cstdint>

#include "platform/win32_gdi.h"

namespace paint {

class Tiles;
class TileMgr;

// The largest side a pasted bitmap may have.
constexpr int kClipboardMaxSide = 30000;

struct clip_rect {
    int x = 0, y = 0, w = 0, h = 0;
};

// The smallest rectangle of the grid holding every pixel with alpha not 0; false when none does.
bool content_rect(const Tiles& grid, clip_rect* out);

// Bytes of the block for w x h pixels at 24 or 32 bits: the header and the padded rows.
uint64_t dib_block_size(int w, int h, int bits);

// Fills a zeroed block of dib_block_size bytes with the header and the rectangle of the grid:
// 24 bits composited on white, 32 bits as stored (0, 0, 0, 0 where the grid has no data).
void write_dib_block(void* block, const Tiles& grid, const clip_rect& r, int bits);

// A block from outside that passed the checks.
struct clipboard_dib {
    BITMAPINFOHEADER* header = nullptr;
    unsigned char* rows = nullptr;   // the first row in memory
    int width = 0;
    int height = 0;                  // rows, positive
    bool top_down = false;
    int bits = 0;                    // 8, 24 or 32
};

// Checks the block: a header of at least 40 bytes, compression BI_RGB or BI_BITFIELDS (with its
// three masks), depth 8 (with its colour table), 24 or 32, sides from 1 to 30000, and every row
// the header announces inside the block. False for anything else.
bool check_clipboard_dib(void* block, uint64_t size, clipboard_dib* out);

// (|height| << 32) | width of a block that passes the checks; 0 otherwise.
uint64_t clipboard_dib_size(void* block, uint64_t size);

// Copies a checked bitmap into the grid at (0, 0), clipped to the grid: 8 bits as grey, 24 bits
// opaque, 32 bits with the fourth byte as alpha when asked, else opaque. Top-down rows are first
// put in bottom-up order in place (the header's height becomes positive).
void import_clipboard_dib(clipboard_dib& dib, Tiles& grid, TileMgr& mgr, bool with_alpha);

}  // namespace paint
