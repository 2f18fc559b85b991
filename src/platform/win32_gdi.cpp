/*
 * Implements GDI calls on bitmaps held in ordinary memory: pixel copies work on the bytes
 * directly, and text is drawn by Qt. Handles are pointers to objects with a common base, and the
 * public calls look them up in a locked set of live objects before following them. A device
 * context refers to one bitmap, font, pen and brush; drawing clips to that bitmap, changes its
 * pixels and then reports the touched rectangle to the bitmap's surface, if it has one. Stock
 * objects are made on first use, and registering them takes the set's lock, so they must exist
 * before code holding that lock asks for them.
 */
#include "platform/win32_gdi.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_set>
#include <utility>

#include "platform/cp932.h"
#include "platform/win32_dib_layout.h"
#include "platform/win32_gdi_objects.h"

// The bitmap owns its pixels, which must come from the malloc family because free() releases them.
kv_gdi_bitmap::~kv_gdi_bitmap() { std::free(dib.bits); }

namespace {

// Handles are checked against the live objects so that a stale or foreign handle fails the
// call instead of corrupting memory.
std::mutex g_objects_lock;
// Holds addresses without owning the objects. Objects enter through kv_gdi_track_object and leave
// in kv_gdi_destroy.
std::unordered_set<const kv_gdi_object*> g_objects;

// What a fresh memory device context holds: a 1 x 1 bitmap and the default font.
kv_gdi_bitmap* stock_bitmap() {
    static kv_gdi_bitmap* b = [] {
        auto* s = new kv_gdi_bitmap;
        s->stock = true;
        BITMAPINFOHEADER h{sizeof(BITMAPINFOHEADER), 1, 1, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        // One 32-bit pixel takes exactly the 4 bytes allocated here.
        kv_dib_layout_from_header(h, static_cast<unsigned char*>(std::calloc(1, 4)), &s->dib);
        return kv_gdi_track(s);
    }();
    return b;
}

kv_gdi_font* stock_font() {
    static kv_gdi_font* f = [] {
        auto* s = new kv_gdi_font;
        s->stock = true;
        s->log.lfCharSet = SHIFTJIS_CHARSET;
        return kv_gdi_track(s);
    }();
    return f;
}

// The stock mark makes DeleteObject report success and leave the object alone, so one brush can
// serve the whole process.
kv_gdi_brush* make_stock_brush(UINT style, COLORREF colour, bool dc_brush) {
    auto* b = new kv_gdi_brush;
    b->stock = true;
    b->style = style;
    b->colour = colour;
    b->dc_brush = dc_brush;
    return kv_gdi_track(b);
}

kv_gdi_pen* make_stock_pen(int style, COLORREF colour, bool dc_pen) {
    auto* p = new kv_gdi_pen;
    p->stock = true;
    p->style = style;
    p->colour = colour;
    p->dc_pen = dc_pen;
    return kv_gdi_track(p);
}

}  // namespace

kv_gdi_object* kv_gdi_track_object(kv_gdi_object* object) {
    std::lock_guard<std::mutex> lock(g_objects_lock);
    g_objects.insert(object);
    return object;
}

// Looks the address up without following it, so a pointer to a deleted object can be asked about.
bool kv_gdi_is_live(const kv_gdi_object* object) {
    std::lock_guard<std::mutex> lock(g_objects_lock);
    return object && g_objects.count(object) != 0;
}

// The object leaves the set before it is deleted. In the other order, a loop over the set on
// another thread could run dynamic_cast on freed memory.
void kv_gdi_destroy(kv_gdi_object* object) {
    {
        std::lock_guard<std::mutex> lock(g_objects_lock);
        g_objects.erase(object);
    }
    delete object;
}

HGDIOBJ GetStockObject(int index) {
    // The index is the stock object's number, so the order of this table is fixed: kv_gdi_new_dc
    // casts the BLACK_PEN entry to a pen and the WHITE_BRUSH entry to a brush without a check.
    static HGDIOBJ objects[] = {
        make_stock_brush(BS_SOLID, RGB(255, 255, 255), false),
        make_stock_brush(BS_SOLID, RGB(192, 192, 192), false),
        make_stock_brush(BS_SOLID, RGB(128, 128, 128), false),
        make_stock_brush(BS_SOLID, RGB(64, 64, 64), false),
        make_stock_brush(BS_SOLID, RGB(0, 0, 0), false),
        make_stock_brush(BS_NULL, 0, false),
        make_stock_pen(PS_SOLID, RGB(255, 255, 255), false),
        make_stock_pen(PS_SOLID, RGB(0, 0, 0), false),
        make_stock_pen(PS_NULL, 0, false),
    };
    static HGDIOBJ dc_brush = make_stock_brush(BS_SOLID, 0, true);
    static HGDIOBJ dc_pen = make_stock_pen(PS_SOLID, 0, true);
    if (index >= 0 && index < static_cast<int>(std::size(objects))) return objects[index];
    if (index == DC_BRUSH) return dc_brush;
    if (index == DC_PEN) return dc_pen;
    // An index outside the table, other than DC_BRUSH and DC_PEN, gives null.
    return nullptr;
}

HDC kv_gdi_new_dc(kv_gdi_bitmap* bitmap, HWND window) {
    auto* dc = new kv_gdi_dc;
    dc->bitmap = bitmap;
    dc->window = window;
    dc->font = stock_font();
    dc->pen = static_cast<kv_gdi_pen*>(GetStockObject(BLACK_PEN));
    dc->brush = static_cast<kv_gdi_brush*>(GetStockObject(WHITE_BRUSH));
    return kv_gdi_track(dc);
}

// Points the contexts that draw on this bitmap at the 1 x 1 stock bitmap, so that they keep a
// valid target once it goes away. The bitmap itself is not destroyed here.
void kv_gdi_detach_bitmap(kv_gdi_bitmap* bitmap) {
    kv_gdi_bitmap* fallback = stock_bitmap();  // made outside the lock: making it takes the lock
    std::lock_guard<std::mutex> lock(g_objects_lock);
    for (const kv_gdi_object* o : g_objects) {
        auto* dc = dynamic_cast<kv_gdi_dc*>(const_cast<kv_gdi_object*>(o));
        if (dc && dc->bitmap == bitmap) dc->bitmap = fallback;
    }
}

// area is in the bitmap's top-down pixels, with right and bottom exclusive. Empty areas are not
// passed on.
void kv_gdi_changed(HDC dc, const RECT& area) {
    if (dc->bitmap->surface && area.left < area.right && area.top < area.bottom) dc->bitmap->surface->surface_changed(area);
}

size_t kv_gdi_object_count() {
    // The stock objects count from the first call on, whichever call makes them.
    GetStockObject(WHITE_BRUSH);
    stock_bitmap();
    stock_font();
    std::lock_guard<std::mutex> lock(g_objects_lock);
    return g_objects.size();
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD) {
    // Cleared first, so that the caller finds null there on each of the failures below.
    if (bits) *bits = nullptr;
    if (!info || usage != DIB_RGB_COLORS || section) return nullptr;
    kv_dib_layout dib;
    // Laid out without pixels at first: this checks the header and gives the size to allocate.
    if (!kv_dib_layout_from_header(info->bmiHeader, nullptr, &dib)) return nullptr;
    // Pixels start as zero. At least one byte is requested, because calloc may return null for
    // size 0, which would look like a lack of memory.
    dib.bits = static_cast<unsigned char*>(std::calloc(1, static_cast<size_t>(std::max<int64_t>(dib.pixel_bytes(), 1))));
    if (!dib.bits) return nullptr;
    auto* b = new kv_gdi_bitmap;
    b->dib = dib;
    // The caller writes straight into the bitmap's own memory, so this pointer is valid until the
    // bitmap is destroyed and must not be freed by the caller.
    if (bits) *bits = dib.bits;
    return kv_gdi_track(b);
}

// The new context draws on the shared 1 x 1 bitmap until SelectObject gives it another.
HDC CreateCompatibleDC(HDC) { return kv_gdi_new_dc(stock_bitmap(), nullptr); }

BOOL DeleteDC(HDC dc) {
    if (!kv_gdi_live_as<kv_gdi_dc>(dc)) return 0;
    // Gives the bitmap back, so that it can be selected elsewhere or deleted. Stock bitmaps are
    // not counted, as many contexts share them.
    if (!dc->bitmap->stock) --dc->bitmap->selected;
    kv_gdi_destroy(dc);
    return 1;
}

// Returns the object that was selected before, so that the caller can put it back. Null means a
// bad handle, a bitmap in use by another context, or an object that cannot be selected.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    if (!kv_gdi_live_as<kv_gdi_dc>(dc)) return nullptr;
    if (auto* b = kv_gdi_live_as<kv_gdi_bitmap>(object)) {
        // Must come before the test for use elsewhere: the bitmap is counted as selected by this
        // very context and would be refused.
        if (b == dc->bitmap) return b;
        if (!b->stock && b->selected > 0) return nullptr;  // one context at a time, as on Windows
        kv_gdi_bitmap* previous = dc->bitmap;
        // Both counts change together with dc->bitmap. DeleteObject relies on them to refuse a
        // bitmap that a context still draws on.
        if (!previous->stock) --previous->selected;
        if (!b->stock) ++b->selected;
        dc->bitmap = b;
        return previous;
    }
    if (auto* f = kv_gdi_live_as<kv_gdi_font>(object)) return std::exchange(dc->font, f);
    if (auto* p = kv_gdi_live_as<kv_gdi_pen>(object)) return std::exchange(dc->pen, p);
    if (auto* b = kv_gdi_live_as<kv_gdi_brush>(object)) return std::exchange(dc->brush, b);
    return nullptr;
}

