#pragma once
// The drawing surface of a toolkit control over the device context of its window. Pen mode 6
// is the rubber-band mode (R2_MERGEPENNOT): drawing the same figure twice with the black pen
// restores the pixels. A context fetched on demand is released by the window procedure after
// the message; inside WM_PAINT the canvas holds the paint context; c_canvas holds one for a scope.
#include <string>

#include "platform/win32_gdi.h"

class TControl;
struct toolkit_dib;

class TPen {
public:
    void set_mode(int new_mode);
    int32_t color = 0;
    int32_t width = 1;
    int32_t mode = 0;
};

class TCanvas {
public:
    static constexpr int kRubberBandMode = 6;
    static constexpr int32_t kButtonFace = static_cast<int32_t>(0x8000000F);

    explicit TCanvas(TControl* owner_control);
    virtual ~TCanvas();
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    virtual void before_draw(int, int, int) {}
    virtual void after_draw() {}
    virtual void draw_state(const BYTE (&)[3]) {}

    // The held context, or the owner window's fetched on demand (kept until released).
    HDC get_dc();
    // Releases a context fetched on demand (the window procedure's step after a message).
    void release_fetched_dc();

    int fill_rect(const RECT& rect);
    int frame_rect(const RECT& rect);
    void rectangle(int left, int top, int right, int bottom);
    void ellipse(int left, int top, int right, int bottom);
    void ellipse_with_pen(int left, int top, int right, int bottom, HPEN pen);
    // The outline left-top, left-bottom, right-bottom, right-top and back, in the rubber-band
    // mode whatever the pen's mode (which is restored): drawn twice, the window is as it was.
    void xor_rectangle(const RECT& rect);
    void move_to(int px, int py);
    void line_to(int px, int py);
    SIZE text_extent(const std::string& text);
    void text_out(int px, int py, const std::string& text);
    void sunken_frame(int left, int top, int right, int bottom);
    void raised_frame(int left, int top, int right, int bottom);
    void blit_dib(const toolkit_dib* dib, int px, int py);
    void draw_pattern_row(int px, int py, const std::string& text);

    HBRUSH hollow_brush = nullptr;
    TControl* owner;
    HDC dc = nullptr;
    bool dc_fetched = false;  // dc came from GetDC on demand
    int32_t brush_color = kButtonFace;
    int32_t font_size = 0;  // 0: the toolkit font
    COLORREF font_color = 0;
    std::string font_face;
    TPen pen;

private:
    HBRUSH hollow();
    COLORREF resolved_brush_color() const;
    int brush_rect(const RECT& rect, bool frame);
    HFONT canvas_font();
    void frame(int left, int top, int right, int bottom, HPEN top_left, HPEN bottom_right);

    HFONT font_ = nullptr;
    std::string font_made_face_;
    int font_made_size_ = 0;
};

// A scoped device context for painting outside WM_PAINT: fetched, saved and given the toolkit
// font when the canvas holds none; restored and released at the end.
class c_canvas {
public:
    explicit c_canvas(TCanvas* target);
    ~c_canvas();
    c_canvas(const c_canvas&) = delete;
    c_canvas& operator=(const c_canvas&) = delete;

private:
    TCanvas* canvas_;
    bool acquired_ = false;
};

HDC canvas_dc(TCanvas* canvas);
void select_toolkit_font(HDC dc);
