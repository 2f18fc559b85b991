// Paints one stroke of every sample brush through the brush engine and writes the sheet as a
// PNG picture, each stroke under its brush's name: a left-to-right stroke at one size, its pen
// pressure rising from almost nothing to full. Each brush paints a picture of its own, white on
// the left and a pale ground on the right half, where the lightening blends show. Brushes that
// work on the paint already there (the erasers, the smudging mix modes, a strong blur) stroke
// across a striped band of paint laid first; the erasers stroke as the eraser tool. Brushes that
// lighten (screen) or lay the back colour, white, stroke across a dark band, and brushes whose
// dabs snap to a lattice stroke at a size smaller than the lattice's cell.
// The brushes find their tips and textures in a copy of the program folder's "brush_bitmap" and
// "texture" folders, so that nothing is written into the program folder.
// Usage: kv_brush_sheet <program folder> <picture.png>
#include "paint/bitmap/dib.h"
#include "paint/brush/brush.h"
#include "paint/brush/brush_mgr.h"
#include "paint/brush/brush_presets.h"
#include "paint/brush/brush_text.h"
#include "paint/brush/pressure_table.h"
#include "paint/brush_engine/brush_engine.h"
#include "paint/layer/layer.h"
#include "paint/picture/pic.h"
#include "paint/seams/app_services.h"
#include "paint/seams/paint_kinds.h"
#include "paint/seams/stroke_options.h"
#include "paint/settings/config_params.h"
#include "paint/tiles/tile_mgr.h"
#include "platform/cp932.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int columns = 3;
constexpr int cell_width = 420;
constexpr int cell_height = 110;
constexpr double stroke_size = 32;
constexpr int samples = 90;
constexpr double full_pressure = 4096;
constexpr unsigned char ground_bgr[3] = {196, 222, 236};
constexpr int band_top = 50, band_height = 32, stripe_width = 10;
constexpr unsigned char stripe_bgr[2][3] = {{40, 60, 200}, {40, 190, 240}};
constexpr unsigned char dark_bgr[3] = {60, 40, 32};

bool copy_images(const QString& program, const QString& to) {
    for (const char* sub : {"/brush_bitmap", "/texture"}) {
        const QString from = program + sub;
        QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            const QString target = to + sub + file.mid(from.size());
            QDir().mkpath(target.left(target.lastIndexOf('/')));
            if (!QFile::copy(file, target)) return false;
        }
    }
    return true;
}

// The stroke of one cell: a gentle wave, pressure from 0.05 to 1, painted by the tool.
void paint_stroke(paint::BrushEngine& engine, paint::Pic& pic, int tool) {
    const double left = 0, middle = 66;
    engine.begin_stroke(&pic, nullptr, tool);
    for (int i = 0; i <= samples; ++i) {
        const double t = static_cast<double>(i) / samples;
        const double x = left + 30 + t * (cell_width - 60), y = middle + 12 * std::sin(t * 2 * 3.14159265358979);
        const double pressure = full_pressure * (0.05 + 0.95 * t);
        if (i == 0) engine.pen_down(x, y, pressure, 1.0);
        else engine.pen_move(x, y, pressure, 1.0 + 8 * i);
    }
    engine.pen_up(left + cell_width - 30, middle, full_pressure, 10.0 + 8 * samples);
    engine.end_stroke();
}

// A rectangle of the layer in the colour that colour_at (x, y) gives, three bytes B, G, R.
template <class ColourAt>
void lay_rect(paint::Layer* layer, int left, int top, int width, int height, ColourAt colour_at) {
    paint::c_dib24 rect;
    rect.create(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) std::copy_n(colour_at(x, y), 3, rect.pixel_ptr(x, y));
    paint::Layer::copy_dib24_rect(layer, left, top, width, height, rect, 0, 0);
}

// The right half of the layer in the ground colour.
void lay_ground(paint::Layer* layer) {
    lay_rect(layer, cell_width / 2, 0, cell_width / 2, cell_height, [](int, int) { return ground_bgr; });
}

// Red and yellow stripes across the cell, which the stroke's wave crosses.
void lay_band(paint::Layer* layer) {
    lay_rect(layer, 0, band_top, cell_width, band_height,
             [](int x, int) { return stripe_bgr[(x / stripe_width) % 2]; });
}

// A dark band across the cell, where lightening blends show.
void lay_dark_band(paint::Layer* layer) {
    lay_rect(layer, 0, band_top, cell_width, band_height, [](int, int) { return dark_bgr; });
}

