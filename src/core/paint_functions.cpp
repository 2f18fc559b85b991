#include "core/paint_functions.h"

#include <QFontMetrics>
#include <QPainter>

void fill_rect_rgb(QPainter& painter, QPoint top_left, QSize size, unsigned char r, unsigned char g, unsigned char b)
{
    painter.fillRect(QRect(top_left, size), QColor(r, g, b, 255));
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
    return QFontMetrics(painter.font()).horizontalAdvance(text);
}
