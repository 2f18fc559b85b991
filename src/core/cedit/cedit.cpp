/*
 * Edits text kept as a list of items (text runs, tabs, line ends and a closing end item), where a
 * position is an offset over the summed item lengths. Keys, clipboard and input method all change
 * the text through replace_range, which cuts items at the range ends, swaps the middle and returns
 * a record that can reverse the change. Undo and redo apply such records and keep the inverse on
 * the other stack. Lookups by position rely on each item's start, so update_starts or layout must
 * run after a change before item_holding is used. Layout is lazy: changes set layout_dirty and the
 * next query or paint does the work.
 */
#include "core/cedit/cedit.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QTextFormat>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace kvedit {

namespace {

// The records own the items they took out of the text, so those are freed here too.
void delete_all(std::vector<CUndo*>& records)
{
    for (CUndo* record : records)
        delete record;
    records.clear();
}

// Cuts the item holding the position so that an item starts there (when the item can be cut).
void split_at(CEdit* editor, int position)
{
    const int index = editor->item_holding(position);
    CItem* item = editor->items[static_cast<size_t>(index)];
    // For an item that starts at 5 and a position of 8 the cut is at offset 3, and the new item
    // starts at 8. Null means there is nothing to cut, and the list stays as it is.
    CItem* rest = item->split(position - item->start);
    if (!rest)
        return;
    editor->items.insert(editor->items.begin() + index + 1, rest);
    rest->on_inserted(index + 1);
    // Starts are renewed at once because replace_range cuts a second time and looks the item up by
    // position.
    editor->update_starts();
}

// Looks at the first character only; empty text counts as control text, so the text.at(0) is never
// reached for it.
bool is_control_text(const QString& text)
{
    return text.isEmpty() || text.at(0).category() == QChar::Other_Control;
}

}  // namespace

// The record owns the removed items until apply hands them back to the editor.
CUndoReplace::~CUndoReplace()
{
    for (CItem* item : removed)
        delete item;
}

// Typing "ab" at 4 leaves a record with start 4, end 6 and nothing removed. Applying it takes "ab"
// out and returns a record with start 4, end 4 that holds "ab". The list is cleared afterwards
// because the editor owns those items again; otherwise the destructor would delete items still in
// the text.
CUndo* CUndoReplace::apply()
{
    CUndoReplace* inverse = replace_range(editor, start, end, removed);
    removed.clear();
    return inverse;
}

CEdit::CEdit(QWidget* parent) : CWidget(parent), font_metrics(font())
{
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    // The end item is there from the start and stays last. Lookups fall back on it, and the loops
    // that search forward for a line end have no bounds check because it stops them.
    items.push_back(new CEofItem(this));
    items.back()->on_inserted(0);
}

CEdit::~CEdit()
{
    for (CItem* item : items)
        delete item;
    items.clear();
    delete_all(undo_stack);
    delete_all(redo_stack);
}

void CEdit::changeEvent(QEvent* event)
{
    CWidget::changeEvent(event);
    if (event->type() != QEvent::FontChange)
        return;
    font_metrics = QFontMetrics(font());
    // Widths measured with the old font no longer hold; they are reset before the layout runs
    // again.
    for (CItem* item : items)
        if (auto* text = dynamic_cast<CTextItem*>(item))
            text->width = 0;
    layout_dirty = true;
    update();
}

// Renews the positions without measuring anything, for code that needs lookups but no coordinates.
void CEdit::update_starts()
{
    int position = 0;
    for (CItem* item : items) {
        item->start = position;
        position += item->length();
    }
}

void CEdit::layout()
{
    if (!layout_dirty)
        return;
    layout_dirty = false;
    content_width = 0;
    content_height = 0;
    LayoutCursor cursor;
    // The band handed to the items reaches one view height above and below the visible part: with
    // height 300 and scroll_y 1000 it runs from 700 to 1600. Scrolling moves it, which is why
    // tell_scrolled marks the layout dirty.
    cursor.measure_top = scroll_y - height();
    cursor.measure_bottom = scroll_y + 2 * height();
    int position = 0;
    for (CItem* item : items) {
        item->start = position;
        item->layout(cursor);
        position += item->length();
        content_width = std::max(content_width, item->x + item->width);
        content_height = std::max(content_height, item->y + item->height);
    }
}

