#pragma once
// The drawing front end that a window's root control owns: the paint traversal's translation
// and clip rectangle, a weak cache of images loaded from files, and the back end that draws.
// Every operation fails with the text "no_impl" when there is no back end, and draws nothing
// while the back end has no render target. The clip rectangle only selects what is painted;
// pixels are masked only by clip layers.
#include <memory>
#include <string>
#include <unordered_map>
#include <variant>

#include "kv_devu_qt/toolkit/d2d_graphics.h"
#include "kv_devu_qt/toolkit/ltypes.h"
#include "plugin_api/kv_devu_api.h"

namespace kvdevu {

struct LTextFormat {
    std::string key;     // the name under which the back end caches its format
    std::wstring family;
    float size = 12;     // device-independent pixels
};

// Verdana 12 with an empty key.
std::shared_ptr<LTextFormat> make_default_text_format();

// A device image. One without a device image draws nothing and ignores pixel copies.
class LBitmap {
public:
    LBitmap() = default;
    explicit LBitmap(std::shared_ptr<D2dBitmap> bitmap) : image(std::move(bitmap)) {}

    // 32-bit pixels in the image's format into the whole image, or into the area's integer
    // rectangle (each edge truncated); nothing without pixels.
    void copy_pixels(const KvPixelDesc& src);
    void copy_pixels(const KvPixelDesc& src, LRect area);

    D2dBitmap* device() const;
    // The device image's size in pixels; (0, 0) without one.
    LSize size() const;

    std::variant<std::monostate, std::shared_ptr<D2dBitmap>> image;
};

class LGraphics {
public:
    explicit LGraphics(std::shared_ptr<D2dGraphics> back_end);
    virtual ~LGraphics();
    LGraphics(const LGraphics&) = delete;
    LGraphics& operator=(const LGraphics&) = delete;

    void fill_rect(LRect r, LColor c);
    void draw_rect(LRect r, LColor c);
    void draw_line(LPoint a, LPoint b, float width, LColor c);
    void draw_ellipse(LPoint centre, float radius_x, float radius_y, LColor c, float width);
    // align 0 left, 2 right, others centred; the back end's Verdana 12 when format is null.
    void draw_text(std::string text, LRect r, LColor c, int align, const LTextFormat* format);
    // (width including trailing white space, height); (0, 0) when no layout can be made.
    LSize measure_text(std::string text, LSize max, const LTextFormat* format);
    void draw_bitmap(std::shared_ptr<LBitmap> bitmap, LRect r, float opacity);
    // The cached image while some holder keeps it, else loaded anew; empty (with a debug line)
    // when the file does not exist.
    std::shared_ptr<LBitmap> get_bitmap(std::string file);
    // A new empty device image; empty without a render target.
    std::shared_ptr<LBitmap> create_bitmap(unsigned width, unsigned height);

    LPoint origin;
    LRect clip;
    std::unordered_map<std::string, std::weak_ptr<LBitmap>> bitmap_cache;
    int id = 0;
    std::shared_ptr<D2dGraphics> back_end;

private:
    D2dGraphics& require_back_end() const;
    // The back end when it can draw now, else null; throws without one.
    D2dGraphics* drawing_back_end() const;
};

}  // namespace kvdevu