namespace {

// DeleteObject calls this while holding g_objects_lock, which is not recursive, so the stock
// objects used here must exist by then. kv_gdi_new_dc makes the stock font along with the first
// context.
void kv_gdi_replace_in_state(kv_gdi_dc_state& state, const kv_gdi_object* object) {
    if (state.font == object) state.font = stock_font();
    if (state.pen == object) state.pen = static_cast<kv_gdi_pen*>(GetStockObject(BLACK_PEN));
    if (state.brush == object) state.brush = static_cast<kv_gdi_brush*>(GetStockObject(WHITE_BRUSH));
}

}  // namespace

BOOL DeleteObject(HGDIOBJ object) {
    // Contexts are refused here and go through DeleteDC, which also gives their bitmap back.
    if (!kv_gdi_is_live(object) || dynamic_cast<kv_gdi_dc*>(object)) return 0;
    if (object->stock) return 1;
    // Unlike pens, brushes and fonts, a selected bitmap is not replaced but makes the call fail.
    if (auto* b = dynamic_cast<kv_gdi_bitmap*>(object); b && b->selected > 0) return 0;
    // A pen, brush or font still selected somewhere (or kept by SaveDC) falls back to the
    // default there, so that no context keeps a dangling object.
    GetStockObject(WHITE_BRUSH);  // made outside the lock: making one takes it
    {
        std::lock_guard<std::mutex> lock(g_objects_lock);
        for (const kv_gdi_object* o : g_objects)
            if (auto* dc = dynamic_cast<kv_gdi_dc*>(const_cast<kv_gdi_object*>(o))) {
                kv_gdi_replace_in_state(*dc, object);
                // States kept by SaveDC are treated as well, or restoring one would bring back a
                // pointer to the deleted object.
                for (kv_gdi_dc_state& saved : dc->saved) kv_gdi_replace_in_state(saved, object);
            }
    }
    kv_gdi_destroy(object);
    return 1;
}

