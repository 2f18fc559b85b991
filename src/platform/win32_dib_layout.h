#pragma once
// Inside the stand-in: DIB pixel memory read from headers, shared by the GDI and clipboard
// code, and its conversion to and from Qt images.
#include <QImage>
#include <cstdint>

#include "platform/win32_gdi.h"

// The layout a header describes (8, 24 or 32 bits; BI_RGB or BI_BITFIELDS); false for anything
// else or a size that does not fit in memory arithmetic.
bool kv_dib_layout_from_header(const BITMAPINFOHEADER& header, unsigned char* bits, kv_dib_layout* out);
// Offset of the rows in a packed DIB block (header, masks, colour table); -1 when unknown.
int64_t kv_dib_packed_rows_offset(const BITMAPINFOHEADER& header);

// A top-down copy in Format_RGB32 (8-bit pixels read as grey).
QImage kv_dib_to_image(const kv_dib_layout& dib);
// Writes an image of the same size back (8-bit pixels receive the green channel).
void kv_dib_from_image(const kv_dib_layout& dib, const QImage& image);

// Clips a copy of w x h pixels from a source of sw x sh at (sx, sy) to a target of dw x dh at
// (dx, dy): a negative start moves both starts by the same amount. False when nothing is left.
bool kv_clip_copy(int& dx, int& dy, int& sx, int& sy, int& w, int& h, int dw, int dh, int sw, int sh);

// A row of n 24-bit pixels copied into 32-bit ones whose fourth byte is 0, as BitBlt copies a
// 24-bit section into a window; the plain twin does it byte by byte and gives the same bytes.
void kv_row_bgr_to_bgr0(unsigned char* d, const unsigned char* s, int n);
void kv_row_bgr_to_bgr0_plain(unsigned char* d, const unsigned char* s, int n);
