/*
 * Carries out Direct2D calls with a QPainter on an off-screen image, then copies the finished
 * frame onto a window's widget. The factory makes a render target for a window, and the target
 * makes the brushes, layers and bitmaps that its drawing calls take back. Drawing has an effect
 * only between BeginDraw, which opens the painter on the buffer, and EndDraw, which closes it and
 * either presents the buffer or reports why it could not. Brushes and bitmaps are cast to the
 * classes defined here without a check, so objects of another implementation must not be passed
 * in.
 */
#include "platform/win32_d2d.h"

#include <algorithm>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <cstring>
#include <memory>

#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QWidget>

#include "platform/graphics_qt.h"
#include "platform/test_hooks.h"
#include "platform/win32_qt.h"
#include "platform/win32_window.h"

namespace {

constexpr HRESULT D2DERR_RECREATE_TARGET = static_cast<HRESULT>(0x8899000Cu);
constexpr HRESULT D2DERR_WRONG_STATE = static_cast<HRESULT>(0x88990001u);

// Shared by all targets. Only a frame that opened properly and was not nested counts it down, and
// such a frame is dropped without being presented.
int g_end_draw_failures = 0;

// Components are first brought into 0 to 1, so 1.5 counts as 1 and -0.2 as 0.
QColor qt_color(const D2D1_COLOR_F& c) {
    auto unit = [](float v) { return std::clamp(static_cast<double>(v), 0.0, 1.0); };
    return QColor::fromRgbF(unit(c.r), unit(c.g), unit(c.b), unit(c.a));
}

// Edges become a corner and a size: 10, 20, 50, 30 gives a 40 by 10 rectangle at (10, 20). Swapped
// edges give a negative size, which DrawRectangle normalizes.
QRectF qt_rect(const D2D1_RECT_F& r) { return QRectF(r.left, r.top, r.right - r.left, r.bottom - r.top); }

class solid_brush final : public ID2D1SolidColorBrush {
public:
    explicit solid_brush(const D2D1_COLOR_F& c) : color(c) {}
    void SetColor(const D2D1_COLOR_F& c) override { color = c; }
    D2D1_COLOR_F GetColor() override { return color; }

    D2D1_COLOR_F color;
};

// The brush must not be null; callers test that first. The colour is read at the moment of
// drawing, so SetColor affects later calls only.
QColor brush_color(ID2D1Brush* brush) { return qt_color(static_cast<solid_brush*>(brush)->color); }

// Pixels are kept as premultiplied ARGB32 (B, G, R, A in memory), which QPainter draws fastest;
// a bitmap made in R, G, B, A order swaps red and blue as its pixels are copied in.
class bitmap final : public ID2D1Bitmap {
public:
    bitmap(QImage i, bool rgba) : image(std::move(i)), rgba_order(rgba) {}

    D2D1_SIZE_F GetSize() override { return {float(image.width()), float(image.height())}; }
    D2D1_SIZE_U GetPixelSize() override { return {UINT32(image.width()), UINT32(image.height())}; }

    // Copies rows of 4-byte pixels into the area, or into the whole image when area is null. The
    // first byte of bits belongs to the area's top left pixel, not the image's: for an area 2, 1,
    // 5, 3 the rows 1 and 2 each take 3 pixels from byte 8 on, read from offsets 0 and pitch.
    HRESULT CopyFromMemory(const D2D1_RECT_U* area, const void* bits, UINT32 pitch) override {
        if (!bits) return E_INVALIDARG;
        const D2D1_RECT_U all{0, 0, UINT32(image.width()), UINT32(image.height())};
        const D2D1_RECT_U r = area ? *area : all;
        // Refusing reversed edges first keeps the unsigned subtraction below from wrapping; with
        // left at most right, checking right and bottom bounds the other two as well. An empty
        // area passes and copies nothing.
        if (r.left > r.right || r.top > r.bottom || r.right > all.right || r.bottom > all.bottom) return E_INVALIDARG;
        const size_t count = r.right - r.left;
        for (UINT32 y = r.top; y < r.bottom; ++y) {
            uint8_t* to = image.scanLine(int(y)) + size_t(r.left) * 4;
            const uint8_t* from = static_cast<const uint8_t*>(bits) + size_t(y - r.top) * pitch;
            if (rgba_order) {
                swap_red_blue(from, to, count);
            } else {
                std::memcpy(to, from, count * 4);
            }
        }
        return S_OK;
    }

