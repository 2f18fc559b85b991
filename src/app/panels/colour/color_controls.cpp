/*
 * Draws the pickers, bars and swatches and turns mouse input into colour changes. In a picker a
 * press fixes the drag mode, pick combines the new part with the present colour, and set_color
 * passes it on: to own_color in the base, to the colour manager in the front and back pickers.
 * Painting works from two cached images, the ring and the saturation/value map, which a resize
 * drops and the next paint makes again. The component bars write through store and read the result
 * back through component.
 */
#include "app/panels/colour/color_controls.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "app/base/app_text.h"
#include "paint/base/geometry.h"
#include "paint/canvas/app_commands.h"
#include "paint/seams/color_services.h"
#include "paint/seams/paint_modes.h"

namespace {

QColor qcolor_of_rgb(paint::Rgb c) { return QColor(c.r, c.g, c.b); }

void put_rgb888(QImage& image, int x, int y, paint::Rgb c)
{
    uchar* p = image.scanLine(y) + 3 * x;
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
}

// k is the ring's share in sixteenths, 0 to 16. With ring 255, background 127 and k 4 the result
// is (1020 + 1524) / 16 = 159.
paint::Rgb blend_ring_edge(paint::Rgb ring, paint::Rgb background, int k)
{
    return paint::Rgb{static_cast<uint8_t>((ring.r * k + background.r * (16 - k)) / 16),
                      static_cast<uint8_t>((ring.g * k + background.g * (16 - k)) / 16),
                      static_cast<uint8_t>((ring.b * k + background.b * (16 - k)) / 16)};
}

void draw_picker_marker(QPainter& painter, int x, int y)
{
    painter.setBrush(Qt::NoBrush);
    painter.setPen(Qt::white);
    painter.drawEllipse(x - 4, y - 4, 8, 8);
    painter.setPen(Qt::black);
    painter.drawEllipse(x - 2, y - 2, 4, 4);
}

}  // namespace

// The triangle of a ring image: centre (m, m), corners A (white, upper left), B (black, lower
// left) and Q (the pure hue, right), and the fractions of a point after the picture is turned by
// -30 degrees (B straight below the centre, A and Q level above it).
struct HsvCtrl::Shape {
    double m;
    double ax, ay, bx, by, qx, qy;
    // The turned corners: A', B' and Q'.
    double tax, tay, tbx, tby, tqx;

    Shape(double centre, double radius) : m(centre)
    {
        // Rows grow downwards, so 240 degrees is the upper left. For a 200-pixel picker, m 100 and
        // radius 75 give A about (62.5, 35), B (62.5, 165) and Q (175, 100).
        ax = m + radius * std::cos(240 * kPi / 180);
        ay = m + radius * std::sin(240 * kPi / 180);
        bx = m + radius * std::cos(120 * kPi / 180);
        by = m + radius * std::sin(120 * kPi / 180);
        qx = m + radius;
        qy = m;
        double tqy;
        turn(ax, ay, tax, tay);
        turn(bx, by, tbx, tby);
        turn(qx, qy, tqx, tqy);
    }
    void turn(double x, double y, double& tx, double& ty) const
    {
        static const double c = std::cos(-kPi / 6), s = std::sin(-kPi / 6);
        const double dx = x - m, dy = y - m;
        tx = m + dx * c - dy * s;
        ty = m + dx * s + dy * c;
    }
    // Value fraction G and saturation fraction S at (x, y).
    void fractions(double x, double y, double& g, double& s) const
    {
        double tx, ty;
        turn(x, y, tx, ty);
        // g runs from 0 at B' to 1 on the edge A'Q'. The triangle's width at a height is g times
        // that edge, so dividing by g stretches each row to the full range 0 to 1. The centre
        // gives g 2/3 and s 0.5.
        g = (ty - tby) / (tay - tby);
        // At the height of B' g is zero, so a fixed 0.5 replaces the division.
        s = ty == tby ? 0.5 : std::clamp((tx - tbx) / (tqx - tax) / g + 0.5, 0.0, 1.0);
    }
    // How far the top and bottom edges close in per column.
    double closing() const { return (by - ay) / (qx - ax) / 2; }
};

HsvCtrl::HsvCtrl()
{
    setMinimumSize(100, 100);
    resize(150, 150);
}

