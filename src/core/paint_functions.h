#pragma once
// One way for every custom widget to fill a rectangle, measure text and draw text by its
// top-left corner, over a painter already open on the widget.
#include <QPoint>
#include <QSize>
#include <QString>

class QPainter;

void fill_rect_rgb(QPainter& painter, QPoint top_left, QSize size, unsigned char r, unsigned char g, unsigned char b);
int painter_font_height(QPainter& painter);
// The text with (x, y) the top-left corner of its line (the baseline one ascent below).
void draw_text_at(QPainter& painter, int x, int y, const QString& text);
int painter_text_width(QPainter& painter, const QString& text);