    QImage image;  // premultiplied ARGB32

private:
    // Four pixels at a time (SSE2 is part of x86-64), the rest one by one.
    static void swap_red_blue(const uint8_t* from, uint8_t* to, size_t count) {
        size_t i = 0;
#ifdef __SSE2__
        const __m128i green_alpha = _mm_set1_epi32(int(0xFF00FF00u));
        const __m128i low = _mm_set1_epi32(0xFF);
        for (; i + 4 <= count; i += 4) {
            const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i * 4));
            // Read as a little-endian number, R, G, B, A bytes 10 20 30 40 (hex) are 0x40302010.
            // The mask keeps 0x40002000, the right shift brings down 0x30, the left shift lifts
            // 0x10, and 0x40102030 is stored as 30 20 10 40.
            const __m128i swapped =
                _mm_or_si128(_mm_and_si128(p, green_alpha),
                             _mm_or_si128(_mm_and_si128(_mm_srli_epi32(p, 16), low),
                                          _mm_slli_epi32(_mm_and_si128(p, low), 16)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i * 4), swapped);
        }
#endif
        // Goes on from where the block loop stopped (7 pixels leave 3), or does all of them
        // without SSE2.
        for (; i < count; ++i) {
            to[i * 4 + 0] = from[i * 4 + 2];
            to[i * 4 + 1] = from[i * 4 + 1];
            to[i * 4 + 2] = from[i * 4 + 0];
            to[i * 4 + 3] = from[i * 4 + 3];
        }
    }

    bool rgba_order;
};

// Holds nothing: PushLayer only checks that one was given, and the clip itself lives in the
// painter's saved state.
class layer final : public ID2D1Layer {};

// BeginDraw cannot return an error, so it leaves its failures in flags that EndDraw turns into a
// result and clears.
class hwnd_target final : public ID2D1HwndRenderTarget {
public:
    hwnd_target(HWND w, D2D1_SIZE_U size) : window(w), pixel_size(size) {}

    void BeginDraw() override {
        if (painter.isActive()) {
            nested = true;  // a frame that was never ended: this one fails
            return;
        }
        const QSize size(int(pixel_size.width), int(pixel_size.height));
        // The buffer is remade only when the size changed; otherwise a frame starts on the pixels
        // of the one before.
        if (buffer.size() != size) {
            buffer = QImage(size, QImage::Format_ARGB32_Premultiplied);
            // 3780 dots a metre times 0.0254 is about 96 dots an inch, the figure GetDpi reports.
            buffer.setDotsPerMeterX(kvplatform::graphics_dots_per_meter);
            buffer.setDotsPerMeterY(kvplatform::graphics_dots_per_meter);
            buffer.fill(Qt::transparent);
        }
        // A size with a zero side gives a null image, so such a frame fails here.
        if (buffer.isNull() || !painter.begin(&buffer)) {
            open_failed = true;
            return;
        }
        open_failed = false;
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
    }

    HRESULT EndDraw() override {
        // Must be read before the painter ends. Layers left open are popped first, so that each
        // save has its restore.
        const bool was_open = painter.isActive();
        while (layers > 0) PopLayer();
        if (was_open) painter.end();
        if (!was_open) {
            const bool failed_to_open = open_failed;
            open_failed = false;
            return failed_to_open ? D2DERR_RECREATE_TARGET : D2DERR_WRONG_STATE;
        }
        // One EndDraw closes both nested frames and presents neither.
        if (nested) {
            nested = false;
            return D2DERR_WRONG_STATE;
        }
        if (g_end_draw_failures > 0) {
            --g_end_draw_failures;
            return D2DERR_RECREATE_TARGET;
        }
        return present();
    }

    HRESULT CreateSolidColorBrush(const D2D1_COLOR_F& color, ID2D1SolidColorBrush** out) override {
        if (!out) return E_POINTER;
        *out = new solid_brush(color);
        return S_OK;
    }

    HRESULT CreateLayer(ID2D1Layer** out) override {
        if (!out) return E_POINTER;
        *out = new layer;
        return S_OK;
    }