// Geometry follows the image once there is one, so hit tests and markers agree with the drawn
// pixels.
int HsvCtrl::image_width() const { return ring_image ? ring_image->width() : width(); }

HsvCtrl::Shape HsvCtrl::shape() const
{
    const double m = image_width() / 2.0;
    return Shape(m, ring_ratio * m);
}

void HsvCtrl::mark_dirty()
{
    dirty = true;
    update();
}

void HsvCtrl::set_size(int a)
{
    resize(a, a);
    mark_dirty();
}

paint::Hsv HsvCtrl::get_color() { return own_color; }

void HsvCtrl::set_color(paint::Hsv colour) { own_color = colour; }

int HsvCtrl::hue_at(double x, double y) const
{
    const double m = image_width() / 2.0;
    // The right is angle 0 and hue 150. At the top, an angle of 270 gives 420, which wraps to 60.
    return paint::wrap_hue(150 + static_cast<int>(vector_angle(x - m, y - m) * 180 / kPi));
}

void HsvCtrl::make_ring_image()
{
    const int w = std::max(width(), 1);
    ring_image = std::make_unique<QImage>(w, w, QImage::Format_RGB888);
    const double m = w / 2.0, r = ring_ratio * m;
    // Squared radii in steps of a sixteenth of a pixel, so that comparing squared distances gives
    // the edge coverage without a square root. At r + 0.5, nine inner steps are reached and the
    // ring gets 9/16.
    double inner[16], outer[16];
    for (int i = 0; i < 16; ++i) {
        inner[i] = (r + i / 16.0) * (r + i / 16.0);
        outer[i] = (m - 1 + i / 16.0) * (m - 1 + i / 16.0);
    }
    const paint::Rgb background = paint::button_face_color();
    for (int y = 0; y < w; ++y) {
        for (int x = 0; x < w; ++x) {
            const double d = (x - m) * (x - m) + (y - m) * (y - m);
            paint::Rgb c = background;
            if (d >= r * r && d < m * m) {
                const paint::Rgb ring = paint::hsv_to_rgb(paint::Hsv{hue_at(x, y), 255, 255});
                if (d < (r + 1) * (r + 1))
                    c = blend_ring_edge(ring, background, static_cast<int>(std::count_if(inner, inner + 16, [d](double t) { return d >= t; })));
                else if (d >= (m - 1) * (m - 1))
                    c = blend_ring_edge(ring, background, static_cast<int>(std::count_if(outer, outer + 16, [d](double t) { return d < t; })));
                else
                    c = ring;
            }
            put_rgb888(*ring_image, x, y, c);
        }
    }
}

void HsvCtrl::make_triangle_map()
{
    const int w = image_width();
    triangle_map = std::make_unique<QImage>(std::max(w, 1), std::max(w, 1), QImage::Format_RGB888);
    // Black clears the third byte, the mark by which later code tells pixels outside the triangle.
    triangle_map->fill(Qt::black);
    spans_.clear();
    const Shape g = shape();
    const double k = g.closing();
    double top = g.ay, bottom = g.by;
    // The edge steps stand in the loop header, so a column skipped by continue still moves top and
    // bottom on. For a 200-pixel picker, A and B are 129.9 rows apart and Q is 112.5 columns away,
    // so k is about 0.577.
    for (int x = static_cast<int>(g.ax); x <= g.qx; ++x, top += k, bottom -= k) {
        if (x < 0 || x >= w)
            continue;
        const int first = std::max(0, static_cast<int>(std::ceil(top)));
        const int last = std::min(w - 1, static_cast<int>(std::floor(bottom)));
        if (first > last)
            continue;
        spans_.push_back(Span{x, first, last});
        for (int y = first; y <= last; ++y) {
            double gv, sv;
            g.fractions(x, y, gv, sv);
            uchar* p = triangle_map->scanLine(y) + 3 * x;
            p[0] = static_cast<uchar>(static_cast<int>(sv * 255 + 0.5));
            p[1] = static_cast<uchar>(static_cast<int>(gv * 255 + 0.5));
            p[2] = 1;
        }
    }
}

