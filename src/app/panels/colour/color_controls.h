#pragma once
// Area app/panels/colour: the colour panels (pickers, value bars, swatches, the named colour list
// and their files). It may use app/panels/brush and the areas below it.
//
// Holds the colour controls (HsvCtrl, FHsvCtrl, BHsvCtrl, the value bars from CColorSliderBase, LayerMaskColorSlider, CFBColorCtrl).
// The program's own colour controls: the hue-ring-and-triangle pickers for the front and the
// back colour, the value bars of red, green, blue, hue, saturation and value, the layer-mask grey
// bar and the front/back swatch with its transparent-colour toggle. None keeps a colour of its
// own: each reads the colour manager when it paints or is told of a change, writes every user
// change into it, and follows the manager's notifications.
//
// The pickers and the H/S/V bars write through HSV, the R/G/B bars and the named list through RGB,
// a swatch cell as a whole record without the link; every panel repaints from the manager's
// notification. A picker only marks itself dirty and recolours its triangle from its
// saturation/value map on the next paint. The five swatch palettes (swatch_panel.h) live in a
// program-wide table, read from "\config\cols0<n>.act" (palette_file.h) when the panel is made and
// written beside each file and renamed over it when the panel goes; the named colour list reads its
// lines through named_color_line.h. Each colour panel is made by its class name (color_panels.h),
// registered with the panel factory by window/panel_makers.cpp.
#include <QImage>
#include <memory>
#include <vector>

#include "core/cslider.h"
#include "core/cwidget.h"
#include "paint/base/hsv.h"
#include "paint/color/color_mgr.h"
#include "paint/seams/app_listener.h"

// Run by the front/back swatch: switches the transparent-colour mode.
constexpr int kTransparentColorCommand = 36944;

// The ring-and-triangle picker. The ring (hue 150 at the right, growing clockwise, 60 at the
// top) surrounds a fixed triangle: white at the upper left, black at the lower left, the pure hue
// at the right. The ring image and the triangle's saturation/value map are made once per size;
// a colour change only recolours the triangle, on the next paint.
class HsvCtrl : public CWidget {
public:
    HsvCtrl();

    virtual void mark_dirty();
    // Resizes to a x a and marks dirty.
    virtual void set_size(int a);
    // Makes the ring image at the widget's width and draws the ring into it.
    virtual void make_ring_image();
    virtual paint::Hsv get_color();
    virtual void set_color(paint::Hsv colour);

    int preferred_height(int width) override { return width; }
    void on_left_down(int x, int y) override;
    void on_left_drag(int x, int y) override;
    void on_left_up(int x, int y) override;
    void on_resize(int w, int h) override;

    // The hue of the ring at a point.
    int hue_at(double x, double y) const;
    // Saturation and value (hue 0) at a point, clamped into the triangle as a drag clamps it.
    paint::Hsv sv_at(int x, int y);
    // Where the saturation/value marker goes for a colour: the nearest map pixel, the first found
    // (top row first, left first) winning a tie; (-1, -1) when the map is empty.
    QPoint sv_marker(paint::Hsv colour);
    // Makes what is missing and recolours the triangle when dirty: a paint's image work alone.
    void prepare_image();

    bool dirty = true;
    std::unique_ptr<QImage> ring_image;
    // Per pixel: saturation, value, 1 inside the triangle; zeros elsewhere.
    std::unique_ptr<QImage> triangle_map;
    double ring_ratio = 0.75;
    int drag_mode = 0;  // 0 none, 1 hue ring, 2 triangle
    paint::Hsv own_color;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // One column of the triangle: rows first_row to last_row of column x.
    struct Span {
        int x, first_row, last_row;
    };
    struct Shape;
    Shape shape() const;
    int image_width() const;
    void make_triangle_map();
    void recolour_triangle();
    void pick(int x, int y);

    std::vector<Span> spans_;
};