    HRESULT CreateBitmap(D2D1_SIZE_U size, const void* bits, UINT32 pitch, const D2D1_BITMAP_PROPERTIES& properties,
                         ID2D1Bitmap** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (properties.pixelFormat.format != DXGI_FORMAT_R8G8B8A8_UNORM ||
            properties.pixelFormat.alphaMode != D2D1_ALPHA_MODE_PREMULTIPLIED)
            return E_INVALIDARG;
        if (size.width > 1u << 15 || size.height > 1u << 15) return E_INVALIDARG;
        QImage image(int(size.width), int(size.height), QImage::Format_ARGB32_Premultiplied);
        // A null image is expected when a side is zero; with both sides set it means the image
        // could not be made.
        if (image.isNull() && size.width && size.height) return E_INVALIDARG;
        // New image memory is uninitialised, and without bits nothing else would write it.
        image.fill(Qt::transparent);
        auto* result = new bitmap(image, true);
        if (bits) result->CopyFromMemory(nullptr, bits, pitch);
        *out = result;
        return S_OK;
    }

    HRESULT CreateBitmapFromWicBitmap(IWICBitmapSource* source, ID2D1Bitmap** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!source) return E_INVALIDARG;
        UINT w = 0, h = 0;
        HRESULT hr = source->GetSize(&w, &h);
        if (FAILED(hr)) return hr;
        QImage image(int(w), int(h), QImage::Format_ARGB32_Premultiplied);
        if (image.isNull()) return E_INVALIDARG;
        // The source writes straight into the image, using the image's own row length. The false
        // below means that later copies into this bitmap are not reordered either.
        hr = source->CopyPixels(UINT(image.bytesPerLine()), UINT(image.sizeInBytes()), image.bits());
        if (FAILED(hr)) return hr;
        *out = new bitmap(image, false);
        return S_OK;
    }

    void GetDpi(float* x, float* y) override {
        if (x) *x = 96;
        if (y) *y = 96;
    }
    D2D1_SIZE_U GetPixelSize() override { return pixel_size; }

    void FillRectangle(const D2D1_RECT_F& rect, ID2D1Brush* brush) override {
        if (!painter.isActive() || !brush) return;
        painter.fillRect(qt_rect(rect), brush_color(brush));
    }

    // The stroke with mitred corners is the band between the rectangle grown and shrunk by half
    // the width; filling it covers the corners whole, as a mitred join does.
    void DrawRectangle(const D2D1_RECT_F& rect, ID2D1Brush* brush, float width) override {
        // Written as a negation so that a NaN width is refused too.
        if (!painter.isActive() || !brush || !(width > 0)) return;
        const qreal half = width / 2.0;
        const QRectF r = qt_rect(rect).normalized();
        QPainterPath band;
        band.addRect(r.adjusted(-half, -half, half, half));
        // For a rectangle from (10, 10) to (50, 30) and width 4, the outer edge runs from (8, 8)
        // to (52, 32) and the inner from (12, 12) to (48, 28). Once the width reaches the shorter
        // side no inner rectangle is left, and the band is filled solid.
        const QRectF inner = r.adjusted(half, half, -half, -half);
        if (inner.width() > 0 && inner.height() > 0) band.addRect(inner);
        band.setFillRule(Qt::OddEvenFill);
        painter.fillPath(band, brush_color(brush));
    }

    void DrawLine(D2D1_POINT_2F a, D2D1_POINT_2F b, ID2D1Brush* brush, float width) override {
        if (!stroke(brush, width)) return;
        painter.drawLine(QPointF(a.x, a.y), QPointF(b.x, b.y));
    }

    void DrawEllipse(const D2D1_ELLIPSE& e, ID2D1Brush* brush, float width) override {
        if (!stroke(brush, width)) return;
        painter.drawEllipse(QPointF(e.point.x, e.point.y), qreal(e.radiusX), qreal(e.radiusY));
    }

    void DrawBitmap(ID2D1Bitmap* source_bitmap, const D2D1_RECT_F& destination, float opacity,
                    D2D1_BITMAP_INTERPOLATION_MODE mode, const D2D1_RECT_F* source) override {
        if (!painter.isActive() || !source_bitmap) return;
        const QImage& image = static_cast<bitmap*>(source_bitmap)->image;
        const QRectF from = source ? qt_rect(*source) : QRectF(image.rect());
        // Saved and restored so that the opacity and the smoothing do not carry over to later
        // calls.
        painter.save();
        painter.setOpacity(std::clamp(double(opacity), 0.0, 1.0));
        painter.setRenderHint(QPainter::SmoothPixmapTransform, mode == D2D1_BITMAP_INTERPOLATION_MODE_LINEAR);
        painter.drawImage(qt_rect(destination), image, from);
        painter.restore();
    }

    void DrawText(const WCHAR* text, UINT32 length, IDWriteTextFormat* format, const D2D1_RECT_F& layout,
                  ID2D1Brush* brush, D2D1_DRAW_TEXT_OPTIONS, DWRITE_MEASURING_MODE) override {
        if (!painter.isActive() || !brush || !format || (!text && length)) return;
        const kvplatform::text_style style = kvplatform::text_style_of(format);
        painter.setFont(style.font);
        painter.setPen(QPen(brush_color(brush)));
        painter.drawText(qt_rect(layout), style.flags, QString::fromWCharArray(text, int(length)));
    }

    void PushLayer(const D2D1_LAYER_PARAMETERS& parameters, ID2D1Layer* pushed) override {
        if (!painter.isActive() || !pushed) return;
        painter.save();
        // Intersecting means a nested layer can only narrow the clip of those around it. Of the
        // parameters, only the bounds are used.
        painter.setClipRect(qt_rect(parameters.contentBounds), Qt::IntersectClip);
        ++layers;
    }

    void PopLayer() override {
        if (!painter.isActive() || layers == 0) return;
        painter.restore();
        --layers;
    }

    HRESULT Resize(const D2D1_SIZE_U& size) override {
        // Takes effect at the next BeginDraw; a frame already open keeps its buffer.
        pixel_size = size;
        return S_OK;
    }
    HWND GetHwnd() override { return window; }