// With lengths 3, 1 and 4, position 3 gives the second item, since the first ends at 3 and not
// past it. A position at or after the end of the text gives the last item. Starts must be up to
// date.
int CEdit::item_holding(int position) const
{
    // Starts ascend: the first item ending past the position.
    auto it = std::upper_bound(items.begin(), items.end(), position,
                               [](int p, const CItem* item) { return item->start + item->length() > p; });
    return it == items.end() ? static_cast<int>(items.size()) - 1 : static_cast<int>(it - items.begin());
}

// Finds the first item that starts at or after the position, so the text must have been cut there
// before. The end item is left out of the search and is the answer when no other fits, so an
// insertion at this index never lands behind it.
int CEdit::item_index_of(int position) const
{
    const auto last = items.end() - 1;
    auto it = std::lower_bound(items.begin(), last, position,
                               [](const CItem* item, int p) { return item->start < p; });
    return static_cast<int>(it - items.begin());
}

// Takes ownership of the record. When the stack is over the limit the oldest records go first,
// along with the items they hold.
void CEdit::push_undo(CUndo* record, bool new_edit)
{
    // A new edit makes the redo records stale: their positions no longer hold what they removed.
    if (new_edit && !keep_redo)
        delete_all(redo_stack);
    while (static_cast<int>(undo_stack.size()) > undo_limit) {
        delete undo_stack.front();
        undo_stack.erase(undo_stack.begin());
    }
    undo_stack.push_back(record);
}

void CEdit::undo()
{
    while (!undo_stack.empty()) {
        CUndo* record = undo_stack.back();
        undo_stack.pop_back();
        // Markers pass to the other stack without ending the step, so one call reverses one real
        // edit, however many markers lie above it.
        if (record->is_marker()) {
            redo_stack.push_back(record);
            continue;
        }
        // The record is already off the stack, because apply runs replace_range and that calls the
        // listeners. After apply it holds no items, and deleting it leaves the text alone.
        CUndo* inverse = record->apply();
        delete record;
        if (inverse)
            redo_stack.push_back(inverse);
        return;
    }
}

void CEdit::redo()
{
    while (!redo_stack.empty()) {
        CUndo* record = redo_stack.back();
        redo_stack.pop_back();
        if (record->is_marker()) {
            undo_stack.push_back(record);
            continue;
        }
        CUndo* inverse = record->apply();
        delete record;
        // Pushed as no new edit, so the redo records still waiting are kept.
        if (inverse)
            push_undo(inverse, false);
        return;
    }
}

void CEdit::tell_changed()
{
    // A copy is walked, so a listener may add or remove entries in the list during its call.
    const std::vector<CEditListener*> copy = listeners;
    for (CEditListener* listener : copy)
        listener->on_changed();
}

void CEdit::tell_scrolled()
{
    layout_dirty = true;  // rows coming near the view are measured
    for (CItem* item : items)
        item->on_scrolled();
    const std::vector<CEditListener*> copy = listeners;
    for (CEditListener* listener : copy)
        listener->on_scrolled();
}

void CEdit::ensure_visible()
{
    const QPointF p = point_of_position(this, caret);
    const int cx = static_cast<int>(p.x());
    const int cy = static_cast<int>(p.y());
    const int old_x = scroll_x;
    const int old_y = scroll_y;
    // With height 300, scroll_y 0 and the caret at y 290, 290 is past 280 and scroll_y becomes 10.
    // Sideways the jump is larger: with width 400 and the caret at x 390, scroll_x becomes 40, so
    // the next few characters fit without another scroll. Upward and leftward jumps stop at 0.
    if (cy < scroll_y)
        scroll_y = std::max(cy - 20, 0);
    else if (cy > height() + scroll_y - 20)
        scroll_y = cy - height() + 20;
    if (cx < scroll_x)
        scroll_x = std::max(cx - 50, 0);
    else if (cx > scroll_x + width() - 20)
        scroll_x = cx - width() + 50;
    if (scroll_x != old_x || scroll_y != old_y)
        tell_scrolled();
}

void CEdit::move_caret(int position, bool extend)
{
    caret = position;
    if (!extend)
        anchor = caret;
    // Sideways moves set the column that move_vertically aims for. That method leaves it
    // unchanged, so the caret comes back to its column after crossing a shorter row.
    preferred_x = static_cast<int>(point_of_position(this, caret).x());
    ensure_visible();
    update();
}

