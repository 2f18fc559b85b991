/*
 * Lays out, paints and hit-tests the pieces of a document. During layout one LayoutCursor passes
 * from item to item: an item takes its x and y from it, those with a width push it right, and a
 * line break moves it to the next row. Painting, caret drawing and point queries then read the
 * stored positions, so they need a current layout. Items reach back to their owner for font
 * metrics, selection ends, preferred x and scroll offset.
 */
#include "core/cedit/citem.h"

#include <QPainter>
#include <QWidget>
#include <algorithm>

#include "core/cedit/cedit.h"
#include "core/paint_functions.h"

namespace kvedit {

namespace {

void fill_selection(PaintContext& ctx, const CEdit* editor, int x, int y, int w, int h)
{
    if (w <= 0)
        return;
    const unsigned char* c = editor->selection_color;
    fill_rect_rgb(ctx.painter, QPoint(x - ctx.scroll_x, y - ctx.scroll_y), QSize(w, h), c[0], c[1], c[2]);
}

}  // namespace

void CItem::draw_caret(PaintContext& ctx, int offset, bool visible)
{
    if (!visible)
        return;
    // Offsets spread evenly over the width: in a tab at x 12 and 20 pixels wide, offset 0 gives 12
    // and offset 1 gives 32. An item of length 0 would divide by zero, so it uses its left edge.
    const int cx = length() < 1 ? x : x + offset * width / length();
    fill_rect_rgb(ctx.painter, QPoint(cx - ctx.scroll_x, y - ctx.scroll_y), QSize(1, height), 0, 0, 0);
}

QPointF CItem::point_of(int offset) const
{
    if (length() < 1)
        return QPointF(x, y);
    return QPointF(x + offset * width / length(), y);
}

int CItem::offset_at(QPointF point) const
{
    if (width <= 0)
        return start;
    // The division truncates: with width 32 and length 1, a point 31 pixels in still gives 0. The
    // clamp then catches points beside the item.
    const long long beside = static_cast<long long>(point.x() - x) * length() / width;
    return start + static_cast<int>(std::clamp<long long>(beside, 0, length()));
}

void CTextItem::layout(LayoutCursor& cursor)
{
    // The 20 is a text item's height, so a row whose lower edge just reaches measure_top already
    // counts as near.
    const bool near = cursor.y + 20 >= cursor.measure_top && cursor.y <= cursor.measure_bottom;
    // Width 0 means not sized since the text was set. A measured width is kept when its row moves
    // far away; only an estimate is replaced.
    if (width == 0 || (estimated && near)) {
        // Shaping text is what layout spends its time on: far rows take an estimate, which
        // moves nothing vertically, and are measured once they come near the view.
        estimated = !near;
        width = near ? prefix_width(length()) : length() * owner->metrics().averageCharWidth();
        height = 20;
    }
    x = cursor.x;
    y = cursor.y;
    cursor.x += width;
}

void CTextItem::paint(PaintContext& ctx)
{
    // Selection ends relative to this item: with start 10, length 5 and a selection from 12 to 30
    // they are 2 and 20, clipped below to 2 and 5.
    const int lo = std::min(owner->caret, owner->anchor) - start;
    const int hi = std::max(owner->caret, owner->anchor) - start;
    const int s = std::max(lo, 0);
    const int e = std::min(hi, length());
    if (lo != hi && s < e) {
        const int sx = x + prefix_width(s);
        fill_selection(ctx, owner, sx, y, x + prefix_width(e) - sx, height);
    }
    ctx.painter.drawText(x - ctx.scroll_x, y + owner->metrics().height() - ctx.scroll_y, content);
}

void CTextItem::draw_caret(PaintContext& ctx, int offset, bool visible)
{
    if (!visible)
        return;
    const int cx = x + prefix_width(std::clamp(offset, 0, length()));
    fill_rect_rgb(ctx.painter, QPoint(cx - ctx.scroll_x, y - ctx.scroll_y), QSize(1, height), 0, 0, 0);
}

QPointF CTextItem::point_of(int offset) const
{
    return QPointF(x + prefix_width(std::clamp(offset, 0, length())), y);
}

// Ignores the point and searches by the owner's preferred_x, which must already hold the wanted
// column.
int CTextItem::offset_at(QPointF) const
{
    const QFontMetrics& metrics = owner->metrics();
    // Widths grow with n: a binary search finds the largest prefix left of preferred_x.
    int lo = 0;
    int hi = length();
    if (x + prefix_width(0) > owner->preferred_x)
        return start;
    while (lo < hi) {
        // Rounding up keeps the loop moving: with lo 3 and hi 4, mid is 4, so one bound always
        // changes. Rounding down could repeat 3 forever.
        const int mid = (lo + hi + 1) / 2;
        if (x + metrics.horizontalAdvance(content.left(mid)) <= owner->preferred_x)
            lo = mid;
        else
            hi = mid - 1;
    }
    return start + lo;
}

CItem* CTextItem::split(int offset)
{
    if (offset <= 0 || offset >= length())
        return nullptr;
    // The tail is copied before set_text overwrites content: "abcde" split at 2 keeps "ab" and
    // returns "cde". The new item's start is still 0, and the caller must take the item.
    auto* rest = new CTextItem(owner, content.mid(offset));
    set_text(content.left(offset));
    return rest;
}

void CTextItem::set_text(const QString& text)
{
    content = text;
    width = 0;
    estimated = false;
}

int CTextItem::prefix_width(int n) const
{
    if (n <= 0)
        return 0;
    return owner->metrics().horizontalAdvance(n >= length() ? content : content.left(n));
}

void CLineItem::layout(LayoutCursor& cursor)
{
    height = 20;
    x = cursor.x;
    y = cursor.y;
    // A widget on this row may have raised line_height, so the row's own value is used before the
    // default returns for the next one.
    cursor.y += cursor.line_height;
    cursor.line_height = cursor.default_line_height;
    cursor.x = 0;
}

void CTabItem::layout(LayoutCursor& cursor)
{
    x = cursor.x;
    y = cursor.y;
    height = 20;
    // Never zero wide: at x 40 the tab takes 24 pixels, at x 64 a full 32.
    width = 32 - x % 32;
    cursor.x += width;
}

void CTabItem::paint(PaintContext& ctx)
{
    const int lo = std::min(owner->caret, owner->anchor);
    const int hi = std::max(owner->caret, owner->anchor);
    if (lo <= start && hi >= start + 1)
        fill_selection(ctx, owner, x, y, width, height);
}

void CEofItem::layout(LayoutCursor& cursor)
{
    x = cursor.x;
    y = cursor.y;
}

void CEofItem::paint(PaintContext& ctx)
{
    ctx.painter.drawText(x - ctx.scroll_x, y + owner->metrics().height() - ctx.scroll_y, QStringLiteral("[EOF]"));
}

CWidgetItem::CWidgetItem(CEdit* owner, QWidget* widget) : CItem(owner), widget(widget)
{
    widget->setParent(owner);
}

CWidgetItem::~CWidgetItem()
{
    // The QPointer is null once Qt has destroyed the widget, and a parented widget is left to its
    // parent, so neither is deleted twice.
    if (widget && !widget->parent())
        delete widget.data();
}

void CWidgetItem::layout(LayoutCursor& cursor)
{
    x = cursor.x;
    y = cursor.y;
    if (!widget)
        return;
    width = widget->width();
    height = widget->height();
    cursor.x += width;
    cursor.line_height = std::max(cursor.line_height, height);
    widget->setGeometry(x - owner->scroll_x, y - owner->scroll_y, width, height);
}

void CWidgetItem::on_scrolled()
{
    if (!widget)
        return;
    const QRect visible(owner->scroll_x, owner->scroll_y, owner->width(), owner->height());
    const QRect here(x, y, width, height);
    // Where the widget still sits on screen, in document coordinates at the new offset. Without
    // this test a widget scrolling out of view would stay at its old place.
    const QRect shown = widget->geometry().translated(owner->scroll_x, owner->scroll_y);
    if (visible.intersects(here) || visible.intersects(shown))
        widget->move(x - owner->scroll_x, y - owner->scroll_y);
}

void CWidgetItem::on_inserted(int)
{
    if (widget)
        widget->show();
}

void CWidgetItem::on_removed(int)
{
    if (widget)
        widget->hide();
}

}  // namespace kvedit
