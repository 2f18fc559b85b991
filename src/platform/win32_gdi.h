#pragma once
// GDI: DIB sections, memory device contexts, StretchDIBits and BitBlt between them, pens,
// brushes, raster operations, lines, rectangles, ellipses, fills, fonts and text, rectangle
// regions, and the system colours. Pixels live in plain memory laid out as Windows DIBs; a
// window's device context draws into the window's backing store (win32_window.h), a 32-bit
// top-down DIB. Outlines are rasterised here pixel by pixel, so that a figure drawn twice with
// an inverting raster operation restores what lay underneath; text is rendered with Qt.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/win32_types.h"

typedef DWORD COLORREF;

// x in the low half of 64 bits, y in the high half.
struct POINT {
    LONG x;
    LONG y;
};
struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
struct SIZE {
    LONG cx;
    LONG cy;
};

constexpr COLORREF RGB(int r, int g, int b) {
    return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }

struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;  // positive: rows bottom-up; negative: rows top-down
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40, "the DIB header is 40 bytes");

struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};

struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};
static_assert(sizeof(BITMAPINFO) == 44, "header plus one colour entry");

struct LOGFONTA {
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    char lfFaceName[32];
};

// The geometry of DIB pixel memory.
struct kv_dib_layout {
    unsigned char* bits = nullptr;
    int width = 0;
    int height = 0;        // number of rows, always positive
    bool top_down = false; // rows stored top row first
    int bytes_per_pixel = 0;
    int64_t stride = 0;

    // Row y counted from the picture's top.
    unsigned char* row(int y) const { return bits + (top_down ? y : height - 1 - y) * stride; }
    int64_t pixel_bytes() const { return stride * height; }
};

// Every GDI handle points at one of the stand-in's objects; the handle kinds derive from one
// base so that they convert to HGDIOBJ as on Windows. Their contents are the stand-in's own.
struct kv_gdi_object {
    virtual ~kv_gdi_object() = default;
    bool stock = false;
};
// Told which part of a bitmap a drawing call changed (a window presents it on screen).
struct kv_gdi_surface {
    virtual void surface_changed(const RECT& area) = 0;

protected:
    ~kv_gdi_surface() = default;
};
struct kv_gdi_bitmap : kv_gdi_object {
    ~kv_gdi_bitmap() override;
    kv_dib_layout dib;
    int selected = 0;  // device contexts it is selected into (at most one)
    kv_gdi_surface* surface = nullptr;
};
struct kv_gdi_font : kv_gdi_object {
    LOGFONTA log{};
};
// Pens are one pixel wide whatever width they are created with: every figure the program
// draws uses width 1.
struct kv_gdi_pen : kv_gdi_object {
    int style = 0;
    COLORREF colour = 0;
    bool dc_pen = false;  // the stock DC_PEN: draws in the context's DC pen colour
};
struct kv_gdi_brush : kv_gdi_object {
    UINT style = 0;
    COLORREF colour = 0;
    bool dc_brush = false;  // the stock DC_BRUSH: fills with the context's DC brush colour
};
// A region is a union of rectangles (all the stand-in's callers make).
struct kv_gdi_region : kv_gdi_object {
    std::vector<RECT> rects;
};
// What SaveDC keeps and RestoreDC brings back.
struct kv_gdi_dc_state {
    kv_gdi_font* font = nullptr;
    kv_gdi_pen* pen = nullptr;
    kv_gdi_brush* brush = nullptr;
    COLORREF text_colour = 0;
    COLORREF bk_colour = 0xFFFFFF;
    int bk_mode = 2;  // OPAQUE
    int rop2 = 13;    // R2_COPYPEN
    COLORREF dc_brush_colour = 0xFFFFFF;
    COLORREF dc_pen_colour = 0;
    POINT position{0, 0};
};
struct kv_gdi_dc : kv_gdi_object, kv_gdi_dc_state {
    kv_gdi_bitmap* bitmap = nullptr;
    HWND window = nullptr;  // a window's context draws into its backing store
    std::vector<kv_gdi_dc_state> saved;
};
typedef kv_gdi_object* HGDIOBJ;
typedef kv_gdi_bitmap* HBITMAP;
typedef kv_gdi_font* HFONT;
typedef kv_gdi_pen* HPEN;
typedef kv_gdi_brush* HBRUSH;
typedef kv_gdi_region* HRGN;
typedef kv_gdi_dc* HDC;

