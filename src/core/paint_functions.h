#pragma once
// One way for every custom widget to fill a rectangle, draw its one-pixel edges, measure text
// and draw text by its top-left corner, over a painter already open on the widget.
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class QPainter;

void fill_rect_rgb(QPainter& painter, QPoint top_left, QSize size, unsigned char r, unsigned char g, unsigned char b);
// The rectangle's outermost pixels: dark along the top and left, light along the right and
// bottom (which take the two corners they share with the dark sides). The pen is left light.
void draw_sunken_edge(QPainter& painter, const QRect& rect);
// The same with the colours swapped. The pen is left dark.
void draw_raised_edge(QPainter& painter, const QRect& rect);
int painter_font_height(QPainter& painter);
// The text with (x, y) the top-left corner of its line (the baseline one ascent below).
void draw_text_at(QPainter& painter, int x, int y, const QString& text);
int painter_text_width(QPainter& painter, const QString& text);
