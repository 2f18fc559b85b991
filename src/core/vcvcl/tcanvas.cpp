/*
 * Draws through one device context per canvas, whichever way it was obtained: fetched by get_dc,
 * lent by the WM_PAINT handling or held by a c_canvas. The dc_fetched flag tells these apart, so
 * that release_fetched_dc gives back just what get_dc took. Rubber-band drawing sets its raster
 * operation around a figure and returns to R2_COPYPEN afterwards. Fonts and the hollow brush are
 * made on first use and kept by the canvas.
 */
#include "core/vcvcl/tcanvas.h"

#include "core/vcvcl/dib24.h"
#include "core/vcvcl/tapplication.h"
#include "core/vcvcl/tctrl.h"

void TPen::set_mode(int new_mode) {
    mode = new_mode;
}

TCanvas::TCanvas(TControl* owner_control) : owner(owner_control) {}

// No context is released here; the owning control destroys its window, and with it a fetched
// context, before deleting the canvas.
TCanvas::~TCanvas() {
    if (hollow_brush) DeleteObject(hollow_brush);
    if (font_) DeleteObject(font_);
}

HDC TCanvas::get_dc() {
    if (dc) return dc;
    // handle() creates the window if there is none yet, so drawing on a control can bring its
    // window into being.
    dc = GetDC(owner->handle());
    dc_fetched = dc != nullptr;
    return dc;
}

void TCanvas::release_fetched_dc() {
    if (!dc_fetched) return;
    // Uses the window field rather than handle(), since giving back a context must not create a
    // window.
    ReleaseDC(owner->window, dc);
    dc = nullptr;
    dc_fetched = false;
}

HBRUSH TCanvas::hollow() {
    if (!hollow_brush) {
        const LOGBRUSH brush{BS_HOLLOW, 0xFFFFFF, 0};
        hollow_brush = CreateBrushIndirect(&brush);
    }
    return hollow_brush;
}

COLORREF TCanvas::resolved_brush_color() const {
    // A negative colour carries a system colour index in its low byte: kButtonFace, 0x8000000F,
    // gives index 15, the button face.
    if (brush_color < 0) return GetSysColor(brush_color & 0xFF);
    return static_cast<COLORREF>(brush_color);
}

int TCanvas::brush_rect(const RECT& rect, bool frame) {
    HDC target = get_dc();
    // The stock DC brush takes its colour from the context, so no brush has to be created or
    // deleted. Without a context the call yields CLR_INVALID and nothing is drawn.
    const COLORREF previous = SetDCBrushColor(target, resolved_brush_color());
    if (previous == CLR_INVALID) return -1;
    HBRUSH brush = static_cast<HBRUSH>(GetStockObject(DC_BRUSH));
    const int result = frame ? FrameRect(target, &rect, brush) : FillRect(target, &rect, brush);
    SetDCBrushColor(target, previous);
    return result;
}

int TCanvas::fill_rect(const RECT& rect) { return brush_rect(rect, false); }
int TCanvas::frame_rect(const RECT& rect) { return brush_rect(rect, true); }

void TCanvas::rectangle(int left, int top, int right, int bottom) {
    before_draw(left, top, right);
    Rectangle(get_dc(), left, top, right, bottom);
    after_draw();
}

void TCanvas::ellipse(int left, int top, int right, int bottom) {
    before_draw(left, top, right);
    HDC target = get_dc();
    HGDIOBJ replaced = nullptr;
    if (pen.mode == kRubberBandMode) {
        // This operation gives pen OR NOT screen; with a black pen that is a plain inversion, so a
        // second drawing undoes the first. The hollow brush keeps the interior out of it.
        SetROP2(target, R2_MERGEPENNOT);
        replaced = SelectObject(target, hollow());
    }
    const BYTE state[3] = {0, 0, 0};
    draw_state(state);
    Ellipse(target, left, top, right, bottom);
    SetROP2(target, R2_COPYPEN);
    if (replaced) SelectObject(target, replaced);
    after_draw();
}

void TCanvas::ellipse_with_pen(int left, int top, int right, int bottom, HPEN with) {
    before_draw(left, top, right);
    const BYTE state[3] = {0, 0, 0};
    draw_state(state);
    HDC target = get_dc();
    HGDIOBJ old_pen = SelectObject(target, with);
    HGDIOBJ old_brush = SelectObject(target, hollow());
    Ellipse(target, left, top, right, bottom);
    // Both objects are put back, so the caller may delete its pen after the call.
    SelectObject(target, old_brush);
    SelectObject(target, old_pen);
    after_draw();
}

// LineTo leaves out its end point, so each corner of an ordinary rectangle is inverted once, by
// the line that starts there. A corner drawn twice would vanish from the outline.
void TCanvas::xor_rectangle(const RECT& rect) {
    const int mode = pen.mode;
    pen.set_mode(kRubberBandMode);
    move_to(rect.left, rect.top);
    line_to(rect.left, rect.bottom);
    line_to(rect.right, rect.bottom);
    line_to(rect.right, rect.top);
    line_to(rect.left, rect.top);
    pen.set_mode(mode);
}

void TCanvas::move_to(int px, int py) { MoveToEx(get_dc(), px, py, nullptr); }

