/*
 * Small drawing and measuring helpers that work on the painter passed in and on its current font,
 * so the caller sets the font before measuring or drawing text.
 */
#include "core/paint_functions.h"

#include <QFontMetrics>
#include <QPainter>

void fill_rect_rgb(QPainter& painter, QPoint top_left, QSize size, unsigned char r, unsigned char g, unsigned char b)
{
    painter.fillRect(QRect(top_left, size), QColor(r, g, b, 255));
}

namespace {

const QColor kEdgeDark(20, 20, 20);
const QColor kEdgeLight(240, 240, 240);

void draw_edge(QPainter& painter, const QRect& rect, const QColor& top_left, const QColor& bottom_right)
{
    // QRect's right and bottom are the last pixels inside it (9 for a 10-pixel side at 0), so the
    // lines stay within the rectangle. The second pair is drawn later and overwrites the shared
    // corners.
    painter.setPen(top_left);
    painter.drawLine(rect.bottomLeft(), rect.topLeft());
    painter.drawLine(rect.topLeft(), rect.topRight());
    painter.setPen(bottom_right);
    painter.drawLine(rect.topRight(), rect.bottomRight());
    painter.drawLine(rect.bottomRight(), rect.bottomLeft());
}

}  // namespace

void draw_sunken_edge(QPainter& painter, const QRect& rect)
{
    draw_edge(painter, rect, kEdgeDark, kEdgeLight);
}

void draw_raised_edge(QPainter& painter, const QRect& rect)
{
    draw_edge(painter, rect, kEdgeLight, kEdgeDark);
}

int painter_font_height(QPainter& painter)
{
    return QFontMetrics(painter.font()).height();
}

void draw_text_at(QPainter& painter, int x, int y, const QString& text)
{
    // The baseline one ascent below y, so that the line's top is at y whatever the font size.
    painter.drawText(x, y + QFontMetrics(painter.font()).ascent(), text);
}

int painter_text_width(QPainter& painter, const QString& text)
{
    // The advance is the distance to where following text would start, which can differ from the
    // width of the inked pixels.
    return QFontMetrics(painter.font()).horizontalAdvance(text);
}