constexpr DWORD BI_RGB = 0;
constexpr DWORD BI_BITFIELDS = 3;
constexpr UINT DIB_RGB_COLORS = 0;
constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr int FW_NORMAL = 400;
constexpr int FW_BOLD = 700;
constexpr BYTE DEFAULT_CHARSET = 1;
constexpr BYTE SHIFTJIS_CHARSET = 128;
constexpr BYTE FIXED_PITCH = 1;
constexpr BYTE VARIABLE_PITCH = 2;
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// Raster operations of SetROP2: each names the truth table of (pen, destination) bits.
constexpr int R2_BLACK = 1;
constexpr int R2_NOTMERGEPEN = 2;
constexpr int R2_MASKNOTPEN = 3;
constexpr int R2_NOTCOPYPEN = 4;
constexpr int R2_MASKPENNOT = 5;
constexpr int R2_NOT = 6;
constexpr int R2_XORPEN = 7;
constexpr int R2_NOTMASKPEN = 8;
constexpr int R2_MASKPEN = 9;
constexpr int R2_NOTXORPEN = 10;
constexpr int R2_NOP = 11;
constexpr int R2_MERGENOTPEN = 12;
constexpr int R2_COPYPEN = 13;
constexpr int R2_MERGEPENNOT = 14;
constexpr int R2_MERGEPEN = 15;
constexpr int R2_WHITE = 16;

constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

constexpr int PS_SOLID = 0;
constexpr int PS_NULL = 5;
constexpr UINT BS_SOLID = 0;
constexpr UINT BS_NULL = 1;
constexpr UINT BS_HOLLOW = BS_NULL;

constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int HOLLOW_BRUSH = NULL_BRUSH;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
constexpr int DC_BRUSH = 18;
constexpr int DC_PEN = 19;

// Region kinds that region calls answer.
constexpr int ERROR = 0;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;

struct LOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    ULONG_PTR lbHatch;
};

constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_GRAYTEXT = 17;
constexpr int COLOR_BTNTEXT = 18;
constexpr int COLOR_BTNHIGHLIGHT = 20;
constexpr int COLOR_3DDKSHADOW = 21;
constexpr int COLOR_3DLIGHT = 22;
constexpr int COLOR_INFOTEXT = 23;
constexpr int COLOR_INFOBK = 24;

// A bottom-up (positive height) or top-down DIB section of 8, 24 or 32 bits per pixel with
// BI_RGB or BI_BITFIELDS layout; the bits are zeroed. The device context and the section
// handle are not supported and must be null / 0.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD offset);
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
BOOL DeleteObject(HGDIOBJ object);

// Only SRCCOPY between device contexts that hold 24- or 32-bit sections; the rectangle is
// clipped to both bitmaps.
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int src_x, int src_y, DWORD rop);
// Scales with the nearest pixel. As on Windows, src_y of a bottom-up DIB counts from its
// bottom row (the source rectangle's lower-left corner); of a top-down DIB from its top row.
int StretchDIBits(HDC dc, int x, int y, int width, int height, int src_x, int src_y, int src_width,
                  int src_height, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop);

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strike_out, DWORD charset, DWORD out_precision,
                  DWORD clip_precision, DWORD quality, DWORD pitch_and_family, LPCSTR face);
HFONT CreateFontIndirectA(const LOGFONTA* font);
COLORREF SetTextColor(HDC dc, COLORREF colour);
// Draws code page 932 text with its cell's top-left at (x, y), on the background colour in
// OPAQUE mode (white in a fresh context) or over the pixels in TRANSPARENT mode.
BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int length);
DWORD GetSysColor(int index);

HGDIOBJ GetStockObject(int index);
// Any style but PS_NULL draws a solid line one pixel wide.
HPEN CreatePen(int style, int width, COLORREF colour);
HBRUSH CreateSolidBrush(COLORREF colour);
// BS_SOLID and BS_HOLLOW; hatches and patterns are refused.
HBRUSH CreateBrushIndirect(const LOGBRUSH* brush);
COLORREF SetDCBrushColor(HDC dc, COLORREF colour);
COLORREF SetDCPenColor(HDC dc, COLORREF colour);
int SetROP2(HDC dc, int rop2);
int GetROP2(HDC dc);
int SetBkMode(HDC dc, int mode);
COLORREF SetBkColor(HDC dc, COLORREF colour);
// SaveDC answers the new depth of the saved-state stack; RestoreDC takes a depth, or a negative
// count of states to go back.
int SaveDC(HDC dc);
BOOL RestoreDC(HDC dc, int saved);

// Lines leave out their last pixel, as GDI's do, so that joined lines touch each pixel once.
BOOL MoveToEx(HDC dc, int x, int y, POINT* previous);
BOOL LineTo(HDC dc, int x, int y);
// The outline covers left .. right - 1 and top .. bottom - 1 in the pen; the inside is filled
// with the brush; both through the raster operation.
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
BOOL Ellipse(HDC dc, int left, int top, int right, int bottom);
// These two ignore the raster operation. A brush handle may be a system colour index plus one.
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
int FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour);
COLORREF GetPixel(HDC dc, int x, int y);
BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int length, SIZE* size);

HRGN CreateRectRgn(int left, int top, int right, int bottom);
// True when any part of the rectangle lies inside the region.
BOOL RectInRegion(HRGN region, const RECT* rect);
int GetRgnBox(HRGN region, RECT* box);

// The stand-in's own count of live GDI objects (stock objects included), for leak checks.
size_t kv_gdi_object_count();
