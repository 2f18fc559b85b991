/*
 * Stands in for the drawing back end and turns each drawing call into an entry in `calls`, which a
 * test reads after painting. Shapes and text pass through `record`, which adds the owner's origin
 * so that entries from nested controls share one coordinate system; clip layers are stored as they
 * were passed. Images made here are backed by memory, so a test can also look at the pixels that
 * were copied in. The list grows until the caller clears it, usually once a frame.
 */
#pragma once
// A drawing back end that records every call instead of drawing, for the toolkit's tests and
// benchmarks, and a device image that keeps the pixels copied into it.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "kv_devu_qt/toolkit/d2d_graphics.h"
#include "kv_devu_qt/toolkit/lgraphics.h"

namespace kvdevu_test {

using namespace kvdevu;

// Every drawing call with its geometry in target coordinates (the owner's origin added).
class RecordingGraphics : public D2dGraphics {
public:
    enum class Op { fill_rect, draw_rect, line, ellipse, text, bitmap, push_layer, pop_layer };
    struct Call {
        Op op;
        LRect rect;
        LColor color;
        std::string text;
        int align = 0;        // text
        float opacity = 1;    // bitmaps
    };

    void resize(LSize size) override { resized = size; }
    // Creating the target cannot fail here; a test can drop it with `discard_target` to see it
    // made anew.
    HRESULT ensure_target() override {
        target = true;
        return S_OK;
    }
    void discard_target() override { target = false; }
    bool has_target() const override { return target; }

    void fill_rect(const LRect& r, const LColor& c) override { record(Op::fill_rect, r, c); }
    void draw_rect(const LRect& r, const LColor& c) override { record(Op::draw_rect, r, c); }
    void draw_line(LPoint a, LPoint b, float, const LColor& c) override {
        // The rectangle holds the start point and the signed way to the end: a line from (10, 5)
        // to (4, 5) has the width -6. The line's thickness is not kept.
        record(Op::line, {a.x, a.y, b.x - a.x, b.y - a.y}, c);
    }
    void draw_ellipse(LPoint centre, float rx, float ry, const LColor& c, float) override {
        // Stored as the bounding box: centre (10, 10) with radii 4 and 3 gives {6, 7, 8, 6}.
        record(Op::ellipse, {centre.x - rx, centre.y - ry, 2 * rx, 2 * ry}, c);
    }
    void draw_text(const std::string& text, const LRect& r, const LColor& c, int align, const LTextFormat*) override {
        record(Op::text, r, c);
        // `record` has just appended the entry, so the last one is this call.
        calls.back().text = text;
        calls.back().align = align;
    }
    std::optional<LSize> measure_text(const std::string& text, LSize, const LTextFormat*) override {
        if (text.empty()) return std::nullopt;
        // A fixed measure keeps layouts independent of installed fonts: 7 for each byte and 14
        // high, so "abc" is 21 by 14. Letters of several bytes count once for each byte. Empty
        // text has no measure, which callers must handle.
        return LSize{7.0f * text.size(), 14};
    }
    void draw_bitmap(const LBitmap&, const LRect& r, float opacity) override {
        record(Op::bitmap, r, {});
        calls.back().opacity = opacity;
    }
    // Defined after `MemoryBitmap`, whose full type it needs.
    std::shared_ptr<LBitmap> create_bitmap(unsigned, unsigned) override;
    std::shared_ptr<LBitmap> load_bitmap(const std::string& file) override {
        // The file is not opened; the name is noted and a bitmap without a device image is
        // returned.
        loaded.push_back(file);
        return std::make_shared<LBitmap>();
    }
    void push_clip_layer(LPoint position, LSize size) override {
        // Goes round `record`, so the owner's origin is not added to this position.
        calls.push_back({Op::push_layer, {position.x, position.y, size.width, size.height}, {}, {}, 0, 1});
    }
    void pop_clip_layer() override { calls.push_back({Op::pop_layer, {}, {}, {}, 0, 1}); }

    int count(Op op) const {
        int n = 0;
        for (const Call& c : calls) n += c.op == op;
        return n;
    }

    // True from the start, so a test can paint without asking for a target first.
    bool target = true;
    std::vector<Call> calls;
    std::vector<std::string> loaded;
    LSize resized;

private:
    void record(Op op, const LRect& r, const LColor& c) {
        // Without an owner the coordinates are kept as given.
        const LPoint o = owner ? owner->origin : LPoint{};
        calls.push_back({op, {r.x + o.x, r.y + o.y, r.width, r.height}, c, {}, 0, 1});
    }
};

// A device image that keeps the pixels copied into it (4 bytes a pixel).
class MemoryBitmap : public D2dBitmap {
public:
    // The first factor is widened to `size_t` so that the product is not computed in 32 bits.
    MemoryBitmap(unsigned w, unsigned h) : width(w), height(h), pixels(size_t{w} * h * 4) {}
    // A null area means the whole image. Right and bottom are exclusive, and `bits` starts at the
    // area's first pixel, not at the image's. With a width of 4 and an area starting at left 2,
    // top 1, the first byte written is (1 * 4 + 2) * 4 = 24. The area must lie inside the image,
    // as nothing here clips it.
    void copy_from_memory(const D2dRectU* area, const void* bits, uint32_t stride) override {
        const D2dRectU all{0, 0, static_cast<int>(width), static_cast<int>(height)};
        const D2dRectU r = area ? *area : all;
        last_area = r;
        for (int y = r.top; y < r.bottom; ++y)
            std::memcpy(&pixels[(size_t(y) * width + r.left) * 4],
                        static_cast<const uint8_t*>(bits) + size_t(y - r.top) * stride, size_t(r.right - r.left) * 4);
    }
    LSize size() const override { return {float(width), float(height)}; }
    unsigned width, height;
    std::vector<uint8_t> pixels;
    D2dRectU last_area;
};

// `inline` because the header may be included by several sources of one program.
inline std::shared_ptr<LBitmap> RecordingGraphics::create_bitmap(unsigned w, unsigned h) {
    return std::make_shared<LBitmap>(std::make_shared<MemoryBitmap>(w, h));
}

}  // namespace kvdevu_test