void HsvCtrl::recolour_triangle()
{
    // Draws into the ring image, over its background, so both images must already exist with the
    // same width; prepare_image sees to that.
    const int hue = get_color().hue;
    for (const Span& span : spans_) {
        for (int y = span.first_row; y <= span.last_row; ++y) {
            const uchar* e = triangle_map->constScanLine(y) + 3 * span.x;
            put_rgb888(*ring_image, span.x, y, paint::hsv_to_rgb_approx(paint::Hsv{hue, e[0], e[1]}));
        }
    }
}

void HsvCtrl::prepare_image()
{
    // The ring comes first, since its width sets the size of the map. on_resize sets dirty when it
    // drops the images, so a new ring does not go without its triangle.
    if (!ring_image)
        make_ring_image();
    if (!dirty)
        return;
    dirty = false;
    if (!triangle_map)
        make_triangle_map();
    recolour_triangle();
}

QPoint HsvCtrl::sv_marker(paint::Hsv colour)
{
    if (!triangle_map)
        make_triangle_map();
    QPoint best(-1, -1);
    int best_distance = -1;
    if (spans_.empty())
        return best;
    int first_row = spans_.front().first_row, last_row = spans_.front().last_row;
    for (const Span& span : spans_) {
        first_row = std::min(first_row, span.first_row);
        last_row = std::max(last_row, span.last_row);
    }
    const int left = spans_.front().x, right = spans_.back().x;
    for (int y = first_row; y <= last_row; ++y) {
        const uchar* row = triangle_map->constScanLine(y);
        for (int x = left; x <= right; ++x) {
            const uchar* e = row + 3 * x;
            if (e[2] != 1)
                continue;
            // The hue plays no part. A wanted value 200 and saturation 100 against a pixel of 198
            // and 103 gives the distance 4 + 9 = 13.
            const int dv = e[1] - colour.value, ds = e[0] - colour.saturation;
            const int distance = dv * dv + ds * ds;
            if (best_distance >= 0 && distance >= best_distance)
                continue;
            best_distance = distance;
            best = QPoint(x, y);
        }
    }
    return best;
}

void HsvCtrl::paintEvent(QPaintEvent*)
{
    if (width() <= 0)
        return;
    prepare_image();
    QPainter painter(this);
    painter.drawImage(0, 0, *ring_image);
    const paint::Hsv colour = get_color();
    const QPoint sv = sv_marker(colour);
    if (sv.x() >= 0)
        draw_picker_marker(painter, sv.x(), sv.y());
    // The reverse of hue_at: hue 60 gives -90 degrees, straight up. 0.85 of the outer radius lies
    // inside the ring, which begins at 0.75 by default; with m 100 the marker goes to (100, 15).
    const double m = image_width() / 2.0, angle = (colour.hue - 150) * kPi / 180;
    draw_picker_marker(painter, static_cast<int>(m + std::cos(angle) * 0.85 * m), static_cast<int>(m + std::sin(angle) * 0.85 * m));
}

paint::Hsv HsvCtrl::sv_at(int px, int py)
{
    if (!triangle_map)
        make_triangle_map();
    const Shape g = shape();
    double x = px;
    if (x < g.ax) {
        if (py >= g.by)
            return paint::Hsv{0, 0, 0};
        x = g.ax;
    }
    if (x > g.qx)
        return paint::Hsv{0, 255, 255};
    const double k = g.closing();
    const double top = g.ay + (x - g.ax) * k, bottom = g.by - (x - g.ax) * k;
    // For m 100, column 100 of the triangle runs from about 56.7 to 143.3, so a press at (100, 30)
    // is moved to 56.7.
    const double y = std::clamp(static_cast<double>(py), top, bottom);
    paint::Hsv result;
    const int mx = static_cast<int>(x), my = static_cast<int>(y), w = triangle_map->width();
    const uchar* e = mx >= 0 && my >= 0 && mx < w && my < w ? triangle_map->constScanLine(my) + 3 * mx : nullptr;
    // A clamped point may truncate to a pixel outside the map: row 56 in that example, where the
    // column's first map row is 57. The fractions are then worked out directly.
    if (e && e[2] == 1) {
        result.saturation = e[0];
        result.value = e[1];
    } else {
        double gv, sv;
        g.fractions(x, y, gv, sv);
        result.saturation = static_cast<uint8_t>(sv * 255);
        result.value = static_cast<uint8_t>(std::clamp(gv, 0.0, 1.0) * 255);
    }
    // The lower edge runs from B to Q, where saturation is full; this gives exactly 255 whatever
    // the map pixel near the edge holds.
    if (py >= bottom)
        result.saturation = 255;
    return result;
}