private:
    // Sets the painter up for an outline, with no fill and with line ends cut off at the end
    // points; false tells the caller to draw nothing.
    bool stroke(ID2D1Brush* brush, float width) {
        if (!painter.isActive() || !brush) return false;
        painter.setPen(QPen(QBrush(brush_color(brush)), qreal(width), Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        painter.setBrush(Qt::NoBrush);
        return true;
    }

    // The back buffer replaces the window's content; the window's widget is being painted.
    HRESULT present() {
        QWidget* widget = kvplatform::widget_for_window(window);
        // Qt lets a widget be painted only during its paint event, so the whole frame has to end
        // within one. A window that has lost its widget fails here too.
        if (!widget || !widget->testAttribute(Qt::WA_WState_InPaintEvent)) return D2DERR_RECREATE_TARGET;
        QPainter screen(widget);
        if (!screen.isActive()) return D2DERR_RECREATE_TARGET;
        // Copies the pixels with their alpha instead of blending them over what the widget shows.
        screen.setCompositionMode(QPainter::CompositionMode_Source);
        screen.drawImage(0, 0, buffer);
        return S_OK;
    }

    HWND window;
    D2D1_SIZE_U pixel_size;
    QImage buffer;
    // Declared after the buffer so that it is destroyed first: a painter must not outlive the
    // image it is open on.
    QPainter painter;
    // Above 0 only while the painter is active. EndDraw's loop relies on this, because PopLayer
    // does nothing on a closed painter and the loop would never finish.
    int layers = 0;
    bool open_failed = false;
    bool nested = false;
};

class factory final : public ID2D1Factory {
public:
    HRESULT CreateHwndRenderTarget(const D2D1_RENDER_TARGET_PROPERTIES&,
                                   const D2D1_HWND_RENDER_TARGET_PROPERTIES& window_properties,
                                   ID2D1HwndRenderTarget** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        // Checked only at creation; a window destroyed later shows up when a frame is presented.
        if (!IsWindow(window_properties.hwnd)) return E_INVALIDARG;
        *out = new hwnd_target(window_properties.hwnd, window_properties.pixelSize);
        return S_OK;
    }
};

}  // namespace

HRESULT D2D1CreateFactory(D2D1_FACTORY_TYPE type, ID2D1Factory** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    // Both types get the same kind of factory.
    if (type != D2D1_FACTORY_TYPE_SINGLE_THREADED && type != D2D1_FACTORY_TYPE_MULTI_THREADED) return E_INVALIDARG;
    *out = new factory;
    return S_OK;
}

namespace kvplatform {

// Replaces the count still pending instead of adding to it; 0 or less cancels it.
void fail_next_end_draws(int count) { g_end_draw_failures = std::max(count, 0); }

}  // namespace kvplatform