// Finds the item range of the neighbouring row, row_start to row_end, the latter being its line
// end, then picks the item under preferred_x. Returns false on the first or last row with caret
// and anchor unchanged; page and wheelEvent stop on that.
bool CEdit::move_vertically(bool down, bool extend)
{
    layout();
    const int holding = item_holding(caret);
    int row_start = 0;
    int row_end = 0;
    if (down) {
        int end = holding;
        while (!items[static_cast<size_t>(end)]->is_line_end())
            ++end;
        if (items[static_cast<size_t>(end)]->is_end_marker())
            return false;
        row_start = end + 1;
        row_end = row_start;
        while (!items[static_cast<size_t>(row_end)]->is_line_end())
            ++row_end;
    } else {
        // The search backward from the caret's item meets the line end that closes the row above;
        // if there is none, the caret is on the first row.
        row_end = holding - 1;
        while (row_end >= 0 && !items[static_cast<size_t>(row_end)]->is_line_end())
            --row_end;
        if (row_end < 0)
            return false;
        row_start = row_end;
        while (row_start > 0 && !items[static_cast<size_t>(row_start - 1)]->is_line_end())
            --row_start;
    }
    // Takes the last item of the row that does not start to the right of the wanted column: with
    // items at x 0, 40 and 90 and preferred_x 60, the one at 40. The first item is taken if none
    // fits.
    int target = row_end;
    while (target > row_start && items[static_cast<size_t>(target)]->x > preferred_x)
        --target;
    const CItem* item = items[static_cast<size_t>(target)];
    caret = item->offset_at(QPointF(preferred_x, item->y));
    if (!extend)
        anchor = caret;
    ensure_visible();
    update();
    return true;
}

// Steps row by row until the caret has moved half the view height: with height 300 and rows of 20
// that is 8 rows, 160 against 150. It also ends when a step leaves the caret point where it was.
void CEdit::page(bool down, bool extend)
{
    const QPointF first = point_of_position(this, caret);
    QPointF last = first;
    while (move_vertically(down, extend)) {
        const QPointF now = point_of_position(this, caret);
        if (now == last || std::abs(now.y() - first.y()) >= height() / 2)
            break;
        last = now;
    }
}

// The point is in content coordinates, with the scroll offset already added. It lays out first,
// because the item rectangles are compared directly.
void CEdit::place_caret(QPointF point, bool extend)
{
    layout();
    const int px = static_cast<int>(point.x());
    const int py = static_cast<int>(point.y());
    const CItem* found = nullptr;
    for (const CItem* item : items) {
        if (px >= item->x && px < item->x + item->width && py >= item->y && py < item->y + item->height) {
            found = item;
            break;
        }
    }
    // Outside every item, the one nearest by its left or right edge is taken from the row at that
    // height. For x 130 and items spanning 0-40 and 40-100 the distances are 90 and 30, so the
    // second wins. With no row at that height the caret stays.
    if (!found) {
        int best = 0;
        for (const CItem* item : items) {
            if (py < item->y || py >= item->y + item->height)
                continue;
            const int d = std::min(std::abs(static_cast<int>(point.x() - item->x)),
                                   std::abs(static_cast<int>(point.x() - (item->x + item->width))));
            if (!found || d < best) {
                found = item;
                best = d;
            }
        }
    }
    if (!found)
        return;
    // The clicked x is kept, not the caret's, so moving up or down afterwards follows the place of
    // the click.
    preferred_x = std::max(px, 0);
    caret = found->offset_at(point);
    if (!extend)
        anchor = caret;
    ensure_visible();
    update();
}

void CEdit::on_left_down(int x, int y)
{
    place_caret(QPointF(x + scroll_x, y + scroll_y), shift_held);
}

void CEdit::on_left_drag(int x, int y)
{
    place_caret(QPointF(x + scroll_x, y + scroll_y), true);
}

// A selection wins over the given range, so Backspace and Delete remove just the selection when
// there is one.
void CEdit::delete_selection_or(int from, int to)
{
    if (caret != anchor)
        replace_with_item(this, caret, anchor, nullptr);
    else
        replace_with_item(this, from, to, nullptr);
}

