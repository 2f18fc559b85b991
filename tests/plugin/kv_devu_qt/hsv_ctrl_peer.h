/*
 * Paints a hue ring with a saturation and value triangle inside it, for one colour at a time. The
 * constructor fixes the geometry from the width, set_colour() stores a colour and marks the
 * triangle stale, and paint() does the rest. It makes the ring image and the triangle map when
 * first needed, then writes the triangle's colours into the ring image itself. Filling the map and
 * recolouring both go through scan(), so they touch the same pixels.
 */
#pragma once
// The program's ring-and-triangle colour picker of its colour dock, transcribed on its own from
// its description for comparison with the plug-in's HSV control (the picker itself is not built
// yet): a 24-bit ring image over the button-face grey with the exact conversion for the ring, a
// 24-bit triangle map (saturation, value, inside), the triangle recoloured with the approximate
// conversion when dirty, drawn with a QPainter with two markers.
#include <QImage>
#include <QPainter>

#include <cmath>

#include "paint/base/hsv.h"

namespace kvdevu_test {

class HsvCtrlPeer {
public:
    // Angles run clockwise on the screen, as y grows downward: 240 degrees is the upper left
    // corner, 120 the lower left, 0 the right one. m must stay declared before r, whose
    // initialiser reads it.
    explicit HsvCtrlPeer(int width) : w(width), m(width / 2.0), r(0.75 * m) {
        ax = m + r * std::cos(240 * pi / 180);
        ay = m + r * std::sin(240 * pi / 180);
        by = m + r * std::sin(120 * pi / 180);
        qx = m + r;
    }

    // 150 plus the truncated angle from the centre, clockwise, in 0..359.
    int hue_at(double x, double y) const {
        const double dx = x - m, dy = y - m;
        const double angle = dx == 0 && dy == 0 ? 0 : std::atan2(dy, dx) * 180 / pi;
        // int() cuts toward zero, so angles from -0.9 to 0.9 share hue 150. Straight left is 180
        // degrees and gives 330; just above it the angle is negative and the sum wraps.
        int h = 150 + int(angle);
        if (h < 0) h += 360;
        if (h >= 360) h -= 360;
        return h;
    }

    // Saturation and value fractions after turning the corners and the point by -30 degrees.
    void fractions(double x, double y, double& s, double& g) const {
        auto turned = [this](double px, double py, double& tx, double& ty) {
            const double c = std::cos(-30 * pi / 180), sn = std::sin(-30 * pi / 180);
            tx = (px - m) * c - (py - m) * sn;
            ty = (px - m) * sn + (py - m) * c;
        };
        // After the turn the side from the upper left to the right corner is level, with the lower
        // left corner as the tip opposite. g runs from 0 at the tip to 1 on that side, s from 0 at
        // the upper left to 1 at the right; the centre gives g 2/3 and s 0.5. At the tip g is 0,
        // so s must not be divided by it.
        double pxr, pyr, axr, ayr, bxr, byr, qxr, qyr;
        turned(x, y, pxr, pyr);
        turned(ax, ay, axr, ayr);
        turned(ax, by, bxr, byr);
        turned(qx, m, qxr, qyr);
        g = (pyr - byr) / (ayr - byr);
        s = pyr == byr ? 0.5 : std::fmin(std::fmax((pxr - bxr) / (qxr - axr) / g + 0.5, 0.0), 1.0);
    }

