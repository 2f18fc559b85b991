/*
 * Carries pictures between the tile grid and packed DIB blocks, a header followed by its rows. On
 * the way out, content_rect finds the painted area, dib_block_size tells how much memory it needs
 * and write_dib_block fills that memory. On the way in, check_clipboard_dib must accept the block
 * before import_clipboard_dib reads it. The record it fills points into the block, which therefore
 * has to outlive the import.
 */
#include "paint/bitmap/clipboard_dib.h"

#include <cstring>

#include "paint/bitmap/dib.h"
#include "paint/tiles/tile_mgr.h"
#include "paint/tiles/tiles.h"
#include "platform/win32_dib_layout.h"

namespace paint {

bool content_rect(const Tiles& grid, clip_rect* out) {
    const int left = grid.content_left();
    // A negative left edge means the grid has no content; out is then left untouched.
    if (left < 0) return false;
    const int top = grid.content_top(), right = grid.content_right(), bottom = grid.content_bottom();
    *out = clip_rect{left, top, right - left + 1, bottom - top + 1};
    // The edges are inclusive, hence the + 1 in both sizes: left 3 and right 10 give a width of 8.
    return true;
}

uint64_t dib_block_size(int w, int h, int bits) {
    return sizeof(BITMAPINFOHEADER) + static_cast<uint64_t>(dib_stride(w, bits / 8)) * static_cast<uint64_t>(h);
}

// The block must hold at least dib_block_size(r.w, r.h, bits) bytes. Any depth other than 24 takes
// the 32-bit path.
void write_dib_block(void* block, const Tiles& grid, const clip_rect& r, int bits) {
    auto* header = static_cast<BITMAPINFOHEADER*>(block);
    header->biSize = sizeof(BITMAPINFOHEADER);
    header->biWidth = r.w;
    // A positive height marks the rows as bottom-up.
    header->biHeight = r.h;
    header->biPlanes = 1;
    header->biBitCount = static_cast<WORD>(bits);
    unsigned char* rows = static_cast<unsigned char*>(block) + sizeof(BITMAPINFOHEADER);
    if (bits == 24) {
        c_dib24_base view;
        view.attach(header, rows);
        view.put_tiles_on_white(0, 0, r.w, r.h, grid, r.x, r.y);
    } else {
        c_dib32b_base view;
        view.attach(header, rows);
        view.put_tiles_raw(0, 0, r.w, r.h, grid, r.x, r.y);
    }
}

bool check_clipboard_dib(void* block, uint64_t size, clipboard_dib* out) {
    // The size is tested before the header is touched, so no field is read from a block too short
    // to hold one.
    if (!block || size < sizeof(BITMAPINFOHEADER)) return false;
    auto* header = static_cast<BITMAPINFOHEADER*>(block);
    if (header->biSize < sizeof(BITMAPINFOHEADER) || header->biSize > size) return false;
    const int bits = header->biBitCount;
    if (bits != 8 && bits != 24 && bits != 32) return false;
    // Negated in 64 bits, because the smallest 32-bit height has no positive 32-bit counterpart.
    const int64_t height = header->biHeight < 0 ? -int64_t{header->biHeight} : header->biHeight;
    if (header->biWidth < 1 || header->biWidth > kClipboardMaxSide || height < 1 || height > kClipboardMaxSide)
        return false;
    const int64_t offset = kv_dib_packed_rows_offset(*header);  // -1 for another compression
    if (offset < 0 || static_cast<uint64_t>(offset) > size) return false;
    const uint64_t rows = static_cast<uint64_t>(dib_stride(header->biWidth, bits / 8)) * static_cast<uint64_t>(height);
    // The offset is known not to exceed size here, so the subtraction cannot wrap around, while
    // adding offset and rows would need its own overflow check.
    if (rows > size - static_cast<uint64_t>(offset)) return false;
    *out = clipboard_dib{header, static_cast<unsigned char*>(block) + offset, header->biWidth,
                         static_cast<int>(height), header->biHeight < 0, bits};
    return true;
}

uint64_t clipboard_dib_size(void* block, uint64_t size) {
    clipboard_dib dib;
    if (!check_clipboard_dib(block, size, &dib)) return 0;
    // Height in the high half, width in the low: 640 x 480 gives 0x1E000000280. An accepted block
    // has sides of at least 1, so 0 can only mean a refused one.
    return (static_cast<uint64_t>(dib.height) << 32) | static_cast<uint64_t>(dib.width);
}

namespace {

// A view of the rows in bottom-up order, for the import to read.
template <class View, class Import>
void import_rows(clipboard_dib& dib, Import import) {
    View view;
    view.attach(dib.header, dib.rows);
    // Header and record are updated along with the flip, so importing the same record again does
    // not flip it a second time. This writes to the caller's block.
    if (dib.top_down) {
        view.flip_rows();
        dib.header->biHeight = dib.height;
        dib.top_down = false;
    }
    import(view);
}

}  // namespace

// Expects a record filled by check_clipboard_dib; another depth would import nothing. Only the
// 32-bit import receives with_alpha.
void import_clipboard_dib(clipboard_dib& dib, Tiles& grid, TileMgr& mgr, bool with_alpha) {
    const int w = dib.width, h = dib.height;
    if (dib.bits == 8)
        import_rows<c_dib8b_base>(dib, [&](const c_dib8b_base& v) { mgr.import_dib8(grid, 0, 0, w, h, v, 0, 0); });
    else if (dib.bits == 24)
        import_rows<c_dib24_base>(dib, [&](const c_dib24_base& v) { mgr.import_dib24(grid, 0, 0, w, h, v, 0, 0); });
    else if (dib.bits == 32)
        import_rows<c_dib32b_base>(
            dib, [&](const c_dib32b_base& v) { mgr.import_dib32(grid, 0, 0, w, h, v, 0, 0, with_alpha); });
}

}  // namespace paint