void HsvCtrl::pick(int x, int y)
{
    // Starts from the whole present colour, so a ring drag keeps saturation and value and a
    // triangle drag keeps the hue; the hue 0 in sv_at's result is not used.
    paint::Hsv colour = get_color();
    if (drag_mode == 1) {
        colour.hue = hue_at(x, y);
    } else {
        const paint::Hsv sv = sv_at(x, y);
        colour.saturation = sv.saturation;
        colour.value = sv.value;
    }
    set_color(colour);
    mark_dirty();
}

// The mode is fixed by the press and held until release, so a drag begun on the ring goes on
// changing the hue after leaving it. With m 100 the ring takes distances between 75 and 100; a
// press farther out picks nothing.
void HsvCtrl::on_left_down(int x, int y)
{
    const double m = image_width() / 2.0, r = ring_ratio * m;
    const double d = (x - m) * (x - m) + (y - m) * (y - m);
    if (d > r * r && d < m * m)
        drag_mode = 1;
    else if (d <= r * r)
        drag_mode = 2;
    else
        return;
    pick(x, y);
}

void HsvCtrl::on_left_drag(int x, int y)
{
    if (drag_mode != 0)
        pick(x, y);
}

void HsvCtrl::on_left_up(int, int) { drag_mode = 0; }

void HsvCtrl::on_resize(int w, int h)
{
    CWidget::on_resize(w, h);
    ring_image.reset();
    triangle_map.reset();
    spans_.clear();
    dirty = true;
}

// Inside this constructor the virtual calls reach FHsvCtrl's own overrides, so the manager's
// colour is used and not own_color.
FHsvCtrl::FHsvCtrl() { set_color(get_color()); }

paint::Hsv FHsvCtrl::get_color() { return paint::get_select_color_hsv(); }

void FHsvCtrl::set_color(paint::Hsv colour) { paint::set_select_color_hsv(colour); }

void FHsvCtrl::on_color(paint::Color, int) { mark_dirty(); }

BHsvCtrl::BHsvCtrl() { set_color(get_color()); }

paint::Hsv BHsvCtrl::get_color() { return paint::get_back_color_hsv(); }

void BHsvCtrl::set_color(paint::Hsv colour) { paint::set_back_color_hsv(colour); }

void BHsvCtrl::on_color(paint::Color, int) { mark_dirty(); }

CColorSliderBase::CColorSliderBase(const char* caption_ja, const char* caption_en, double max, double shown)
{
    set_caption(paint::qt_text(caption_ja, caption_en));
    minimum = 0;
    maximum = max;
    shown_max = shown;
}

void CColorSliderBase::show_component()
{
    set_value(component());
    update();
}

void CColorSliderBase::on_color(paint::Color, int) { show_component(); }

void CColorSliderBase::on_value_changed()
{
    // 127.9 is stored as 127, and the bar then moves to what component reads back.
    store(static_cast<int>(value));
    show_component();
}

CRGBSlider::CRGBSlider(const char* text, int channel) : CColorSliderBase(text, text, 255, 255), channel_(channel)
{
    for (int i = 0; i < 3; ++i)
        bar_color[i] = i == channel ? 255 : tint;
    // Called here, not in the base constructor, where component is still pure virtual; channel_
    // must be set first.
    show_component();
}

int CRGBSlider::component() const
{
    const paint::Rgb c = paint::get_select_color_rgb();
    return channel_ == 0 ? c.r : channel_ == 1 ? c.g : c.b;
}

void CRGBSlider::store(int v)
{
    paint::Rgb c = paint::get_select_color_rgb();
    uint8_t& target = channel_ == 0 ? c.r : channel_ == 1 ? c.g : c.b;
    target = static_cast<uint8_t>(v);
    paint::set_select_color_rgb(c);
}

CHsvComponentSlider::CHsvComponentSlider(const char* text, int component_index)
    : CColorSliderBase(text, text, component_index == 0 ? 359 : 255, component_index == 0 ? 359 : 100),
      component_(component_index)
{
    show_component();
}

int CHsvComponentSlider::component() const
{
    const paint::Hsv c = paint::get_select_color_hsv();
    return component_ == 0 ? c.hue : component_ == 1 ? c.saturation : c.value;
}

