// Pens, brushes, context state and the figures drawn with them. Every figure is rasterised
// here as a set of whole pixels, each pixel touched once, so that the inverting raster
// operations undo themselves when a figure is drawn a second time.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "platform/win32_gdi.h"
#include "platform/win32_gdi_objects.h"

namespace {

// The pixel colour through a raster operation: rop2 - 1 is the truth table of the result bit,
// indexed by (pen bit << 1) | destination bit.
inline uint8_t apply_rop2(int rop2, uint8_t pen, uint8_t dest) {
    // The complements set the bits above the byte, and the final cast drops them. R2_XORPEN is 7,
    // so t is 6: the two mixed terms are kept and give pen ^ dest. R2_COPYPEN is 13, so t is 12,
    // which leaves just the pen. Values outside 1 to 16 are kept out by SetROP2.
    const unsigned t = static_cast<unsigned>(rop2 - 1);
    unsigned r = 0;
    if (t & 1) r |= ~pen & ~dest;
    if (t & 2) r |= ~pen & dest;
    if (t & 4) r |= pen & ~dest;
    if (t & 8) r |= pen & dest;
    return static_cast<uint8_t>(r);
}

// Where the figures of one call land: the target pixels, the colour, the raster operation,
// and the bounds of what was touched.
class plotter {
public:
    // Holds a reference to the bitmap's layout, so the bitmap must outlive the plotter. The colour
    // is split into blue, green, red, the byte order of the pixels.
    plotter(HDC dc, COLORREF colour, int rop2) : dc_(dc), dib_(dc->bitmap->dib), rop2_(rop2) {
        bgr_[0] = GetBValue(colour);
        bgr_[1] = GetGValue(colour);
        bgr_[2] = GetRValue(colour);
    }
    // Reports the touched area once, when the plotter goes out of scope, instead of once per
    // pixel. The bounds start out inverted, so a figure clipped away entirely reports nothing. The
    // + 1 turns inclusive pixel bounds into a RECT with exclusive right and bottom.
    ~plotter() {
        if (left_ <= right_) kv_gdi_changed(dc_, RECT{left_, top_, right_ + 1, bottom_ + 1});
    }
    // A copy would report the same area a second time from its own destructor.
    plotter(const plotter&) = delete;
    plotter& operator=(const plotter&) = delete;