void CEdit::control_key(QKeyEvent* event)
{
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    switch (event->key()) {
    case Qt::Key_Z:
        shift ? redo() : undo();
        return;
    case Qt::Key_C:
    case Qt::Key_X:
        // Without a selection both keys leave the clipboard as it is.
        if (caret == anchor)
            return;
        QGuiApplication::clipboard()->setText(range_text(this, caret, anchor));
        if (event->key() == Qt::Key_X)
            replace_with_item(this, caret, anchor, nullptr);
        return;
    case Qt::Key_V: {
        const QString text = QGuiApplication::clipboard()->text();
        if (!text.isEmpty())
            insert_text(this, caret, anchor, text);
        return;
    }
    default:
        return;
    }
}

void CEdit::keyPressEvent(QKeyEvent* event)
{
    // A key press ends the tie to the composing item: its text stays as ordinary text, and the
    // next preedit starts an item of its own.
    composing = nullptr;
    if (event->modifiers() & Qt::ControlModifier) {
        control_key(event);
        return;
    }
    const bool extend = event->modifiers() & Qt::ShiftModifier;
    // The cases below look items up by position and read their starts without a layout.
    update_starts();
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        replace_with_item(this, caret, anchor, new CLineItem(this));
        return;
    case Qt::Key_Tab:
        replace_with_item(this, caret, anchor, new CTabItem(this));
        return;
    case Qt::Key_Backspace:
        if (caret != anchor || caret > 0)
            delete_selection_or(caret - 1, caret);
        return;
    case Qt::Key_Delete:
        if (caret != anchor || caret < total_length(this))
            delete_selection_or(caret, caret + 1);
        return;
    // At either end the caret stays, but the selection collapses as with every other move.
    case Qt::Key_Left:
        move_caret(caret > 0 ? caret - 1 : caret, extend);
        return;
    case Qt::Key_Right:
        move_caret(caret < total_length(this) ? caret + 1 : caret, extend);
        return;
    case Qt::Key_Home: {
        int index = item_holding(caret);
        while (index > 0 && !items[static_cast<size_t>(index - 1)]->is_line_end())
            --index;
        move_caret(items[static_cast<size_t>(index)]->start, extend);
        return;
    }
    case Qt::Key_End: {
        int index = item_holding(caret);
        while (!items[static_cast<size_t>(index)]->is_line_end())
            ++index;
        // The start of the line-end item is the position just before the break, so the caret stays
        // on its row.
        move_caret(items[static_cast<size_t>(index)]->start, extend);
        return;
    }
    case Qt::Key_Up:
    case Qt::Key_Down:
        move_vertically(event->key() == Qt::Key_Down, extend);
        return;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        page(event->key() == Qt::Key_PageDown, extend);
        return;
    default:
        // Keys without a character of the text (Escape, function keys) type nothing.
        if (!is_control_text(event->text()))
            insert_text(this, caret, anchor, event->text());
        return;
    }
}

void CEdit::wheelEvent(QWheelEvent* event)
{
    const int d = event->angleDelta().y();
    if (d == 0)
        return;
    const bool down = d < 0;
    // Rounds up to whole units of 120: a delta of 1 gives 1, 120 gives 1 and 121 gives 2.
    const int steps = down ? (-d - 1) / 120 + 1 : (d - 1) / 120 + 1;
    const int first_scroll = scroll_y;
    for (int step = 0; step < steps && scroll_y == first_scroll; ++step) {
        // The wheel moves the caret row by row until ensure_visible changes scroll_y, so the caret
        // travels with the view and a selection collapses. The break ends the loop at the first or
        // last row, where scroll_y would never change.
        while (scroll_y == first_scroll) {
            const int before = caret;
            if (!move_vertically(down, false) || caret == before)
                break;
        }
    }
    event->accept();
}

void CEdit::paintEvent(QPaintEvent*)
{
    layout();
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    painter.setFont(font());
    painter.setPen(Qt::black);
    PaintContext ctx{painter, scroll_x, scroll_y};
    const int w = width();
    const int h = height();
    for (CItem* item : items) {
        if (item->y > h + scroll_y)
            break;  // rows only go down
        if (item->x + item->width >= scroll_x && scroll_x + w >= item->x && item->y + item->height >= scroll_y)
            item->paint(ctx);
    }
    const int index = item_holding(caret);
    CItem* holder = items[static_cast<size_t>(index)];
    holder->draw_caret(ctx, caret - holder->start, true);
    // Kept for inputMethodQuery, which is const and cannot run the layout itself.
    caret_point = point_of_position(this, caret);
}