namespace {

bool colour_depth(int bytes_per_pixel) { return bytes_per_pixel == 3 || bytes_per_pixel == 4; }

// Blue, green, red copied between 24 and 32 bits; the fourth byte of a 32-bit target is 0
// unless both sides are 32-bit.
inline void copy_pixel(unsigned char* d, int dbpp, const unsigned char* s, int sbpp) {
    d[0] = s[0];
    d[1] = s[1];
    d[2] = s[2];
    if (dbpp == 4) d[3] = sbpp == 4 ? s[3] : 0;
}

}  // namespace

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int src_x, int src_y, DWORD rop) {
    if (!kv_gdi_live_as<kv_gdi_dc>(dest) || !kv_gdi_live_as<kv_gdi_dc>(src) || rop != SRCCOPY) return 0;
    const kv_dib_layout& d = dest->bitmap->dib;
    const kv_dib_layout& s = src->bitmap->dib;
    if (!colour_depth(d.bytes_per_pixel) || !colour_depth(s.bytes_per_pixel)) return 0;
    // Trims the position and size to what lies inside both bitmaps, moving source and target
    // together. Nothing left to copy still counts as success.
    if (!kv_clip_copy(x, y, src_x, src_y, width, height, d.width, d.height, s.width, s.height)) return 1;
    // Within one bitmap, a copy downward walks the rows from the bottom so that no source row
    // is overwritten before it is read.
    const bool upward = dest->bitmap == src->bitmap && y > src_y;
    // Example: three rows copied from src_y 0 to y 1 in one bitmap go in the order 2, 1, 0. In the
    // order 0, 1, 2, row 1 would be overwritten before it was read.
    for (int i = 0; i < height; ++i) {
        const int r = upward ? height - 1 - i : i;
        unsigned char* dp = d.row(y + r) + static_cast<int64_t>(x) * d.bytes_per_pixel;
        const unsigned char* sp = s.row(src_y + r) + static_cast<int64_t>(src_x) * s.bytes_per_pixel;
        if (d.bytes_per_pixel == s.bytes_per_pixel) {
            // memmove, because source and target may overlap within a row when both are the same
            // bitmap.
            std::memmove(dp, sp, static_cast<size_t>(width) * d.bytes_per_pixel);
            continue;
        }
        if (d.bytes_per_pixel == 4) {  // a view's 24-bit buffer to a window
            kv_row_bgr_to_bgr0(dp, sp, width);
            continue;
        }
        // What remains is a 32-bit source and a 24-bit target; the fourth byte is dropped.
        for (int c = 0; c < width; ++c) copy_pixel(dp + c * d.bytes_per_pixel, d.bytes_per_pixel, sp + c * s.bytes_per_pixel, s.bytes_per_pixel);
    }
    kv_gdi_changed(dest, RECT{x, y, x + width, y + height});
    return 1;
}