    void plot(int x, int y) { span(y, x, x); }
    // Pixels x0 .. x1 of row y, both included.
    void span(int y, int x0, int x1) {
        if (y < 0 || y >= dib_.height) return;
        // Clipping happens before the bounds grow, so the reported area stays inside the bitmap
        // and callers may pass coordinates far outside it.
        x0 = std::max(x0, 0);
        x1 = std::min(x1, dib_.width - 1);
        if (x0 > x1) return;
        unsigned char* p = dib_.row(y) + static_cast<int64_t>(x0) * dib_.bytes_per_pixel;
        // Three bytes are written per pixel; in a 32-bit bitmap the fourth keeps its value.
        for (int x = x0; x <= x1; ++x, p += dib_.bytes_per_pixel)
            for (int c = 0; c < 3; ++c) p[c] = apply_rop2(rop2_, bgr_[c], p[c]);
        left_ = std::min(left_, x0);
        right_ = std::max(right_, x1);
        top_ = std::min(top_, y);
        bottom_ = std::max(bottom_, y);
    }

private:
    HDC dc_;
    const kv_dib_layout& dib_;
    int rop2_;
    uint8_t bgr_[3];
    int left_ = INT32_MAX, top_ = INT32_MAX, right_ = INT32_MIN, bottom_ = INT32_MIN;
};

// Drawing calls test this first. It refuses 8-bit sections, because the plotter and GetPixel work
// on three colour bytes per pixel.
bool drawable(HDC dc) {
    if (!kv_gdi_live_as<kv_gdi_dc>(dc)) return false;
    const int bpp = dc->bitmap->dib.bytes_per_pixel;
    return bpp == 3 || bpp == 4;
}

bool pen_draws(HDC dc) { return dc->pen->style != PS_NULL; }
// The DC pen colour is looked up at drawing time, so SetDCPenColor takes effect without selecting
// the pen again.
COLORREF pen_colour(HDC dc) { return dc->pen->dc_pen ? dc->dc_pen_colour : dc->pen->colour; }
bool brush_fills(const kv_gdi_brush* brush) { return brush->style != BS_NULL; }
COLORREF brush_colour(HDC dc, const kv_gdi_brush* brush) { return brush->dc_brush ? dc->dc_brush_colour : brush->colour; }

// Bresenham from (x0, y0) towards (x1, y1), the last pixel left out.
void line_pixels(plotter& out, int x0, int y0, int x1, int y1) {
    // dy is kept negative, so err weighs both axes at once; 64 bits keep the differences and their
    // doubling from overflowing. From (0, 0) to (3, 1), dx is 3, dy is -1 and err starts at 2; the
    // pixels are (0, 0), (1, 0) and (2, 1).
    const int64_t dx = std::abs(int64_t{x1} - x0), dy = -std::abs(int64_t{y1} - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int64_t err = dx + dy;
    int x = x0, y = y0;
    // Testing before plotting is what leaves out the end point; a line of zero length therefore
    // draws nothing.
    while (x != x1 || y != y1) {
        out.plot(x, y);
        // Both tests use the error from before this step, so one pass may move in x and in y,
        // which gives a diagonal step.
        const int64_t e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

// The pixels whose centres lie inside the ellipse inscribed in [left, right) x [top, bottom):
// first and last column of each row, or an empty span (first > last).
struct row_span {
    int first;
    int last;
};

// Works for rows outside the box too: there v * v exceeds 1 and the span is empty, which
// ellipse_pixels relies on for the neighbours of the top and bottom rows. In a 4 by 4 box at the
// origin, row 0 has v = -0.75 and half about 1.32, giving columns 1 to 2; row 1 gives 0 to 3.
row_span ellipse_row(int left, int top, int right, int bottom, int y) {
    const double a = (right - left) / 2.0, b = (bottom - top) / 2.0;
    const double cx = (left + right) / 2.0, cy = (top + bottom) / 2.0;
    const double v = (y + 0.5 - cy) / b;
    if (a <= 0 || b <= 0 || v * v > 1.0) return {0, -1};
    const double half = a * std::sqrt(1.0 - v * v);
    return {static_cast<int>(std::ceil(cx - half - 0.5)), static_cast<int>(std::floor(cx + half - 0.5))};
}

// A row's span minus the columns that the rows above and below also cover: what is left is
// the outline, each pixel once.
void ellipse_pixels(plotter* outline, plotter* inside, int left, int top, int right, int bottom) {
    // Either plotter may be null to skip that part. In the 4 by 4 box, row 1 has neighbours 1 to 2
    // and 0 to 3, so columns 1 to 2 are inside and 0 and 3 are outline. Row 0 has an empty row
    // above it and becomes outline as a whole.
    for (int y = top; y < bottom; ++y) {
        const row_span s = ellipse_row(left, top, right, bottom, y);
        if (s.first > s.last) continue;
        const row_span up = ellipse_row(left, top, right, bottom, y - 1);
        const row_span down = ellipse_row(left, top, right, bottom, y + 1);
        // Columns covered by both neighbours (and not an end of this row) are inside.
        const int in_first = std::max({up.first, down.first, s.first + 1});
        const int in_last = std::min({up.last, down.last, s.last - 1});
        if (in_first > in_last) {
            if (outline) outline->span(y, s.first, s.last);
            continue;
        }
        if (outline) {
            outline->span(y, s.first, in_first - 1);
            outline->span(y, in_last + 1, s.last);
        }
        if (inside) inside->span(y, in_first, in_last);
    }
}

// Returns null when there is nothing to fill with. A non-null result means only that the colour
// was set: it may be a small integer in disguise and must not be dereferenced.
HBRUSH resolve_fill_brush(HBRUSH brush, COLORREF* colour, HDC dc) {
    // A small integer is a system colour index plus one, as in a window class's background.
    const auto value = reinterpret_cast<uintptr_t>(brush);
    // This must come before the brush is used as a pointer. COLOR_WINDOW + 1 arrives as 6 and
    // looks up index 5.
    if (value > 0 && value <= 31) {
        *colour = GetSysColor(static_cast<int>(value - 1));
        return brush;
    }
    if (!kv_gdi_live_as<kv_gdi_brush>(brush) || !brush_fills(brush)) return nullptr;
    *colour = brush_colour(dc, brush);
    return brush;
}

}  // namespace

HPEN CreatePen(int style, int, COLORREF colour) {
    auto* p = new kv_gdi_pen;
    p->style = style == PS_NULL ? PS_NULL : PS_SOLID;
    // Dropping the top byte leaves a plain RGB value, as the other colour setters do.
    p->colour = colour & 0xFFFFFF;
    return kv_gdi_track(p);
}

HBRUSH CreateSolidBrush(COLORREF colour) {
    LOGBRUSH b{BS_SOLID, colour, 0};
    return CreateBrushIndirect(&b);
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* brush) {
    // BS_HOLLOW is the same value as BS_NULL, so hollow brushes pass this test.
    if (!brush || (brush->lbStyle != BS_SOLID && brush->lbStyle != BS_NULL)) return nullptr;
    auto* b = new kv_gdi_brush;
    b->style = brush->lbStyle;
    b->colour = brush->lbColor & 0xFFFFFF;
    return kv_gdi_track(b);
}

COLORREF SetDCBrushColor(HDC dc, COLORREF colour) {
    if (!kv_gdi_live_as<kv_gdi_dc>(dc)) return CLR_INVALID;
    // The stored colour has no top byte, so a previous colour handed back cannot be mistaken for
    // CLR_INVALID.
    return std::exchange(dc->dc_brush_colour, colour & 0xFFFFFF);
}

COLORREF SetDCPenColor(HDC dc, COLORREF colour) {
    if (!kv_gdi_live_as<kv_gdi_dc>(dc)) return CLR_INVALID;
    return std::exchange(dc->dc_pen_colour, colour & 0xFFFFFF);
}

int SetROP2(HDC dc, int rop2) {
    // Valid operations start at 1, which leaves 0 free to signal failure. The range check also
    // protects the truth table in apply_rop2.
    if (!kv_gdi_live_as<kv_gdi_dc>(dc) || rop2 < R2_BLACK || rop2 > R2_WHITE) return 0;
    return std::exchange(dc->rop2, rop2);
}

int GetROP2(HDC dc) { return kv_gdi_live_as<kv_gdi_dc>(dc) ? dc->rop2 : 0; }

int SetBkMode(HDC dc, int mode) {
    if (!kv_gdi_live_as<kv_gdi_dc>(dc) || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    return std::exchange(dc->bk_mode, mode);
}

COLORREF SetBkColor(HDC dc, COLORREF colour) {
    if (!kv_gdi_live_as<kv_gdi_dc>(dc)) return CLR_INVALID;
    return std::exchange(dc->bk_colour, colour & 0xFFFFFF);
}

int SaveDC(HDC dc) {
    if (!kv_gdi_live_as<kv_gdi_dc>(dc)) return 0;
    // Copies just the base part of the context. The bitmap, the window and the stack itself are
    // not saved, and font, pen and brush are kept as plain pointers.
    dc->saved.push_back(static_cast<const kv_gdi_dc_state&>(*dc));
    return static_cast<int>(dc->saved.size());
}

BOOL RestoreDC(HDC dc, int saved) {
    if (!kv_gdi_live_as<kv_gdi_dc>(dc)) return 0;
    const int depth = static_cast<int>(dc->saved.size());
    // With three saved states, -1 gives target 3, the newest, and -3 gives target 1, the oldest.
    const int target = saved < 0 ? depth + saved + 1 : saved;
    if (saved == 0 || target < 1 || target > depth) return 0;
    static_cast<kv_gdi_dc_state&>(*dc) = dc->saved[static_cast<size_t>(target - 1)];
    // Drops the restored state together with those saved after it, so the same depth cannot be
    // restored twice.
    dc->saved.resize(static_cast<size_t>(target - 1));
    return 1;
}

BOOL MoveToEx(HDC dc, int x, int y, POINT* previous) {
    if (!kv_gdi_live_as<kv_gdi_dc>(dc)) return 0;
    if (previous) *previous = dc->position;
    dc->position = POINT{x, y};
    return 1;
}

BOOL LineTo(HDC dc, int x, int y) {
    if (!drawable(dc)) return 0;
    // Without a pen nothing is plotted, but the position still moves, so the next LineTo starts
    // from the right place.
    if (pen_draws(dc)) {
        plotter out(dc, pen_colour(dc), dc->rop2);
        line_pixels(out, dc->position.x, dc->position.y, x, y);
    }
    dc->position = POINT{x, y};
    return 1;
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
    if (!drawable(dc)) return 0;
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    // Without a pen the fill covers the whole rectangle but its last column and row.
    const int inset = pen_draws(dc) ? 1 : 0;
    // With a pen, the fill keeps clear of the outline so that no pixel goes through the raster
    // operation twice. For 0 to 10 both ways, the outline takes rows and columns 0 and 9, the fill
    // 1 to 8. The inner scope reports the fill before the outline is begun.
    if (brush_fills(dc->brush)) {
        plotter fill(dc, brush_colour(dc, dc->brush), dc->rop2);
        for (int y = top + inset; y < bottom - 1; ++y) fill.span(y, left + inset, right - 2);
    }
    if (!pen_draws(dc) || right - left < 1 || bottom - top < 1) return 1;
    plotter out(dc, pen_colour(dc), dc->rop2);
    out.span(top, left, right - 1);
    // A rectangle one row high has the same top and bottom row; drawing it twice would cancel out
    // under an inverting operation. The column test below does the same for a width of one.
    if (bottom - 1 > top) out.span(bottom - 1, left, right - 1);
    // The corners belong to the two horizontal spans, so the sides start one row in.
    for (int y = top + 1; y < bottom - 1; ++y) {
        out.plot(left, y);
        if (right - 1 > left) out.plot(right - 1, y);
    }
    return 1;
}

BOOL Ellipse(HDC dc, int left, int top, int right, int bottom) {
    if (!drawable(dc)) return 0;
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    if (brush_fills(dc->brush)) {
        plotter fill(dc, brush_colour(dc, dc->brush), dc->rop2);
        // With a pen, only the inside is filled here and the outline follows in its own pass.
        // Without one, the same plotter serves for both parts, so the brush covers the full
        // ellipse.
        if (pen_draws(dc)) {
            ellipse_pixels(nullptr, &fill, left, top, right, bottom);
        } else {
            ellipse_pixels(&fill, &fill, left, top, right, bottom);
        }
    }
    if (pen_draws(dc)) {
        plotter out(dc, pen_colour(dc), dc->rop2);
        ellipse_pixels(&out, nullptr, left, top, right, bottom);
    }
    return 1;
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
    if (!drawable(dc) || !rect) return 0;
    COLORREF colour = 0;
    if (!resolve_fill_brush(brush, &colour, dc)) return 0;
    plotter fill(dc, colour, R2_COPYPEN);
    // Right and bottom are exclusive. An empty or inverted rectangle runs no loop or yields spans
    // that are dropped, and the call still succeeds.
    for (int y = rect->top; y < rect->bottom; ++y) fill.span(y, rect->left, rect->right - 1);
    return 1;
}

int FrameRect(HDC dc, const RECT* rect, HBRUSH brush) {
    if (!drawable(dc) || !rect) return 0;
    COLORREF colour = 0;
    if (!resolve_fill_brush(brush, &colour, dc)) return 0;
    if (rect->right <= rect->left || rect->bottom <= rect->top) return 1;
    plotter out(dc, colour, R2_COPYPEN);
    out.span(rect->top, rect->left, rect->right - 1);
    if (rect->bottom - 1 > rect->top) out.span(rect->bottom - 1, rect->left, rect->right - 1);
    // In a frame one column wide both plots hit the same pixel, which is harmless because
    // R2_COPYPEN gives the same result when repeated.
    for (int y = rect->top + 1; y < rect->bottom - 1; ++y) {
        out.plot(rect->left, y);
        out.plot(rect->right - 1, y);
    }
    return 1;
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour) {
    if (!drawable(dc)) return CLR_INVALID;
    const kv_dib_layout& dib = dc->bitmap->dib;
    // The plotter would clip silently; this test is here so that the caller learns the pixel was
    // outside.
    if (x < 0 || y < 0 || x >= dib.width || y >= dib.height) return CLR_INVALID;
    plotter out(dc, colour, R2_COPYPEN);
    out.plot(x, y);
    return colour & 0xFFFFFF;
}

COLORREF GetPixel(HDC dc, int x, int y) {
    if (!drawable(dc)) return CLR_INVALID;
    const kv_dib_layout& dib = dc->bitmap->dib;
    if (x < 0 || y < 0 || x >= dib.width || y >= dib.height) return CLR_INVALID;
    const unsigned char* p = dib.row(y) + static_cast<int64_t>(x) * dib.bytes_per_pixel;
    // The bytes are stored blue first, hence the reversed indices.
    return RGB(p[2], p[1], p[0]);
}

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    auto* r = new kv_gdi_region;
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    // An empty rectangle is not stored, so the region is still created but GetRgnBox answers
    // NULLREGION for it.
    if (left < right && top < bottom) r->rects.push_back(RECT{left, top, right, bottom});
    return kv_gdi_track(r);
}

BOOL RectInRegion(HRGN region, const RECT* rect) {
    if (!kv_gdi_live_as<kv_gdi_region>(region) || !rect) return 0;
    // The strict comparisons treat right and bottom as exclusive: a rectangle starting at x = 10
    // does not meet a region ending at 10.
    for (const RECT& r : region->rects)
        if (rect->left < r.right && r.left < rect->right && rect->top < r.bottom && r.top < rect->bottom) return 1;
    return 0;
}

int GetRgnBox(HRGN region, RECT* box) {
    // On ERROR the box is left untouched; an empty region sets it to zeros.
    if (!kv_gdi_live_as<kv_gdi_region>(region) || !box) return ERROR;
    *box = RECT{0, 0, 0, 0};
    if (region->rects.empty()) return NULLREGION;
    *box = region->rects.front();
    for (const RECT& r : region->rects) {
        box->left = std::min(box->left, r.left);
        box->top = std::min(box->top, r.top);
        box->right = std::max(box->right, r.right);
        box->bottom = std::max(box->bottom, r.bottom);
    }
    // The kind follows from the number of stored rectangles, not from the shape they form
    // together.
    return region->rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}