// Needs a composing item whose record is current_undo. Moving the record's end along, for example
// to 7 for three characters from 4, lets a single undo take out the whole composition instead of
// one step per preedit change.
void CEdit::set_composing_text(const QString& text)
{
    composing->set_text(text);
    current_undo->end = current_undo->start + text.size();
    layout_dirty = true;
}

void CEdit::cancel_composition()
{
    if (!composing)
        return;
    composing = nullptr;
    // If another edit was pushed since, the text stays, because the record on top is no longer the
    // composition's.
    if (undo_stack.empty() || undo_stack.back() != current_undo)
        return;
    CUndoReplace* record = current_undo;
    undo_stack.pop_back();
    // Applying the record also brings back a selection that the composition had replaced. The
    // inverse is deleted, not put on the redo stack, and the composed text goes with it.
    delete record->apply();
    delete record;
    // The apply above made current_undo point to the inverse just deleted.
    current_undo = nullptr;
}

void CEdit::inputMethodEvent(QInputMethodEvent* event)
{
    const QString preedit = event->preeditString();
    const QString commit = event->commitString();
    int cursor_offset = preedit.size();
    int highlight_start = -1;
    int highlight_length = 0;
    for (const QInputMethodEvent::Attribute& attribute : event->attributes()) {
        if (attribute.type == QInputMethodEvent::Cursor)
            cursor_offset = attribute.start;
        if (attribute.type == QInputMethodEvent::TextFormat &&
            attribute.value.value<QTextFormat>().background().style() == Qt::SolidPattern) {
            highlight_start = attribute.start;
            highlight_length = attribute.length;
        }
    }
    // The composing item is ours only while its edit is the last one.
    if (composing && (undo_stack.empty() || undo_stack.back() != current_undo))
        composing = nullptr;
    event->accept();
    // An event without either text means that the composition was given up.
    if (commit.isEmpty() && preedit.isEmpty()) {
        cancel_composition();
        update();
        tell_changed();
        return;
    }
    if (!commit.isEmpty()) {
        if (composing) {
            // The committed text replaces the preedit inside the same item and record, so it stays
            // one undo step. A preedit in the same event then starts a new item behind it.
            set_composing_text(commit);
            caret = anchor = current_undo->end;
            preferred_x = static_cast<int>(point_of_position(this, caret).x());
            update();
            composing = nullptr;
            tell_changed();
        } else {
            insert_text(this, caret, anchor, commit);
        }
    }
    if (preedit.isEmpty())
        return;
    if (composing) {
        set_composing_text(preedit);
    } else {
        auto* item = new CTextItem(this, preedit);
        // composing is set after the replacement, which clears it if the old composing item lies
        // in the range. The call also makes current_undo the record that set_composing_text and
        // the caret lines below rely on.
        replace_with_item(this, caret, anchor, item);
        composing = item;
    }
    const int start = current_undo->start;
    // A stretch with a solid background, as input methods mark the active clause, is shown as the
    // selection; otherwise the caret goes to the reported cursor, held within the preedit.
    if (highlight_start < 0) {
        caret = anchor = start + std::clamp(cursor_offset, 0, static_cast<int>(preedit.size()));
    } else {
        caret = start + highlight_start;
        anchor = caret + highlight_length;
    }
    preferred_x = static_cast<int>(point_of_position(this, caret).x());
    update();
    tell_changed();
}

QVariant CEdit::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // Uses the caret point of the last paint, moved from content to widget coordinates.
    if (query == Qt::ImCursorRectangle)
        return QRect(static_cast<int>(caret_point.x()) - scroll_x, static_cast<int>(caret_point.y()) - scroll_y, 100, 20);
    if (query == Qt::ImFont)
        return font();
    return QVariant();
}