void TCanvas::line_to(int px, int py) {
    HDC target = get_dc();
    HGDIOBJ replaced = nullptr;
    if (pen.mode == kRubberBandMode) {
        SetROP2(target, R2_MERGEPENNOT);
        replaced = SelectObject(target, hollow());
    }
    TApplication* app = toolkit_application();
    // Colours here are written red first: 0xFF0000 picks the red pen, although as a COLORREF it
    // would be blue. Other values draw with the pen already selected in the context.
    if (app && pen.color == 0) SelectObject(target, app->black_pen);
    else if (app && pen.color == 0xFF0000) SelectObject(target, app->red_pen);
    LineTo(target, px, py);
    SetROP2(target, R2_COPYPEN);
    if (replaced) SelectObject(target, replaced);
}

HFONT TCanvas::canvas_font() {
    if (font_face.empty() && font_size == 0) return toolkit_font();
    // The font is rebuilt only when face or size differ from those it was made with. The old one
    // can be deleted because the text methods deselect it after use.
    if (font_ && font_made_face_ == font_face && font_made_size_ == font_size) return font_;
    if (font_) DeleteObject(font_);
    // Points at 96 pixels per inch, as a character height.
    const int pixels = -(font_size * 96 + 36) / 72;
    font_ = CreateFontA(font_size > 0 ? pixels : 12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET, 0,
                        0, 0, 0, font_face.c_str());
    font_made_face_ = font_face;
    font_made_size_ = font_size;
    return font_;
}

// Measures with the same font that text_out uses, so callers can align text by it. The length is
// in bytes, as the ANSI call expects for code page 932 text.
SIZE TCanvas::text_extent(const std::string& text) {
    HDC target = get_dc();
    HGDIOBJ old = SelectObject(target, canvas_font());
    SIZE size{0, 0};
    GetTextExtentPoint32A(target, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(target, old);
    return size;
}

void TCanvas::text_out(int px, int py, const std::string& text) {
    HDC target = get_dc();
    SetBkMode(target, TRANSPARENT);
    HGDIOBJ old = SelectObject(target, canvas_font());
    SetTextColor(target, font_color);
    TextOutA(target, px, py, text.c_str(), static_cast<int>(text.size()));
    SelectObject(target, old);
}

// Right and bottom are exclusive: a frame from 0,0 to 10,4 covers x 0 to 9 and y 0 to 3. The path
// runs up, right, down and back, each line starting where the last one stopped short, so pixels
// are not drawn twice, which the rubber-band mode depends on.
void TCanvas::frame(int left, int top, int right, int bottom, HPEN top_left, HPEN bottom_right) {
    HDC target = get_dc();
    const bool rubber = pen.mode == kRubberBandMode;
    if (rubber) SetROP2(target, R2_MERGEPENNOT);
    HGDIOBJ old = SelectObject(target, top_left);
    MoveToEx(target, left, bottom - 1, nullptr);
    LineTo(target, left, top);
    LineTo(target, right - 1, top);
    SelectObject(target, bottom_right);
    LineTo(target, right - 1, bottom - 1);
    LineTo(target, left, bottom - 1);
    SelectObject(target, old);
    if (rubber) SetROP2(target, R2_COPYPEN);
}

// Dark above and left with light below and right looks pressed in; raised_frame swaps the pens.
// Without an application object there are no pens and nothing is drawn.
void TCanvas::sunken_frame(int left, int top, int right, int bottom) {
    TApplication* app = toolkit_application();
    if (app) frame(left, top, right, bottom, app->dark_pen, app->light_pen);
}

void TCanvas::raised_frame(int left, int top, int right, int bottom) {
    TApplication* app = toolkit_application();
    if (app) frame(left, top, right, bottom, app->light_pen, app->dark_pen);
}

void TCanvas::blit_dib(const toolkit_dib* dib, int px, int py) {
    if (!dib) return;
    const BITMAPINFO info = dib->info();
    StretchDIBits(get_dc(), px, py, dib->width, dib->height, 0, 0, dib->width, dib->height, dib->bits.data(), &info,
                  DIB_RGB_COLORS, SRCCOPY);
}

// One character per pixel: "1" is black, "2" is white, and others leave the pixel alone, so "102"
// paints the first and third pixel.
void TCanvas::draw_pattern_row(int px, int py, const std::string& text) {
    HDC target = get_dc();
    for (size_t i = 0; i < text.size(); ++i) {
        const int at = px + static_cast<int>(i);
        if (text[i] == '1') SetPixel(target, at, py, 0x000000);
        else if (text[i] == '2') SetPixel(target, at, py, 0xFFFFFF);
    }
}

c_canvas::c_canvas(TCanvas* target) : canvas_(target) {
    // A context already held, as inside WM_PAINT or an outer guard, is used as it is, and the
    // destructor then leaves it alone.
    if (canvas_->dc) return;
    canvas_->dc = GetDC(canvas_->owner->handle());
    if (!canvas_->dc) return;
    SaveDC(canvas_->dc);
    select_toolkit_font(canvas_->dc);
    acquired_ = true;
}

c_canvas::~c_canvas() {
    if (!acquired_) return;
    // Restoring comes before releasing, so that fonts and pens selected during the scope are out
    // of the context.
    RestoreDC(canvas_->dc, -1);
    ReleaseDC(canvas_->owner->window, canvas_->dc);
    canvas_->dc = nullptr;
}

HDC canvas_dc(TCanvas* canvas) { return canvas ? canvas->get_dc() : nullptr; }

void select_toolkit_font(HDC dc) {
    if (toolkit_font()) SelectObject(dc, toolkit_font());
}