void CHsvComponentSlider::store(int v)
{
    paint::Hsv c = paint::get_select_color_hsv();
    // Hue goes up to 359 and would not fit a byte, so it is stored uncut, unlike the other two.
    if (component_ == 0)
        c.hue = v;
    else if (component_ == 1)
        c.saturation = static_cast<uint8_t>(v);
    else
        c.value = static_cast<uint8_t>(v);
    paint::set_select_color_hsv(c);
}

LayerMaskColorSlider::LayerMaskColorSlider()
{
    set_caption(paint::qt_text("LM色", "LM color"));
    minimum = 0;
    maximum = 255;
    shown_max = 255;
    set_value(paint::get_layer_mask_color());
}

void LayerMaskColorSlider::on_mask_color()
{
    set_value(paint::get_layer_mask_color());
    update();
}

void LayerMaskColorSlider::on_value_changed()
{
    paint::set_layer_mask_color(static_cast<uint8_t>(static_cast<int>(value)));
    on_mask_color();
}

CFBColorCtrl::CColorCtrl::CColorCtrl(int slot_index, QWidget* parent) : CWidget(parent), slot(slot_index)
{
    const int at = slot == 0 ? 4 : 18;
    setGeometry(at, at, 20, 20);
}

void CFBColorCtrl::CColorCtrl::paintEvent(QPaintEvent*)
{
    const paint::ColorMgr* manager = paint::get_color_mgr();
    QPainter painter(this);
    painter.fillRect(rect(), qcolor_of_rgb(manager ? manager->get_rgb(slot) : paint::Rgb{}));
}

void CFBColorCtrl::CColorCtrl::on_left_down(int, int)
{
    if (paint::ColorMgr* manager = paint::get_color_mgr())
        manager->set_index(slot);
    // The command switches the mode, so it is run only while the mode is on; otherwise picking a
    // slot would turn it on.
    if (is_transparent_color())
        paint::run_command(kTransparentColorCommand);
}

CFBColorCtrl::CTpColorCtrl::CTpColorCtrl(QWidget* parent) : CWidget(parent) { setGeometry(0, 26, 12, 12); }

void CFBColorCtrl::CTpColorCtrl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int w = width(), h = height();
    painter.fillRect(rect(), Qt::gray);
    painter.fillRect(0, 0, w / 2, h / 2, Qt::white);
    painter.fillRect(w / 2, h / 2, w - w / 2, h - h / 2, Qt::white);
    if (!is_transparent_color())
        return;
    painter.setPen(QColor(255, 0, 0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(0, 0, w - 1, h - 1);
}

void CFBColorCtrl::CTpColorCtrl::on_left_down(int, int) { paint::run_command(kTransparentColorCommand); }

CFBColorCtrl::CFBColorCtrl()
{
    resize(40, 40);
    const paint::ColorMgr* manager = paint::get_color_mgr();
    const int active = manager ? manager->index : 0;
    toggle = new CTpColorCtrl(this);
    // Slots are 0 and 1, so 1 - active is the other one; active serves as an array index and must
    // be one of the two.
    squares[1 - active] = new CColorCtrl(1 - active, this);
    squares[active] = new CColorCtrl(active, this);  // made last, so it lies on top
}

void CFBColorCtrl::on_color(paint::Color, int slot)
{
    if (slot == 0 || slot == 1)
        squares[slot]->update();
}

// Raises the square of the reported slot, which carries on the stacking that the constructor sets
// up by its order of creation.
void CFBColorCtrl::on_color_ref(const paint::Color&, int slot)
{
    if (slot == 0 || slot == 1)
        squares[slot]->raise();
}

void CFBColorCtrl::on_transparent_mode() { toggle->update(); }

void CFBColorCtrl::on_gui_scale(int p)
{
    // Multiplying before dividing keeps the fraction until the end: 150 percent gives a 60-pixel
    // panel, squares of 30 at 6 and 27, and a toggle of 18 at row 39.
    resize(p * 40 / 100, p * 40 / 100);
    const int side = p * 20 / 100;
    squares[0]->setGeometry(p * 4 / 100, p * 4 / 100, side, side);
    squares[1]->setGeometry(p * 18 / 100, p * 18 / 100, side, side);
    toggle->setGeometry(0, p * 26 / 100, p * 12 / 100, p * 12 / 100);
}
