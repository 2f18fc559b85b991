#pragma once
// A square colour picker: a ring of hues around a triangle of saturation and value for the
// current hue (corners: pure hue at the right, black lower left, white upper left). A press on
// the ring picks a hue, inside it saturation and value, and a drag continues the same choice
// until the release. The picture is computed into a CPU surface and drawn as one bitmap: the
// ring once per size, the triangle again only after a colour change; a table maps triangle
// pixels to saturation and value. The colour is read and written only through get_hsv and
// set_hsv, so a derived control can keep it elsewhere.
#include <cstdint>
#include <memory>
#include <vector>

#include "kv_devu_qt/toolkit/lcontrol.h"
#include "kv_devu_qt/toolkit/lhsv.h"

namespace kvdevu {

class LBitmap;

// A CPU picture of 32-bit pixels (R, G, B, A), zeroed at creation.
struct Image32 {
    Image32(int w, int h);
    int width;
    int height;
    int stride;  // bytes per row
    std::vector<uint8_t> pixels;
};

class LHsvControl : public LControl {
public:
    struct Geometry {
        Geometry(int s, double ring_ratio);
        // Saturation and value (0 to 1, saturation limited) of a point.
        void sv(double px, double py, double& s, double& v) const;
        // Calls f(x, y) for every pixel of the triangle's column scan: columns from trunc(xL)
        // while within_apex(x), each column's rows between its top and bottom.
        template <class Within, class F>
        void scan(Within within_apex, F f) const;

        int side;
        double half;
        double c;
        double xL, xA, yT, yB;
        double k;
    };

    struct SvData {
        struct Cell {
            uint8_t s = 0;
            uint8_t v = 0;
            uint8_t inside = 0;
        };
        SvData(int w, int h) : width(w), height(h), cells(size_t(w) * size_t(h)) {}
        Cell& at(int x, int y) { return cells[size_t(y) * size_t(width) + size_t(x)]; }
        int width;
        int height;
        std::vector<Cell> cells;
    };

    virtual LHsv get_hsv() { return hsv; }
    virtual void set_hsv(LHsv c) { hsv = c; }

    // Square: both sides become w; the caches go.
    void arrange_width(LLayoutContext* ctx, float w) override;
    void on_resized(LSize s) override;
    void on_paint(LGraphics* g) override;
    void on_left_down(LMouseEvent* e) override;
    void on_left_up(LMouseEvent* e) override;
    void on_mouse_move(LMouseEvent* e) override;

    // The hue at a point: 150 at the right, 60 at the top, growing clockwise.
    int hue_at(double px, double py) const;
    // Saturation and value for a point, clamped onto the triangle.
    void sv_at(int px, int py, int& s, int& v);
    void build_sv_table();
    void draw_ring();
    void draw_triangle();

    LHsv hsv;
    double ring_ratio = 0.75;
    std::shared_ptr<Image32> surface;
    std::shared_ptr<LBitmap> surface_bitmap;
    bool triangle_dirty = true;
    std::shared_ptr<SvData> sv_table;
    int drag_mode = 0;  // 0 none, 1 hue ring, 2 triangle

    // The picture's geometry for the current side: centre (half, half), outer radius half, inner
    // radius c (also the radius of the triangle's corners), the triangle's left edge xL, apex
    // xA, top yT and bottom yB, and k, how much it narrows at top and bottom per column.
    Geometry geometry() const;
    // The surface's side, else the width truncated (0 when no surface can be made for it).
    int side() const;

private:
    void drag_to(float px, float py);
    void draw_marker(LGraphics* g, float cx, float cy);
};

}  // namespace kvdevu
