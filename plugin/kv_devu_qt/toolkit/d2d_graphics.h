#pragma once
// The drawing back end behind LGraphics: the operations the front end forwards, each in the
// current control's space (the back end adds its owner's origin), and the render target's life.
// Drawing operations are called only while a render target exists.
#include <memory>
#include <optional>
#include <string>

#include "kv_devu_qt/toolkit/ltypes.h"
#include "platform/win32_d2d.h"

namespace kvdevu {

class LBitmap;
class LGraphics;
struct LTextFormat;

// An integer pixel rectangle of a device image: right and bottom excluded.
struct D2dRectU {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// A device image of the back end: holds one Direct2D bitmap (null when empty) and releases it.
// Test back ends derive their own images from it.
class D2dBitmap {
public:
    D2dBitmap() = default;
    explicit D2dBitmap(ID2D1Bitmap* held) : bitmap(held) {}
    virtual ~D2dBitmap();
    D2dBitmap(const D2dBitmap&) = delete;
    D2dBitmap& operator=(const D2dBitmap&) = delete;

    // Copies 32-bit pixels in the image's format, rows stride bytes apart, into the area (the
    // whole image when null).
    virtual void copy_from_memory(const D2dRectU* area, const void* bits, uint32_t stride);
    // The size in pixels; (0, 0) when empty.
    virtual LSize size() const;

    ID2D1Bitmap* bitmap = nullptr;
};

class D2dGraphics {
public:
    virtual ~D2dGraphics() = default;

    virtual void resize(LSize size) = 0;
    virtual HRESULT ensure_target() = 0;
    virtual void discard_target() = 0;
    virtual bool has_target() const = 0;

    virtual void fill_rect(const LRect& r, const LColor& c) = 0;
    // Outlines the ring of r's outermost pixels: a 1-wide stroke on r inset by half a unit.
    virtual void draw_rect(const LRect& r, const LColor& c) = 0;
    virtual void draw_line(LPoint a, LPoint b, float width, const LColor& c) = 0;
    virtual void draw_ellipse(LPoint centre, float radius_x, float radius_y, const LColor& c, float width) = 0;
    // align: 0 left, 2 right, anything else centred; vertically centred, one line.
    virtual void draw_text(const std::string& text, const LRect& r, const LColor& c, int align,
                           const LTextFormat* format) = 0;
    // Empty when no text layout can be made.
    virtual std::optional<LSize> measure_text(const std::string& text, LSize max, const LTextFormat* format) = 0;
    virtual void draw_bitmap(const LBitmap& bitmap, const LRect& r, float opacity) = 0;
    virtual std::shared_ptr<LBitmap> create_bitmap(unsigned width, unsigned height) = 0;
    // Decodes an image file that exists (the front end tests that first).
    virtual std::shared_ptr<LBitmap> load_bitmap(const std::string& file) = 0;
    // A clip layer in target coordinates, and its end.
    virtual void push_clip_layer(LPoint position, LSize size) = 0;
    virtual void pop_clip_layer() = 0;

    LGraphics* owner = nullptr;  // the front end whose origin every operation adds
};

}  // namespace kvdevu
