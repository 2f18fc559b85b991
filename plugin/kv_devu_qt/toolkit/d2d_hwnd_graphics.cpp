/*
 * Draws a tree of controls into a window through Direct2D. draw_frame is the entry: it makes the
 * target when needed, brackets the painting with BeginDraw and EndDraw, and the controls call the
 * drawing methods in between. Most of those methods recolour the one shared brush, shift control
 * coordinates by the owner's origin and do nothing while target or brush is missing. hwnd_target
 * holds the reference and render_target is a plain alias of it, so the two are set and cleared
 * together. The brush comes from the target and is dropped with it, while text formats come from
 * DirectWrite and can be used without a target.
 */
#include "kv_devu_qt/toolkit/d2d_hwnd_graphics.h"

#include <cfloat>
#include <cmath>
#include <stdexcept>

#include "kv_devu_qt/toolkit/lcontrol.h"
#include "kv_devu_qt/toolkit/lgraphics.h"
#include "platform/win32_window.h"

namespace kvdevu {

namespace {

D2D1_COLOR_F d2d_color(const LColor& c) { return {c.r, c.g, c.b, c.a}; }

// The step name ends up in the exception text, for example "image: frame failed", so a caller can
// tell which stage of loading gave up.
void throw_if_failed(HRESULT hr, const char* step) {
    if (FAILED(hr)) throw std::runtime_error(std::string("image: ") + step + " failed");
}

}  // namespace

D2dBitmap::~D2dBitmap() { kv_release(bitmap); }

// Without an area the whole bitmap is overwritten. stride is the byte distance between source
// rows, and bits points at the first pixel of the area, not of the bitmap.
void D2dBitmap::copy_from_memory(const D2dRectU* area, const void* bits, uint32_t stride) {
    if (!bitmap) return;
    if (!area) {
        bitmap->CopyFromMemory(nullptr, bits, stride);
        return;
    }
    // The edges become unsigned below, where a negative one would turn into a huge coordinate, so
    // negative and inverted areas are dropped here. An area of zero width or height passes.
    if (area->left < 0 || area->top < 0 || area->right < area->left || area->bottom < area->top) return;
    const D2D1_RECT_U r{UINT32(area->left), UINT32(area->top), UINT32(area->right), UINT32(area->bottom)};
    bitmap->CopyFromMemory(&r, bits, stride);
}

// GetSize answers in device-independent units, which equal pixels only for a bitmap at 96 DPI.
// Without a bitmap the size is empty.
LSize D2dBitmap::size() const {
    if (!bitmap) return {};
    const D2D1_SIZE_F s = bitmap->GetSize();
    return {s.width, s.height};
}

D2dHwndGraphics::~D2dHwndGraphics() {
    // The vector holds raw pointers, so layers still on the stack have to be released by hand.
    for (ID2D1Layer* layer : layers) layer->Release();
    layers.clear();
    default_format.reset();
    brush.reset();
    text_formats.clear();
    kv_release(hwnd_target);
    render_target = nullptr;
}

LPoint D2dHwndGraphics::origin() const { return owner ? owner->origin : LPoint{}; }

// Turns position and extent into the edges Direct2D wants, moved by the origin: {5, 5, 20, 10} at
// origin {100, 50} becomes left 105, top 55, right 125, bottom 65.
D2D1_RECT_F D2dHwndGraphics::target_rect(const LRect& r) const {
    const LPoint o = origin();
    return {r.x + o.x, r.y + o.y, r.x + r.width + o.x, r.y + r.height + o.y};
}

// Fetches the shared factories on first use, so text can be measured before a target exists.
IDWriteFactory* D2dHwndGraphics::dwrite() {
    if (!d2d) d2d = get_shared_d2d();
    return d2d->dwrite_factory();
}

void D2dHwndGraphics::resize(LSize size) {
    if (!hwnd_target) return;
    // The fraction is cut and negative sizes become 0 before the unsigned conversion: 640.9 gives
    // 640 and -5 gives 0.
    hwnd_target->Resize({UINT32(std::max(0, int(size.width))), UINT32(std::max(0, int(size.height)))});
}

HRESULT D2dHwndGraphics::ensure_target() {
    if (hwnd_target) return S_OK;
    if (!d2d) d2d = get_shared_d2d();
    ID2D1Factory* factory = d2d->d2d_factory();
    if (!factory) return E_FAIL;
    // Zeroed first, so a failed GetClientRect asks for an empty target and not for one of random
    // size.
    RECT client{};
    GetClientRect(window, &client);
    // The two zeros are the DPI values and select the system default; the unknown pixel format and
    // alpha mode leave that choice to Direct2D.
    const D2D1_RENDER_TARGET_PROPERTIES properties{D2D1_RENDER_TARGET_TYPE_SOFTWARE,
                                                   {DXGI_FORMAT_UNKNOWN, D2D1_ALPHA_MODE_UNKNOWN}, 0, 0};
    const D2D1_HWND_RENDER_TARGET_PROPERTIES window_properties{
        window, {UINT32(client.right - client.left), UINT32(client.bottom - client.top)}, D2D1_PRESENT_OPTIONS_NONE};
    const HRESULT hr = factory->CreateHwndRenderTarget(properties, window_properties, &hwnd_target);
    render_target = hwnd_target;
    return hr;
}

// Everything made from the target or rebuilt on demand goes here; the next ensure_target and
// set_brush_color calls make the target and brush again.
void D2dHwndGraphics::discard_target() {
    brush.reset();
    default_format.reset();
    kv_release(hwnd_target);
    render_target = nullptr;
}

// An existing brush is changed in place, so the colour holds only until the next drawing call.
// Each method therefore sets its colour right before it draws.
void D2dHwndGraphics::set_brush_color(const LColor& c) {
    if (brush) {
        brush->color = c;
        if (brush->brush) brush->brush->SetColor(d2d_color(c));
        return;
    }
    if (!render_target) return;
    auto made = std::make_shared<D2dSolidColorBrush>();
    made->color = c;
    // On failure the member stays empty, so callers test brush before use and the next call tries
    // again.
    if (FAILED(render_target->CreateSolidColorBrush(d2d_color(c), &made->brush))) return;
    brush = made;
}

void D2dHwndGraphics::fill_rect(const LRect& r, const LColor& c) {
    set_brush_color(c);
    if (!render_target || !brush) return;
    render_target->FillRectangle(target_rect(r), brush->brush);
}

void D2dHwndGraphics::draw_rect(const LRect& r, const LColor& c) {
    set_brush_color(c);
    if (!render_target || !brush) return;
    // A stroke is centred on its path, so the path is moved in by half the 1-unit width to keep
    // the frame inside r. For {10, 20, 100, 50} the path runs from x 10.5 to 109.5 and the stroke
    // covers exactly 10 to 110.
    const LRect inset{r.x + 0.5f, r.y + 0.5f, r.width - 1, r.height - 1};
    render_target->DrawRectangle(target_rect(inset), brush->brush, 1.0f);
}

void D2dHwndGraphics::draw_line(LPoint a, LPoint b, float width, const LColor& c) {
    set_brush_color(c);
    if (!render_target || !brush) return;
    const LPoint o = origin();
    render_target->DrawLine({a.x + o.x, a.y + o.y}, {b.x + o.x, b.y + o.y}, brush->brush, width);
}

void D2dHwndGraphics::draw_ellipse(LPoint centre, float radius_x, float radius_y, const LColor& c, float width) {
    set_brush_color(c);
    if (!render_target || !brush) return;
    const LPoint o = origin();
    render_target->DrawEllipse({{centre.x + o.x, centre.y + o.y}, radius_x, radius_y}, brush->brush, width);
}

std::shared_ptr<D2dTextFormat> D2dHwndGraphics::make_default_format() {
    if (default_format) return default_format;
    IDWriteFactory* factory = dwrite();
    if (!factory) return nullptr;
    auto made = std::make_shared<D2dTextFormat>();
    made->family = L"Verdana";
    made->size = 12;
    const HRESULT hr = factory->CreateTextFormat(L"Verdana", nullptr, DWRITE_FONT_WEIGHT_NORMAL,
                                                 DWRITE_FONT_STYLE_NORMAL, DWRITE_FONT_STRETCH_NORMAL, 12, L"",
                                                 &made->format);
    if (made->format) made->format->SetWordWrapping(DWRITE_WORD_WRAPPING_NO_WRAP);
    if (SUCCEEDED(hr)) {
        made->format->SetTextAlignment(DWRITE_TEXT_ALIGNMENT_CENTER);
        made->format->SetParagraphAlignment(DWRITE_PARAGRAPH_ALIGNMENT_CENTER);
    }
    // Stored even when creation failed, so the failure is not retried until discard_target clears
    // the member.
    default_format = made;
    return default_format;
}

std::shared_ptr<D2dTextFormat> D2dHwndGraphics::get_text_format(const LTextFormat* tf) {
    if (!tf) return make_default_format();
    IDWriteFactory* factory = dwrite();
    if (!factory) return nullptr;
    std::shared_ptr<D2dTextFormat> entry;
    // The key alone finds the entry; family and size are compared afterwards. Two formats sharing
    // a key but differing in size, say 12 and 14, would rebuild the entry each time they
    // alternate.
    for (const auto& cached : text_formats) {
        if (cached->key == tf->key) {
            entry = cached;
            break;
        }
    }
    if (!entry) {
        entry = std::make_shared<D2dTextFormat>();
        entry->key = tf->key;
        text_formats.push_back(entry);
    }
    // The entry is rebuilt in place, so the list keeps one entry for each key. An entry left
    // without a format by an earlier failure is tried again here.
    if (!entry->format || std::fabs(entry->size - tf->size) > FLT_EPSILON || entry->family != tf->family) {
        kv_release(entry->format);
        const HRESULT hr =
            factory->CreateTextFormat(tf->family.c_str(), nullptr, DWRITE_FONT_WEIGHT_NORMAL, DWRITE_FONT_STYLE_NORMAL,
                                      DWRITE_FONT_STRETCH_NORMAL, tf->size, L"", &entry->format);
        if (entry->format) entry->format->SetWordWrapping(DWRITE_WORD_WRAPPING_NO_WRAP);
        if (SUCCEEDED(hr)) entry->format->SetParagraphAlignment(DWRITE_PARAGRAPH_ALIGNMENT_CENTER);
        entry->family = tf->family;
        entry->size = tf->size;
    }
    // A family or size that no format can be made of draws in the default format.
    return entry->format ? entry : make_default_format();
}

// The pointer is borrowed: text_formats or default_format keeps the reference after the local one
// goes. It must not be released by the caller, nor kept past a rebuild or discard.
IDWriteTextFormat* D2dHwndGraphics::format_for(const LTextFormat* tf) {
    make_default_format();
    const std::shared_ptr<D2dTextFormat> format = get_text_format(tf);
    return format ? format->format : nullptr;
}

void D2dHwndGraphics::draw_text(const std::string& text, const LRect& r, const LColor& c, int align,
                                const LTextFormat* tf) {
    set_brush_color(c);
    make_default_format();
    if (!render_target || !brush) return;
    IDWriteTextFormat* format = format_for(tf);
    if (!format) return;
    // Formats are shared between callers, so the alignment left by the previous text has to be
    // overwritten on each call. 0 is left, 2 is right and every other value is centred.
    format->SetTextAlignment(align == 0   ? DWRITE_TEXT_ALIGNMENT_LEADING
                             : align == 2 ? DWRITE_TEXT_ALIGNMENT_TRAILING
                                          : DWRITE_TEXT_ALIGNMENT_CENTER);
    const std::wstring wide = to_utf16(text);
    render_target->DrawText(wide.c_str(), UINT32(wide.size()), format, target_rect(r), brush->brush,
                            D2D1_DRAW_TEXT_OPTIONS_NONE, DWRITE_MEASURING_MODE_NATURAL);
}

// Needs DirectWrite but no render target. Wrapping is off in the formats used here, so the width
// can exceed max.width. Failure gives an empty result, which callers can tell from a size of zero.
std::optional<LSize> D2dHwndGraphics::measure_text(const std::string& text, LSize max, const LTextFormat* tf) {
    IDWriteTextFormat* format = format_for(tf);
    IDWriteFactory* factory = dwrite();
    if (!format || !factory) return std::nullopt;
    const std::wstring wide = to_utf16(text);
    ComHolder<IDWriteTextLayout> layout;
    if (FAILED(factory->CreateTextLayout(wide.c_str(), UINT32(wide.size()), format, max.width, max.height,
                                         &layout.ptr)))
        return std::nullopt;
    DWRITE_TEXT_METRICS metrics{};
    if (FAILED(layout.ptr->GetMetrics(&metrics))) return std::nullopt;
    // Trailing blanks count towards the width, so "ab " measures wider than "ab".
    return LSize{metrics.widthIncludingTrailingWhitespace, metrics.height};
}

// The whole bitmap is stretched to fill r, whatever its own size is.
void D2dHwndGraphics::draw_bitmap(const LBitmap& bitmap, const LRect& r, float opacity) {
    D2dBitmap* device = bitmap.device();
    if (!render_target || !device || !device->bitmap) return;
    render_target->DrawBitmap(device->bitmap, target_rect(r), opacity, D2D1_BITMAP_INTERPOLATION_MODE_LINEAR,
                              nullptr);
}

std::shared_ptr<LBitmap> D2dHwndGraphics::create_bitmap(unsigned width, unsigned height) {
    if (!render_target) return nullptr;
    float dpi_x = 96, dpi_y = 96;
    render_target->GetDpi(&dpi_x, &dpi_y);
    // The target's DPI is used so that a bitmap pixel matches a target pixel. Colours must be
    // written already multiplied by their alpha, in R, G, B, A byte order.
    const D2D1_BITMAP_PROPERTIES properties{{DXGI_FORMAT_R8G8B8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED}, dpi_x, dpi_y};
    ID2D1Bitmap* made = nullptr;
    // No source data is passed, so the contents are undefined until copy_from_memory fills them.
    if (FAILED(render_target->CreateBitmap({width, height}, nullptr, 0, properties, &made))) return nullptr;
    return std::make_shared<LBitmap>(std::make_shared<D2dBitmap>(made));
}

// Runs the file through a chain of stream, decoder, first frame and format converter, then copies
// the result into a device bitmap. Each stage reads from the one before it, so the order is fixed.
std::shared_ptr<LBitmap> D2dHwndGraphics::load_bitmap(const std::string& file) {
    if (!d2d) d2d = get_shared_d2d();
    IWICImagingFactory* wic = d2d->wic_factory();
    if (!wic || !render_target) return nullptr;
    WICStream stream;
    throw_if_failed(wic->CreateStream(&stream.ptr), "stream");
    throw_if_failed(stream.ptr->InitializeFromFilename(to_utf16(file).c_str(), GENERIC_READ_ACCESS), "open");
    WICBitmapDecoder decoder;
    throw_if_failed(wic->CreateDecoderFromStream(stream.ptr, nullptr, WICDecodeMetadataCacheOnLoad, &decoder.ptr),
                    "decoder");
    WICBitmapFrameDecode frame;
    throw_if_failed(decoder.ptr->GetFrame(0, &frame.ptr), "frame");
    WICFormatConverter converter;
    throw_if_failed(wic->CreateFormatConverter(&converter.ptr), "converter");
    // Direct2D does not take every format a decoder may deliver, so each image is converted to
    // 32-bit premultiplied BGRA.
    throw_if_failed(converter.ptr->Initialize(frame.ptr, GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone,
                                              nullptr, 0.0, WICBitmapPaletteTypeMedianCut),
                    "conversion");
    auto device = std::make_shared<D2dBitmap>();
    throw_if_failed(render_target->CreateBitmapFromWicBitmap(converter.ptr, &device->bitmap), "device bitmap");
    return std::make_shared<LBitmap>(device);
}

// Unlike the drawing methods this adds no origin: position is in target coordinates. The layer is
// recorded only once pushed, so the list matches the target's own stack.
void D2dHwndGraphics::push_clip_layer(LPoint position, LSize size) {
    if (!render_target) return;
    ID2D1Layer* layer = nullptr;
    if (FAILED(render_target->CreateLayer(&layer))) return;
    render_target->PushLayer({{position.x, position.y, position.x + size.width, position.y + size.height}, 1.0f},
                             layer);
    layers.push_back(layer);
}

void D2dHwndGraphics::pop_clip_layer() {
    if (layers.empty()) return;
    ID2D1Layer* layer = layers.back();
    layers.pop_back();
    // The target must stop using the layer before its reference is dropped.
    if (render_target) render_target->PopLayer();
    layer->Release();
}

void D2dHwndGraphics::draw_frame(LControl& root) {
    if (FAILED(ensure_target()) || !hwnd_target) return;
    LGraphics* g = owner;
    hwnd_target->BeginDraw();
    if (g) {
        // target_rect and the other helpers add this origin to every coordinate, so a value left
        // over from an earlier paint would shift the whole frame.
        g->origin = {0, 0};
        g->clip = {0, 0, root.width, root.height};
    }
    const LRect clip = g ? g->clip : LRect{};
    // finish pops back to this depth instead of popping once, which covers both a push that failed
    // and layers that controls left open when painting threw.
    const size_t depth = layers.size();
    push_clip_layer({clip.x, clip.y}, {clip.width, clip.height});
    // Pops what this frame pushed and ends the drawing, also when painting failed.
    auto finish = [&] {
        while (layers.size() > depth) pop_clip_layer();
        // EndDraw needs pushes and pops to balance, so it comes after the loop. It is also where
        // errors of the earlier drawing calls surface, such as a lost device.
        if (hwnd_target && FAILED(hwnd_target->EndDraw())) discard_target();
    };
    try {
        if (g) root.paint(g);
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

}  // namespace kvdevu