// The picker of the manager's front (active) colour.
class FHsvCtrl : public HsvCtrl, public paint::QColorListener {
public:
    // Writes the manager's front colour back once, so that every listener is told.
    FHsvCtrl();
    paint::Hsv get_color() override;
    void set_color(paint::Hsv colour) override;
    void on_color(paint::Color colour, int slot) override;
};

// The picker of the manager's back colour.
class BHsvCtrl : public HsvCtrl, public paint::QColorListener {
public:
    BHsvCtrl();
    paint::Hsv get_color() override;
    void set_color(paint::Hsv colour) override;
    void on_color(paint::Color colour, int slot) override;
};

// A value bar of one component of the front colour. It shows the manager's colour from the
// start and after every colour notification; a user change is truncated to a whole number and
// written to the manager, and the bar then shows what the manager kept.
class CColorSliderBase : public KVSlider, public paint::QColorListener {
public:
    void on_color(paint::Color colour, int slot) override;
    void on_value_changed() override;

protected:
    CColorSliderBase(const char* caption_ja, const char* caption_en, double maximum, double shown_max);
    // This bar's component of the front colour.
    virtual int component() const = 0;
    // Stores v as this bar's component of the front colour.
    virtual void store(int v) = 0;
    void show_component();
};

class CRGBSlider : public CColorSliderBase {
public:
    static constexpr int tint = 100;

protected:
    // channel 0 red, 1 green, 2 blue: 255 in its own channel, the tint in the others.
    CRGBSlider(const char* caption, int channel);
    int component() const override;
    void store(int v) override;

private:
    int channel_;
};

class CRSlider : public CRGBSlider {
public:
    CRSlider() : CRGBSlider("R", 0) {}
};
class CGSlider : public CRGBSlider {
public:
    CGSlider() : CRGBSlider("G", 1) {}
};
class CBSlider : public CRGBSlider {
public:
    CBSlider() : CRGBSlider("B", 2) {}
};

// Hue 0-359, saturation and value 0-255 shown as 0-100.
class CHsvComponentSlider : public CColorSliderBase {
protected:
    CHsvComponentSlider(const char* caption, int component_index);
    int component() const override;
    void store(int v) override;

private:
    int component_;
};

class CHSlider : public CHsvComponentSlider {
public:
    CHSlider() : CHsvComponentSlider("H", 0) {}
};
class CSSlider : public CHsvComponentSlider {
public:
    CSSlider() : CHsvComponentSlider("S", 1) {}
};
class CVSlider : public CHsvComponentSlider {
public:
    CVSlider() : CHsvComponentSlider("V", 2) {}
};

// The grey with which layer masks are painted; setting it ends the transparent-colour mode.
class LayerMaskColorSlider : public KVSlider, public paint::QColorListener {
public:
    LayerMaskColorSlider();
    void on_mask_color() override;
    void on_value_changed() override;
};

// The front/back swatch: two overlapping squares for colour slots 0 and 1, the active one on top,
// and the transparent-colour toggle below them.
class CFBColorCtrl : public CWidget, public paint::QColorListener, public paint::QAppListener {
public:
    class CColorCtrl : public CWidget {
    public:
        CColorCtrl(int slot, QWidget* parent);
        // Makes the slot active; in transparent-colour mode also ends it through its command.
        void on_left_down(int x, int y) override;
        int slot;

    protected:
        void paintEvent(QPaintEvent* event) override;
    };

    class CTpColorCtrl : public CWidget {
    public:
        explicit CTpColorCtrl(QWidget* parent);
        void on_left_down(int x, int y) override;

    protected:
        void paintEvent(QPaintEvent* event) override;
    };

    CFBColorCtrl();

    void on_color(paint::Color colour, int slot) override;
    void on_color_ref(const paint::Color& colour, int slot) override;
    void on_transparent_mode() override;
    void on_gui_scale(int percent) override;

    CColorCtrl* squares[2] = {};
    CTpColorCtrl* toggle = nullptr;
};
