#pragma once
// The ring-and-triangle picker: a hue ring (hue 150 to the right of the centre, growing
// clockwise on screen) around a saturation/value triangle whose apex is the pure hue, lower
// left corner black and upper left corner white. The ring image and the triangle map are built
// on demand, by painting or by input, and dropped on resize.
#include <memory>

#include "core/vcvcl/hsv_pickers.h"

class v_hsv_ctrl2 : public THSVControlBase {
public:
    v_hsv_ctrl2();

    void set_size(int a) override;
    virtual void request_redraw();
    virtual void build_ring();

    void on_paint() override;
    void on_resize() override;
    void on_left_down(int px, int py, WPARAM flags) override;
    void on_left_drag(int px, int py, WPARAM flags) override;
    void on_left_up(int px, int py, WPARAM flags) override;

    // The triangle's saturation and value at a point, clamped into the triangle.
    paint::Hsv triangle_lookup(double px, double py);
    // Builds whatever of the ring image and triangle map is missing.
    void ensure_images();

    class hsv_color_ui : public paint::ColorListener {
    public:
        explicit hsv_color_ui(v_hsv_ctrl2* owner) : owner_(owner) {}
        void on_color(paint::Color, int) override { owner_->request_redraw(); }

    private:
        v_hsv_ctrl2* owner_;
    };

    bool redraw = true;
    std::unique_ptr<toolkit_dib> ring;
    std::unique_ptr<toolkit_dib> triangle_map;
    double ring_ratio = 0.75;
    int drag_mode = 0;  // 0 none, 1 hue ring, 2 triangle
    hsv_color_ui listener{this};

private:
    struct geometry;
    geometry shape() const;
    void build_triangle_map();
    void colour_triangle();
    void draw_marks();
    void pick_hue(int px, int py);
    void pick_triangle(int px, int py);
    scoped_color_listener registration_{&listener};
};

// The hue of a point on a ring of outer radius o around (o, o).
int ring_hue(double px, double py, double o);
