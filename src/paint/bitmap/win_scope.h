#pragma once
// Scope objects over the clipboard, global memory and GDI: each releases what it acquired when
// it goes out of scope. Plus the few GDI drawing and font calls that the toolkit, the clipboard
// commands and the letter brush share, and the conversion of a 24-bit bitmap to a Qt image.
#include <string>

#include "platform/win32_clipboard.h"
#include "platform/win32_gdi.h"

class QImage;

namespace paint {
class c_dib24;
class c_dib24_base;
}

class c_clipboard {
public:
    c_clipboard() = default;
    virtual ~c_clipboard();
    c_clipboard(const c_clipboard&) = delete;
    c_clipboard& operator=(const c_clipboard&) = delete;

    bool open(HWND window);

    bool is_open = false;
};

class c_global_lock {
public:
    explicit c_global_lock(HGLOBAL handle);
    virtual ~c_global_lock();
    c_global_lock(const c_global_lock&) = delete;
    c_global_lock& operator=(const c_global_lock&) = delete;

    HGLOBAL handle;
    void* ptr = nullptr;
};

// A memory device context compatible with a reference, with a bitmap's DIB section selected.
class c_dib_dc {
public:
    c_dib_dc(HDC reference, const paint::c_dib24& bitmap);
    virtual ~c_dib_dc();
    c_dib_dc(const c_dib_dc&) = delete;
    c_dib_dc& operator=(const c_dib_dc&) = delete;

    HDC dc;
    HGDIOBJ previous;
};

// One GDI font, made again only when one of its settings changes.
class c_font {
public:
    c_font() = default;
    virtual ~c_font();
    c_font(const c_font&) = delete;
    c_font& operator=(const c_font&) = delete;

    void set(const std::string& face, int h, int w, bool is_bold, bool is_italic);

    int height = 0;
    int width = 0;
    std::string face_name;
    unsigned char italic = 0;
    unsigned char bold = 0;
    int underline = 0;
    int strike_out = 0;
    HFONT font = nullptr;
};

// A Shift-JIS fixed-pitch font; the caller deletes it. A face of 32 bytes or more is cut to 31.
HFONT create_gdi_font(int width, int height, const std::string& face, int unused, bool bold, bool italic);

void blit_dib_rect(HDC dc, int x, int y, int w, int h, const paint::c_dib24& bitmap);
void blit_dib_dc_rect(HDC dc, int x, int y, int w, int h, const c_dib_dc& source);
void blit_dib_at(HDC dc, const paint::c_dib24* bitmap, int x, int y);

// A negative value names a system colour by its low byte.
COLORREF resolve_color(int value);

// A new RGB888 image of the bitmap (caller owns it), or null for no bitmap or an empty one.
QImage* qimage_from_dib24(const paint::c_dib24* bitmap);
// The bitmap's pixels (BGR) into an RGB888 image at least its size, top row first.
void copy_dib24_to_qimage(const paint::c_dib24_base& bitmap, QImage& image);
