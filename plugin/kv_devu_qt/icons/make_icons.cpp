// Draws the plug-in's icons into a program folder's "icon" folder: pictograms of our own for new
// layer, delete layer, new folder, clear layer and moving a layer up and down, and the layer
// tree's eyes (hidden, shown) and folder buttons (open, closed).
// Usage: make_icons <icon folder>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>
#include <functional>

namespace {

constexpr int side = 28;  // drawn at 14 units, sharp up to 200 %

const QColor ink(40, 40, 40);
const QColor sheet(250, 250, 250);

void draw_sheet(QPainter& p) {
    p.setPen(QPen(ink, 2));
    p.setBrush(sheet);
    p.drawRect(QRectF(5, 3, 16, 21));
}

void new_layer(QPainter& p) {
    draw_sheet(p);
    p.setPen(QPen(QColor(30, 140, 40), 3));
    p.drawLine(QPointF(19, 14), QPointF(19, 26));
    p.drawLine(QPointF(13, 20), QPointF(25, 20));
}

void delete_layer(QPainter& p) {
    draw_sheet(p);
    p.setPen(QPen(QColor(200, 30, 30), 3));
    p.drawLine(QPointF(14, 14), QPointF(25, 25));
    p.drawLine(QPointF(25, 14), QPointF(14, 25));
}

void new_folder(QPainter& p) {
    QPainterPath folder;
    folder.moveTo(3, 8);
    folder.lineTo(11, 8);
    folder.lineTo(13, 11);
    folder.lineTo(24, 11);
    folder.lineTo(24, 23);
    folder.lineTo(3, 23);
    folder.closeSubpath();
    p.setPen(QPen(ink, 2));
    p.setBrush(QColor(240, 200, 80));
    p.drawPath(folder);
    p.setPen(QPen(QColor(30, 140, 40), 3));
    p.drawLine(QPointF(20, 3), QPointF(20, 13));
    p.drawLine(QPointF(15, 8), QPointF(25, 8));
}

void clear_layer(QPainter& p) {
    draw_sheet(p);
    // An eraser across the sheet.
    p.setPen(QPen(ink, 1.5));
    p.setBrush(QColor(230, 120, 150));
    p.drawPolygon(QPolygonF({QPointF(9, 20), QPointF(17, 12), QPointF(23, 18), QPointF(15, 26)}));
}

void arrow(QPainter& p, bool up) {
    const double tip = up ? 3 : 25, base = up ? 14 : 14, tail = up ? 25 : 3;
    p.setPen(QPen(ink, 1.5));
    p.setBrush(QColor(60, 110, 200));
    p.drawPolygon(QPolygonF({QPointF(14, tip), QPointF(24, base), QPointF(18, base), QPointF(18, tail),
                             QPointF(10, tail), QPointF(10, base), QPointF(4, base)}));
}

// The layer tree's eye: open and dark when the layer shows, a faint closed lid when hidden.
void eye(QPainter& p, bool shown) {
    QPainterPath outline;
    outline.moveTo(2, 9);
    outline.quadTo(9, 1, 16, 9);
    outline.quadTo(9, 17, 2, 9);
    if (!shown) {
        p.setPen(QPen(QColor(120, 120, 120), 1.2));
        p.drawLine(QPointF(3, 9), QPointF(15, 9));
        return;
    }
    p.setPen(QPen(ink, 1.5));
    p.setBrush(sheet);
    p.drawPath(outline);
    p.setBrush(ink);
    p.drawEllipse(QPointF(9, 9), 2.6, 2.6);
}

// The folder button: a folder with its flap lifted when open, flat when closed.
void folder(QPainter& p, bool open) {
    p.setPen(QPen(ink, 1.2));
    p.setBrush(QColor(240, 200, 80));
    p.drawPolygon(QPolygonF({QPointF(1, 3), QPointF(6, 3), QPointF(7.5, 5), QPointF(15, 5), QPointF(15, 14),
                             QPointF(1, 14)}));
    if (!open) return;
    p.setBrush(QColor(250, 225, 130));
    p.drawPolygon(QPolygonF({QPointF(3, 8), QPointF(16, 8), QPointF(14, 14), QPointF(1, 14)}));
}

bool write_icon(const QString& path, bool opaque, const std::function<void(QPainter&)>& draw, int size = side) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(opaque ? QColor(200, 200, 200) : QColor(0, 0, 0, 0));
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        draw(p);
    }
    if (opaque) image = image.convertToFormat(QImage::Format_RGB888);
    return image.save(path);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_icons <icon folder>\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(dir + "/cmd")) return 1;
    const bool ok = write_icon(dir + "/new_layer.bmp", true, new_layer) &&
                    write_icon(dir + "/del_layer.bmp", true, delete_layer) &&
                    write_icon(dir + "/new_folder.bmp", true, new_folder) &&
                    write_icon(dir + "/cmd/clear_layer.png", false, clear_layer) &&
                    write_icon(dir + "/cmd/layer_move_up.png", false, [](QPainter& p) { arrow(p, true); }) &&
                    write_icon(dir + "/cmd/layer_move_down.png", false, [](QPainter& p) { arrow(p, false); }) &&
                    write_icon(dir + "/layer_visible0.png", false, [](QPainter& p) { eye(p, false); }, 18) &&
                    write_icon(dir + "/layer_visible1.png", false, [](QPainter& p) { eye(p, true); }, 18) &&
                    write_icon(dir + "/folder_open.png", false, [](QPainter& p) { folder(p, true); }, 16) &&
                    write_icon(dir + "/folder_close.png", false, [](QPainter& p) { folder(p, false); }, 16);
    return ok ? 0 : 1;
}