int StretchDIBits(HDC dc, int x, int y, int width, int height, int src_x, int src_y, int src_width,
                  int src_height, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop) {
    if (!kv_gdi_live_as<kv_gdi_dc>(dc) || !bits || !info || usage != DIB_RGB_COLORS || rop != SRCCOPY) return 0;
    // Negative sizes, which mean mirroring in GDI, are refused.
    if (width <= 0 || height <= 0 || src_width <= 0 || src_height <= 0) return 0;
    kv_dib_layout s;
    if (!kv_dib_layout_from_header(info->bmiHeader, static_cast<unsigned char*>(const_cast<void*>(bits)), &s)) return 0;
    const kv_dib_layout& d = dc->bitmap->dib;
    if (!colour_depth(d.bytes_per_pixel) || !colour_depth(s.bytes_per_pixel)) return 0;
    // The source rectangle's origin is the DIB's first row in memory.
    const int64_t src_top = s.top_down ? src_y : static_cast<int64_t>(s.height) - src_y - src_height;
    // Only the rows and columns that land inside the target are visited.
    const int r0 = static_cast<int>(std::max<int64_t>(0, -int64_t{y}));
    // Example: height 10 at y = -3 on a bitmap 5 rows high gives r0 = 3 and r1 = min(10, 8) = 8,
    // which are target rows 0 to 4.
    const int r1 = static_cast<int>(std::min<int64_t>(height, int64_t{d.height} - y));
    const int c0 = static_cast<int>(std::max<int64_t>(0, -int64_t{x}));
    const int c1 = static_cast<int>(std::min<int64_t>(width, int64_t{d.width} - x));
    for (int r = r0; r < r1; ++r) {
        const int64_t ty = static_cast<int64_t>(y) + r;
        // Picks the nearest source row by integer division, without blending: 2 source rows over 4
        // target rows give 0, 0, 1, 1. In a bottom-up DIB of 10 rows, src_y 2 and src_height 3
        // make src_top 10 - 2 - 3 = 5. The 64-bit product cannot overflow.
        const int64_t sy = src_top + static_cast<int64_t>(r) * src_height / height;
        if (ty < 0 || ty >= d.height || sy < 0 || sy >= s.height) continue;
        unsigned char* drow = d.row(static_cast<int>(ty));
        const unsigned char* srow = s.row(static_cast<int>(sy));
        for (int c = c0; c < c1; ++c) {
            const int64_t tx = static_cast<int64_t>(x) + c;
            const int64_t sx = src_x + static_cast<int64_t>(c) * src_width / width;
            // Target pixels whose source falls outside the DIB keep their old value.
            if (tx < 0 || tx >= d.width || sx < 0 || sx >= s.width) continue;
            copy_pixel(drow + tx * d.bytes_per_pixel, d.bytes_per_pixel, srow + sx * s.bytes_per_pixel, s.bytes_per_pixel);
        }
    }
    if (r0 < r1 && c0 < c1) kv_gdi_changed(dc, RECT{x + c0, y + r0, x + c1, y + r1});
    // Returns the source rows asked for, also when clipping left some or all of them out.
    return src_height;
}

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strike_out, DWORD charset, DWORD out_precision,
                  DWORD clip_precision, DWORD quality, DWORD pitch_and_family, LPCSTR face) {
    LOGFONTA log{};
    log.lfHeight = height;
    log.lfWidth = width;
    log.lfEscapement = escapement;
    log.lfOrientation = orientation;
    log.lfWeight = weight;
    log.lfItalic = static_cast<BYTE>(italic);
    log.lfUnderline = static_cast<BYTE>(underline);
    log.lfStrikeOut = static_cast<BYTE>(strike_out);
    log.lfCharSet = static_cast<BYTE>(charset);
    log.lfOutPrecision = static_cast<BYTE>(out_precision);
    log.lfClipPrecision = static_cast<BYTE>(clip_precision);
    log.lfQuality = static_cast<BYTE>(quality);
    log.lfPitchAndFamily = static_cast<BYTE>(pitch_and_family);
    // Copies one byte less than the field holds; the zeroed struct supplies the terminator.
    if (face) std::strncpy(log.lfFaceName, face, sizeof log.lfFaceName - 1);
    return CreateFontIndirectA(&log);
}