    void make_ring() {
        ring = QImage(w, w, QImage::Format_RGB888);
        const int bg = 200;
        for (int y = 0; y < w; ++y) {
            uchar* row = ring.scanLine(y);
            for (int x = 0; x < w; ++x) {
                const double d = (x - m) * (x - m) + (y - m) * (y - m);
                // The colour's share in sixteenths, or -1 for plain background. A pixel 0.52
                // beyond the inner edge passes i = 0..8, so k is 9 and a channel of 255 becomes
                // (255 * 9 + 200 * 7) / 16 = 230.
                int k = -1;
                if (d >= r * r && d < (r + 1) * (r + 1)) {
                    k = 0;
                    for (int i = 0; i < 16; ++i) k += d >= (r + i / 16.0) * (r + i / 16.0);
                } else if (d >= (m - 1) * (m - 1) && d < m * m) {
                    k = 0;
                    for (int i = 0; i < 16; ++i) k += d < (m - 1 + i / 16.0) * (m - 1 + i / 16.0);
                } else if (d >= (r + 1) * (r + 1) && d < (m - 1) * (m - 1)) {
                    k = 16;
                }
                uchar* p = row + x * 3;
                if (k < 0) {
                    p[0] = p[1] = p[2] = bg;
                    continue;
                }
                const paint::Rgb c = paint::hsv_to_rgb(paint::Hsv{hue_at(x, y), 255, 255});
                p[0] = uchar((c.r * k + bg * (16 - k)) / 16);
                p[1] = uchar((c.g * k + bg * (16 - k)) / 16);
                p[2] = uchar((c.b * k + bg * (16 - k)) / 16);
            }
        }
    }

    template <class F>
    void scan(F f) const {
        // Half the height lost per column, so the edges meet at the right corner. They advance in
        // the loop header, so columns clipped at x < 0 still move them.
        const double k = (by - ay) / (qx - ax) / 2;
        double top = ay, bottom = by;
        for (int x = int(ax); x <= qx; ++x, top += k, bottom -= k)
            for (int y = 0; y < w; ++y)
                if (top <= y && y <= bottom && x >= 0 && x < w) f(x, y);
    }

    void make_map() {
        map = QImage(w, w, QImage::Format_RGB888);
        // Black leaves the third byte 0 outside the triangle, which the marker search in paint()
        // takes as the sign to skip a pixel.
        map.fill(Qt::black);
        scan([this](int x, int y) {
            double s, g;
            fractions(x, y, s, g);
            uchar* p = map.scanLine(y) + x * 3;
            p[0] = uchar(int(s * 255 + 0.5));
            p[1] = uchar(int(g * 255 + 0.5));
            p[2] = 1;
        });
    }

    void paint(QPainter& painter) {
        if (ring.isNull()) make_ring();
        // dirty starts true, so the map exists before the search below reads it; clearing the flag
        // before the first paint would break that.
        if (dirty) {
            dirty = false;
            if (map.isNull()) make_map();
            scan([this](int x, int y) {
                const uchar* e = map.constScanLine(y) + x * 3;
                const paint::Rgb c = paint::hsv_to_rgb_approx(paint::Hsv{hue, e[0], e[1]});
                uchar* p = ring.scanLine(y) + x * 3;
                p[0] = c.r;
                p[1] = c.g;
                p[2] = c.b;
            });
        }
        painter.drawImage(0, 0, ring);
        int best = -1, bx = 0, bys = 0;
        for (int y = 0; y < w; ++y) {
            const uchar* row = map.constScanLine(y);
            for (int x = 0; x < w; ++x) {
                const uchar* e = row + x * 3;
                if (!e[2]) continue;
                const int d = (e[1] - value) * (e[1] - value) + (e[0] - saturation) * (e[0] - saturation);
                // Strictly less: of equally near entries the topmost wins, then the leftmost.
                if (best < 0 || d < best) {
                    best = d;
                    bx = x;
                    bys = y;
                }
            }
        }
        marker(painter, bx, bys);
        // Undoes the 150 of hue_at(): hue 150 lies to the right. 0.85 m falls between the ring's
        // edges at 0.75 m and m.
        const double a = (hue - 150) * pi / 180;
        marker(painter, int(std::cos(a) * 0.85 * m + m), int(std::sin(a) * 0.85 * m + m));
    }

    void set_colour(int h, int s, int v) {
        hue = h;
        saturation = s;
        value = v;
        dirty = true;
    }

    int w;
    double m, r;
    double ax, ay, by, qx;
    QImage ring, map;
    bool dirty = true;
    int hue = 0, saturation = 0, value = 0;

private:
    static constexpr double pi = 3.14159265358979323846;

    static void marker(QPainter& painter, int x, int y) {
        painter.setPen(Qt::white);
        painter.drawEllipse(x - 4, y - 4, 8, 8);
        painter.setPen(Qt::black);
        painter.drawEllipse(x - 2, y - 2, 4, 4);
    }
};

}  // namespace kvdevu_test
