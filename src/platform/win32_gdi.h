#pragma once
// GDI without a window: DIB sections, memory device contexts, StretchDIBits and BitBlt between
// them, fonts and TextOutA into a memory context, and the system colours. Pixels live in plain
// memory laid out as Windows DIBs; text is rendered with Qt. Window device contexts come with
// the native toolkit.
#include <cstddef>
#include <cstdint>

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
struct kv_gdi_bitmap : kv_gdi_object {
    ~kv_gdi_bitmap() override;
    kv_dib_layout dib;
    int selected = 0;  // device contexts it is selected into (at most one)
};
struct kv_gdi_font : kv_gdi_object {
    LOGFONTA log{};
};
struct kv_gdi_dc : kv_gdi_object {
    kv_gdi_bitmap* bitmap = nullptr;
    kv_gdi_font* font = nullptr;
    COLORREF text_colour = 0;
};
typedef kv_gdi_object* HGDIOBJ;
typedef kv_gdi_bitmap* HBITMAP;
typedef kv_gdi_font* HFONT;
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
// Draws code page 932 text with its cell's top-left at (x, y), on an opaque white cell as a
// fresh Windows device context does.
BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int length);
DWORD GetSysColor(int index);

// The stand-in's own count of live GDI objects (stock objects included), for leak checks.
size_t kv_gdi_object_count();