HFONT CreateFontIndirectA(const LOGFONTA* font) {
    if (!font) return nullptr;
    auto* f = new kv_gdi_font;
    f->log = *font;
    // The caller's name may fill the whole field, and qfont_from runs strlen on it.
    f->log.lfFaceName[sizeof f->log.lfFaceName - 1] = '\0';
    return kv_gdi_track(f);
}

COLORREF SetTextColor(HDC dc, COLORREF colour) {
    if (!kv_gdi_live_as<kv_gdi_dc>(dc)) return CLR_INVALID;
    const COLORREF previous = dc->text_colour;
    dc->text_colour = colour;
    return previous;
}

namespace {

// length counts bytes, so a double-byte character counts as two.
QString from_cp932(const char* text, int length) {
    return QString::fromStdString(kvplatform::cp932_to_utf8(std::string(text, static_cast<size_t>(length))));
}

// The Japanese faces the program asks for are drawn with the IPA fonts.
void install_face_substitutes() {
    static const bool done = [] {
        const char* fixed[] = {"ＭＳ ゴシック", "MS Gothic", "ＭＳ 明朝", "MS Mincho", "Osaka－等幅"};
        const char* proportional[] = {"ＭＳ Ｐゴシック", "MS PGothic", "ＭＳ Ｐ明朝", "MS PMincho", "MS UI Gothic",
                                      "メイリオ", "Meiryo", "Meiryo UI", "游ゴシック", "Yu Gothic"};
        for (const char* f : fixed) QFont::insertSubstitutions(QString::fromUtf8(f), {"IPAGothic", "IPAPGothic"});
        for (const char* f : proportional)
            QFont::insertSubstitutions(QString::fromUtf8(f), {"IPAPGothic", "IPAGothic"});
        return true;
    }();
    (void)done;
}

// Used when lfHeight is 0, which asks for a default size.
constexpr int kDefaultPixelHeight = 16;

QFont qfont_from(const LOGFONTA& log) {
    install_face_substitutes();
    QFont font(from_cp932(log.lfFaceName, static_cast<int>(std::strlen(log.lfFaceName))));
    if (log.lfFaceName[0] == '\0') font.setFamily("IPAGothic");
    // The low two bits of lfPitchAndFamily hold the pitch; the rest is the font family.
    font.setFixedPitch((log.lfPitchAndFamily & 3) == FIXED_PITCH);
    font.setItalic(log.lfItalic != 0);
    font.setUnderline(log.lfUnderline != 0);
    font.setStrikeOut(log.lfStrikeOut != 0);
    font.setWeight(log.lfWeight >= FW_BOLD ? QFont::Bold : log.lfWeight >= 600 ? QFont::DemiBold : QFont::Normal);
    if (log.lfHeight < 0) {
        font.setPixelSize(-log.lfHeight);  // the character height without internal leading
    } else if (log.lfHeight > 0) {
        // A positive height is the whole cell (ascent plus descent).
        font.setPixelSize(log.lfHeight);
        // Measures the cell at the requested size and scales by the ratio. Example: height 20 with
        // a measured cell of 25 gives 20 * 20 / 25 = 16 pixels.
        const int cell = QFontMetrics(font).height();
        if (cell > 0) font.setPixelSize(std::max(1, static_cast<int>(std::lround(double(log.lfHeight) * log.lfHeight / cell))));
    } else {
        font.setPixelSize(kDefaultPixelHeight);
    }
    if (log.lfWidth > 0) {
        // Measured after the pixel size is set, because the average width depends on it. Example:
        // lfWidth 6 with an average of 8 gives a stretch of 75 percent.
        const int average = QFontMetrics(font).averageCharWidth();
        if (average > 0) font.setStretch(std::clamp(static_cast<int>(std::lround(100.0 * log.lfWidth / average)), 1, 4000));
    }
    return font;
}

// The part of a DIB inside rect (top-down coordinates, already clipped).
kv_dib_layout sub_layout(const kv_dib_layout& dib, const QRect& rect) {
    kv_dib_layout sub = dib;
    sub.width = rect.width();
    sub.height = rect.height();
    const int64_t first_row = dib.top_down ? rect.top() : dib.height - rect.top() - rect.height();
    sub.bits = dib.bits + first_row * dib.stride + static_cast<int64_t>(rect.left()) * dib.bytes_per_pixel;
    return sub;
}

// A COLORREF keeps red in the low byte, then green, then blue.
QColor qcolor_of(COLORREF c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

}  // namespace

// Draws with (x, y) as the top left corner of the text cell. The touched part of the DIB goes
// through a QImage, is painted there and written back. Without a QGuiApplication the call fails,
// since Qt's fonts need one.
BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int length) {
    if (!kv_gdi_live_as<kv_gdi_dc>(dc) || !text || length < 0 || !qGuiApp) return 0;
    const kv_dib_layout& dib = dc->bitmap->dib;
    const QFont font = qfont_from(dc->font->log);
    const QString str = from_cp932(text, length);
    const QFontMetrics metrics(font);
    const QRect cell(x, y, metrics.horizontalAdvance(str), metrics.height());
    // Italic and overhanging glyphs may reach a little past the advance.
    const QRect area = cell.adjusted(-metrics.height() / 2, 0, metrics.height() / 2, 0) & QRect(0, 0, dib.width, dib.height);
    // Text wholly outside the bitmap is a success with nothing to draw.
    if (area.isEmpty()) return 1;
    const kv_dib_layout part = sub_layout(dib, area);
    QImage image = kv_dib_to_image(part);
    {
        QPainter painter(&image);
        // The image starts at the area's corner, so this shift lets the calls below use the
        // bitmap's own coordinates.
        painter.translate(-area.topLeft());
        // Fills the cell alone; the margin added for overhanging glyphs keeps its old background.
        if (dc->bk_mode == OPAQUE) painter.fillRect(cell, qcolor_of(dc->bk_colour));
        painter.setFont(font);
        painter.setPen(qcolor_of(dc->text_colour));
        // Qt places text by its baseline, hence the ascent added to the top edge.
        painter.drawText(QPoint(x, y + metrics.ascent()), str);
    }
    // The painter's block has ended by now, so painting is finished before the pixels are taken
    // back.
    kv_dib_from_image(part, image);
    // QRect's right and bottom lie on the last pixel, while RECT's lie one past it.
    kv_gdi_changed(dc, RECT{area.left(), area.top(), area.right() + 1, area.bottom() + 1});
    return 1;
}

BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int length, SIZE* size) {
    if (!kv_gdi_live_as<kv_gdi_dc>(dc) || !text || length < 0 || !size || !qGuiApp) return 0;
    // The same font and advance as in TextOutA, so the size equals the cell drawn there.
    const QFontMetrics metrics(qfont_from(dc->font->log));
    size->cx = metrics.horizontalAdvance(from_cp932(text, length));
    size->cy = metrics.height();
    return 1;
}

// Takes the colours from Qt's current palette, so they follow the desktop theme and may differ
// between calls. An index not handled here gives 0, which is also black.
DWORD GetSysColor(int index) {
    const QPalette palette = QGuiApplication::palette();
    QColor c;
    switch (index) {
    case COLOR_WINDOW: c = palette.color(QPalette::Base); break;
    case COLOR_WINDOWTEXT: c = palette.color(QPalette::Text); break;
    case COLOR_HIGHLIGHT: c = palette.color(QPalette::Highlight); break;
    case COLOR_HIGHLIGHTTEXT: c = palette.color(QPalette::HighlightedText); break;
    case COLOR_BTNFACE: c = palette.color(QPalette::Button); break;
    case COLOR_BTNSHADOW: c = palette.color(QPalette::Dark); break;
    case COLOR_GRAYTEXT: c = palette.color(QPalette::Disabled, QPalette::Text); break;
    case COLOR_BTNTEXT: c = palette.color(QPalette::ButtonText); break;
    case COLOR_BTNHIGHLIGHT: c = palette.color(QPalette::Light); break;
    case COLOR_3DDKSHADOW: c = palette.color(QPalette::Shadow); break;
    case COLOR_3DLIGHT: c = palette.color(QPalette::Midlight); break;
    case COLOR_INFOTEXT: c = palette.color(QPalette::ToolTipText); break;
    case COLOR_INFOBK: c = palette.color(QPalette::ToolTipBase); break;
    default: return 0;
    }
    // Packs the channels in COLORREF order, the reverse of qcolor_of.
    return static_cast<DWORD>(c.red()) | (static_cast<DWORD>(c.green()) << 8) | (static_cast<DWORD>(c.blue()) << 16);
}
