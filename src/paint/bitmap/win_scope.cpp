/*
 * Wraps Win32 handles so that destructors undo what was acquired, and copies 24-bit bitmaps to a
 * device context or to Qt. The blits select the bitmap into a memory context and copy from there.
 * For Qt, qimage_from_dib24 allocates the image and copy_dib24_to_qimage fills it row by row.
 */
#include "paint/bitmap/win_scope.h"

#include <QImage>
#include <cstring>

#include "paint/bitmap/dib.h"

c_clipboard::~c_clipboard() {
    if (is_open) CloseClipboard();
}

bool c_clipboard::open(HWND window) {
    is_open = OpenClipboard(window) != 0;
    return is_open;
}

c_global_lock::c_global_lock(HGLOBAL h) : handle(h) {
    if (handle) ptr = GlobalLock(handle);
}

c_global_lock::~c_global_lock() {
    // ptr stays null for a null handle or a failed lock, so each unlock matches a lock that
    // succeeded.
    if (ptr) GlobalUnlock(handle);
}

c_dib_dc::c_dib_dc(HDC reference, const paint::c_dib24& bitmap)
    : dc(CreateCompatibleDC(reference)), previous(SelectObject(dc, bitmap.bitmap)) {}

c_dib_dc::~c_dib_dc() {
    // GDI will not delete a bitmap while a context has it selected, so the old object goes back
    // first.
    if (previous) SelectObject(dc, previous);
    DeleteDC(dc);
}

c_font::~c_font() {
    if (font) DeleteObject(font);
}

void c_font::set(const std::string& face, int h, int w, bool is_bold, bool is_italic) {
    // A failed creation leaves font null, so the next call tries again even with the same
    // settings.
    if (font && face == face_name && h == height && w == width && is_bold == (bold != 0) &&
        is_italic == (italic != 0))
        return;
    face_name = face;
    height = h;
    width = w;
    bold = is_bold;
    italic = is_italic;
    if (font) DeleteObject(font);
    font = CreateFontA(height, width, 0, 0, bold ? FW_BOLD : 0, italic, underline, strike_out, DEFAULT_CHARSET, 0, 0,
                       0, VARIABLE_PITCH, face_name.c_str());
}

HFONT create_gdi_font(int width, int height, const std::string& face, int, bool bold, bool italic) {
    LOGFONTA log{};
    log.lfHeight = height;
    log.lfWidth = width;
    log.lfWeight = bold ? FW_BOLD : 0;
    log.lfItalic = italic;
    log.lfCharSet = SHIFTJIS_CHARSET;
    log.lfPitchAndFamily = FIXED_PITCH;
    // The structure starts zeroed and the last byte is never written, so the name stays
    // terminated.
    std::strncpy(log.lfFaceName, face.c_str(), sizeof log.lfFaceName - 1);
    return CreateFontIndirectA(&log);
}

void blit_dib_dc_rect(HDC dc, int x, int y, int w, int h, const c_dib_dc& source) {
    BitBlt(dc, x, y, w, h, source.dc, x, y, SRCCOPY);
}

void blit_dib_rect(HDC dc, int x, int y, int w, int h, const paint::c_dib24& bitmap) {
    const c_dib_dc source(dc, bitmap);
    blit_dib_dc_rect(dc, x, y, w, h, source);
}

void blit_dib_at(HDC dc, const paint::c_dib24* bitmap, int x, int y) {
    if (!bitmap) return;
    const c_dib_dc source(dc, *bitmap);
    BitBlt(dc, x, y, bitmap->width, bitmap->height, source.dc, 0, 0, SRCCOPY);
}

COLORREF resolve_color(int value) {
    // For example, 0x80000005 is negative as an int and asks for system colour 5.
    if (value < 0) return GetSysColor(value & 0xFF);
    return static_cast<COLORREF>(value);
}

QImage* qimage_from_dib24(const paint::c_dib24* bitmap) {
    if (!bitmap || bitmap->width == 0 || bitmap->height == 0) return nullptr;
    auto* image = new QImage(bitmap->width, bitmap->height, QImage::Format_RGB888);
    if (image->isNull()) {
        delete image;
        return nullptr;
    }
    copy_dib24_to_qimage(*bitmap, *image);
    return image;
}

void copy_dib24_to_qimage(const paint::c_dib24_base& bitmap, QImage& image) {
    // Read once: the byte stores below could alias the bitmap's fields.
    const int width = bitmap.width;
    const int height = bitmap.height;
    for (int y = 0; y < height; ++y) {
        const unsigned char* s = bitmap.pixel_ptr(0, y);
        // Asked for per row, as Qt pads scan lines to four bytes: 5 pixels take 15 bytes but
        // occupy 16.
        unsigned char* d = image.scanLine(y);
        for (int x = 0; x < width; ++x, s += 3, d += 3) {
            d[0] = s[2];
            d[1] = s[1];
            d[2] = s[0];
        }
    }
}