// Erasers lay no colour of their own ("なし" blends): the eraser tool strokes with them.
bool is_eraser(const paint::c_brush& brush) { return brush.blend() == kvplatform::utf8_to_cp932("なし"); }

// Brushes whose stroke shows only on paint: erasers, the mix modes that smudge or pick up the
// paint under them, and a blur strong enough to be the brush's point.
bool works_on_paint(const paint::c_brush& brush) {
    constexpr int strong_blur = 128;
    return is_eraser(brush) || brush.mix_mode() != 1 || brush.param(18).as_int >= strong_blur;
}

// Screen lightens: its stroke shows over dark paint.
bool lightens(const paint::c_brush& brush) { return brush.blend() == kvplatform::utf8_to_cp932("スクリーン"); }

// A brush whose back-colour curve is above zero at some pressure turns its dabs toward the back
// colour there: white on this sheet, which shows only over dark paint.
bool lays_back_colour(const paint::c_brush& brush) {
    constexpr int back_colour_curve = 204;
    uint16_t table[paint::pressure_table_size];
    paint::build_pressure_table(table, brush.curve(back_colour_curve));
    return *std::max_element(table, table + paint::pressure_table_size) > 0;
}

// The sheet's size, or for a brush whose dabs snap to a lattice, a size that leaves room between
// the lattice's nodes: a dab as wide as the cell would hide it.
double size_for(const paint::c_brush& brush) {
    const double cell = std::trunc(brush.param(35).as_double * 0.5);
    return cell >= 2 ? std::min(stroke_size, cell / 3) : stroke_size;
}

// The layer over white.
QImage flatten(const paint::Layer& layer, int width, int height) {
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t p[4];
            layer.pixel_at(p, x, y);
            auto over_white = [&](int c) { return (c * p[3] + 255 * (255 - p[3]) + 127) / 255; };
            image.setPixel(x, y, qRgb(over_white(p[0]), over_white(p[1]), over_white(p[2])));
        }
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: kv_brush_sheet <program folder> <picture.png>\n");
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    QTemporaryDir folder;
    if (!folder.isValid() || !copy_images(QString::fromLocal8Bit(argv[1]), folder.path())) {
        std::fprintf(stderr, "kv_brush_sheet: cannot copy the tips and textures of %s\n", argv[1]);
        return 1;
    }
    set_app_dir_string(kvplatform::from_native_path(folder.path().toStdString()));

    auto* mgr = new paint::c_brush_mgr;
    set_brush_mgr(mgr);
    mgr->init();
    const int rows = (paint::brush_preset_count + columns - 1) / columns;
    QImage sheet(columns * cell_width, rows * cell_height, QImage::Format_RGB888);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    paint::BrushEngine engine;
    paint::set_selected_color(paint::Rgb{40, 60, 140});
    paint::set_back_color(paint::Rgb{255, 255, 255});
    paint::params::letter_repeat = true;  // the letter brush goes round its text, as by default
    for (int i = 0; i < paint::brush_preset_count; ++i) {
        paint::Pic pic(get_tile_mgr(), cell_width, cell_height);
        paint::Layer* layer = pic.layers.insert_new_layer(0);
        pic.rebuild_tree();
        pic.set_current_layer(layer);
        lay_ground(layer);
        apply_brush_text(paint::brush_presets[i].text);
        paint::c_brush& brush = *mgr->current_brush();
        brush.set_size(size_for(brush), false);
        if (lightens(brush) || lays_back_colour(brush)) lay_dark_band(layer);
        else if (works_on_paint(brush)) lay_band(layer);
        paint_stroke(engine, pic, is_eraser(brush) ? paint::PAINT_ERASE : paint::PAINT_BRUSH);
        const int x = (i % columns) * cell_width, y = (i / columns) * cell_height;
        painter.drawImage(x, y, flatten(*layer, cell_width, cell_height));
        painter.setPen(QColor(60, 60, 60));
        painter.drawLine(x, y, x + cell_width, y);
        painter.drawLine(x, y, x, y + cell_height);
        const std::string name = kvplatform::cp932_to_utf8(paint::brush_presets[i].name);
        painter.drawText(x + 8, y + 18, QString("%1 %2").arg(i + 1).arg(QString::fromStdString(name)));
    }
    painter.end();
    const bool saved = sheet.save(QString::fromLocal8Bit(argv[2]));
    delete mgr;
    set_brush_mgr(nullptr);
    if (!saved) {
        std::fprintf(stderr, "kv_brush_sheet: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
