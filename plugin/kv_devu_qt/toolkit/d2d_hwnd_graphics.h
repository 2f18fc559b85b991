#pragma once
// The back end that draws a window of the program: a Direct2D window render target on the
// window's handle, one solid brush recoloured for every operation, DirectWrite text formats
// cached by key, clip layers, and images decoded through WIC. Bitmaps do not belong to a render
// target here, so those made before a discarded target stay valid.
//
// A plug-in window draws. The bridge's paint callback (run in the program's paint event of the
// window's widget) calls D2dHwndGraphics::draw_frame of the root's back end: the window render
// target is made on first use from the factories in the program's record (the first library to draw
// creates them and owns them) with the window's client size, BeginDraw opens a painter on its
// premultiplied back buffer, the root is painted inside a clip layer over its area, and EndDraw
// ends the painter and draws the buffer onto the widget. A failed end discards the target (the next
// frame makes a new one); an exception from painting leaves the frame only after its clip layer was
// popped and the drawing ended, so the next frame draws. Text is converted from code page 932 for
// every call; text formats are cached by key; icons decode through WIC (Qt's image readers), and
// the HSV picker copies its CPU surface into a bitmap on every paint.
#include <memory>
#include <string>
#include <vector>

#include "kv_devu_qt/toolkit/d2d.h"
#include "kv_devu_qt/toolkit/d2d_graphics.h"

namespace kvdevu {

class LControl;

class D2dHwndGraphics : public D2dGraphics {
public:
    explicit D2dHwndGraphics(HWND window_handle) : window(window_handle) {}
    ~D2dHwndGraphics() override;
    D2dHwndGraphics(const D2dHwndGraphics&) = delete;
    D2dHwndGraphics& operator=(const D2dHwndGraphics&) = delete;

    // Resizes an existing target (sizes truncated); without one the next target takes the
    // window's client size then.
    void resize(LSize size) override;
    // A target of the window's client size when there is none.
    HRESULT ensure_target() override;
    // Drops the target, the brush and the default format; the text formats stay.
    void discard_target() override;
    bool has_target() const override { return render_target != nullptr; }

    void fill_rect(const LRect& r, const LColor& c) override;
    void draw_rect(const LRect& r, const LColor& c) override;
    void draw_line(LPoint a, LPoint b, float width, const LColor& c) override;
    void draw_ellipse(LPoint centre, float radius_x, float radius_y, const LColor& c, float width) override;
    void draw_text(const std::string& text, const LRect& r, const LColor& c, int align,
                   const LTextFormat* format) override;
    std::optional<LSize> measure_text(const std::string& text, LSize max, const LTextFormat* format) override;
    void draw_bitmap(const LBitmap& bitmap, const LRect& r, float opacity) override;
    std::shared_ptr<LBitmap> create_bitmap(unsigned width, unsigned height) override;
    // Empty without a WIC factory or a render target; throws std::exception when the file cannot
    // be decoded.
    std::shared_ptr<LBitmap> load_bitmap(const std::string& file) override;
    void push_clip_layer(LPoint position, LSize size) override;
    void pop_clip_layer() override;

    // Recolours the brush, made when missing (only with a target).
    void set_brush_color(const LColor& c);
    // The cached format for tf's key, rebuilt when its family or size changed; the default
    // (Verdana 12) for null and for a format that cannot be made. Empty without DirectWrite.
    std::shared_ptr<D2dTextFormat> get_text_format(const LTextFormat* tf);

    // One frame of a window: the target ensured, the origin reset, a clip layer over the root,
    // the root painted, the layer popped, the drawing ended; the target discarded when the end
    // fails. An exception from painting leaves only after the layer was popped and the drawing
    // ended, so that the next frame draws again.
    void draw_frame(LControl& root);

    ID2D1RenderTarget* render_target = nullptr;
    std::vector<std::shared_ptr<D2dTextFormat>> text_formats;
    std::shared_ptr<D2dSolidColorBrush> brush;
    std::shared_ptr<D2dTextFormat> default_format;
    std::vector<ID2D1Layer*> layers;
    ID2D1HwndRenderTarget* hwnd_target = nullptr;
    HWND window;

private:
    IDWriteFactory* dwrite();
    std::shared_ptr<D2dTextFormat> make_default_format();
    // The format text is drawn or measured with; null without DirectWrite.
    IDWriteTextFormat* format_for(const LTextFormat* tf);
    D2D1_RECT_F target_rect(const LRect& r) const;
    LPoint origin() const;

    std::shared_ptr<D2d> d2d;
};

}  // namespace kvdevu