// The ends may come in either order. Replacing 2 to 4 of "hello" with "X" cuts it into "he", "ll"
// and "o", moves "ll" to the record and leaves "he", "X", "o" with start 2 and end 3. The editor
// takes over the items passed in; the caller owns the returned record.
CUndoReplace* replace_range(CEdit* editor, int a, int b, const std::vector<CItem*>& items)
{
    const int lo = std::min(a, b);
    const int hi = std::max(a, b);
    auto* record = new CUndoReplace(editor);
    editor->current_undo = record;
    editor->update_starts();
    split_at(editor, lo);
    if (hi != lo)
        split_at(editor, hi);
    const int from = editor->item_index_of(lo);
    if (hi != lo) {
        const int to = editor->item_index_of(hi);
        for (int i = from; i < to; ++i) {
            CItem* item = editor->items[static_cast<size_t>(i)];
            // The item now belongs to the record and may be deleted with it, so the editor must
            // not go on composing in it.
            if (item == editor->composing)
                editor->composing = nullptr;
            item->on_removed(i);
            record->removed.push_back(item);
        }
        editor->items.erase(editor->items.begin() + from, editor->items.begin() + to);
    }
    editor->items.insert(editor->items.begin() + from, items.begin(), items.end());
    int end = lo;
    for (size_t i = 0; i < items.size(); ++i) {
        items[i]->on_inserted(from + static_cast<int>(i));
        end += items[i]->length();
    }
    record->start = lo;
    record->end = end;
    editor->caret = editor->anchor = end;
    // Must come before point_of_position: the layout it triggers renews the starts, which are
    // stale after the erase and insert.
    editor->layout_dirty = true;
    editor->preferred_x = static_cast<int>(point_of_position(editor, end).x());
    editor->ensure_visible();
    editor->update();
    editor->tell_changed();
    return record;
}

// One record covers removal and insertion, so typing over a selection is undone in one step.
// Listeners have been told of the change before the record reaches the undo stack.
void replace_items(CEdit* editor, int a, int b, const std::vector<CItem*>& items)
{
    editor->push_undo(replace_range(editor, a, b, items), true);
}

void replace_with_item(CEdit* editor, int a, int b, CItem* item)
{
    replace_items(editor, a, b, item ? std::vector<CItem*>{item} : std::vector<CItem*>{});
}

// Cuts the text at tabs and line breaks: "a", CR, LF, "b", tab, "c" becomes five items in one undo
// step. Empty runs make no item, and empty text just removes the range.
void insert_text(CEdit* editor, int a, int b, const QString& text)
{
    std::vector<CItem*> items;
    int run = 0;
    const auto close_run = [&](int at) {
        if (at > run)
            items.push_back(new CTextItem(editor, text.mid(run, at - run)));
    };
    for (int i = 0; i < text.size(); ++i) {
        const ushort c = text.at(i).unicode();
        if (c != 9 && c != 10 && c != 13)
            continue;
        close_run(i);
        if (c == 9) {
            items.push_back(new CTabItem(editor));
        } else {
            items.push_back(new CLineItem(editor));
            // CR followed by LF is one line end, so the LF is skipped.
            if (c == 13 && i + 1 < text.size() && text.at(i + 1).unicode() == 10)
                ++i;
        }
        run = i + 1;
    }
    close_run(text.size());
    replace_items(editor, a, b, items);
}

QString range_text(CEdit* editor, int a, int b)
{
    if (a == b)
        return QString();
    const int lo = std::min(a, b);
    const int hi = std::max(a, b);
    editor->update_starts();
    const int first = editor->item_holding(lo);
    // When the range ends on an item boundary this is the item after it, and left(0) adds nothing
    // from it.
    const int last = editor->item_holding(hi);
    const CItem* head = editor->items[static_cast<size_t>(first)];
    if (first == last)
        return head->text().mid(lo - head->start, hi - lo);
    QString text = head->text().mid(lo - head->start);
    for (int i = first + 1; i < last; ++i)
        text += editor->items[static_cast<size_t>(i)]->text();
    const CItem* tail = editor->items[static_cast<size_t>(last)];
    return text + tail->text().left(hi - tail->start);
}

QPointF point_of_position(CEdit* editor, int position)
{
    editor->layout();
    const int index = editor->item_holding(position);
    const CItem* item = editor->items[static_cast<size_t>(index)];
    // False only when the position is at or past the end of the text, where item_holding fell back
    // on the last item; its own origin is used then.
    if (item->start + item->length() > position)
        return item->point_of(position - item->start);
    return item->point_of(0);
}

// Sums the lengths and not the starts, so it is right even while the starts are stale.
int total_length(const CEdit* editor)
{
    int sum = 0;
    for (const CItem* item : editor->items)
        sum += item->length();
    return sum;
}

}  // namespace kvedit
