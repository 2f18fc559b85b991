#pragma once
// The program's own text editor widget: a document of items (citem.h) with a caret and a
// selection, edited only through replace_items, which records every edit for undo. Keys, the
// mouse, the wheel, the input method's composition and the clipboard (plain text) all end in it.
//
// This folder holds the program's own text editor (namespace kvedit): the document is a list of
// items (citem: text runs, line breaks, tabs at 32-pixel stops, embedded widgets, the end marker
// that is never removed; positions count one unit per character, break, tab or widget); CEdit
// (cedit) holds it with the caret, the selection and the undo and redo stacks, and every change
// goes through one path, replace_items, which splits the items at the range's ends, moves the
// replaced items into a CUndoReplace record and inserts the new ones, so undoing is replacing again
// with the record's items (the inverse goes on the other stack; a new edit empties the redo stack,
// at most 1001 records are kept); keys, the clipboard's plain text, mouse placement (each item's
// offset_at stays within the item), the wheel and the input method's composition (one record,
// extended while composing, taken out again when the composition is cancelled) all end in it;
// layout runs lazily before any geometric query, and shapes only the text of rows near the view
// (farther rows take an estimate from the font's average width, which moves nothing vertically,
// until scrolling brings them near). Edit (edit.h) puts it in a scroll area whose bars follow its
// offset.
#include <QFontMetrics>
#include <QPointF>
#include <QString>
#include <vector>

#include "core/cedit/citem.h"
#include "core/cwidget.h"

namespace kvedit {

class CEdit;

class CUndo {
public:
    virtual ~CUndo() = default;
    // A marker is moved between the stacks without being applied.
    virtual bool is_marker() const { return false; }
    // Reverts the change; answers the record that reverts the revert (or null).
    virtual CUndo* apply() = 0;
};

// The items from start to end replaced the items in removed (owned here until applied).
class CUndoReplace : public CUndo {
public:
    explicit CUndoReplace(CEdit* editor) : editor(editor) {}
    ~CUndoReplace() override;
    CUndo* apply() override;

    CEdit* editor;
    int start = 0;
    int end = 0;
    std::vector<CItem*> removed;
};

class CEditListener {
public:
    virtual ~CEditListener() = default;
    virtual void on_scrolled() {}
    virtual void on_changed() {}
};

class CEdit : public CWidget {
public:
    explicit CEdit(QWidget* parent = nullptr);
    ~CEdit() override;

    // Lays the items out when positions are stale.
    void layout();
    void undo();
    void redo();
    // Scrolls so that the caret shows; tells items and listeners when the offset changed.
    void ensure_visible();
    // The index of the item holding the position: the first whose start plus length exceeds it,
    // else the last. Item starts must be current (layout or update_starts).
    int item_holding(int position) const;
    // The index new items go in at: the first item (but the last) starting at or after the
    // position, else the last.
    int item_index_of(int position) const;
    // Sets every item's start from the lengths before it.
    void update_starts();
    // Places the caret at a document point (the selection extended when asked).
    void place_caret(QPointF point, bool extend);
    // One row up or down, keeping preferred_x; false when there is no row there.
    bool move_vertically(bool down, bool extend);

    // Pushes an edit's record, dropping the oldest beyond undo_limit; a new edit (not an undo or
    // redo) empties the redo stack.
    void push_undo(CUndo* record, bool new_edit);
    void tell_changed();
    void tell_scrolled();

    void on_left_down(int x, int y) override;
    void on_left_drag(int x, int y) override;
    // Another height measures other rows exactly.
    void on_resize_ex(int, int) override { layout_dirty = true; }
    // The caret rectangle (Qt::ImCursorRectangle, formerly ImMicroFocus) and the font.
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

    // The editor font's metrics, kept while the font stays.
    const QFontMetrics& metrics() const { return font_metrics; }

    CTextItem* composing = nullptr;
    CUndoReplace* current_undo = nullptr;
    std::vector<CItem*> items;
    int caret = 0;
    int anchor = 0;
    int preferred_x = 0;
    int scroll_x = 0;
    int scroll_y = 0;
    int content_width = 0;
    int content_height = 0;
    QPointF caret_point;
    int undo_limit = 1000;
    bool keep_redo = false;
    unsigned char selection_color[3] = {210, 210, 240};
    bool layout_dirty = true;
    std::vector<CUndo*> undo_stack;
    std::vector<CUndo*> redo_stack;
    std::vector<CEditListener*> listeners;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent*) override {}
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    // Tab is a key of the text, not a focus move.
    bool focusNextPrevChild(bool) override { return false; }
    // A new font measures every text again.
    void changeEvent(QEvent* event) override;

private:
    void control_key(QKeyEvent* event);
    void move_caret(int position, bool extend);
    void delete_selection_or(int from, int to);
    void page(bool down, bool extend);
    // The composing item shows the text; the edit that made it now ends after it.
    void set_composing_text(const QString& text);
    // Takes the composition out again, leaving the document as it was before it began.
    void cancel_composition();

    QFontMetrics font_metrics;
};

// Replaces the range between a and b (either order) by the items as one undoable edit; the caret
// and the anchor go after them. The editor takes the items.
void replace_items(CEdit* editor, int a, int b, const std::vector<CItem*>& items);
// The same with one item, or none to delete the range.
void replace_with_item(CEdit* editor, int a, int b, CItem* item);
// Replaces the range by the items parsed from the text: TAB a tab, CR LF, CR or LF a line break,
// every other run a text item.
void insert_text(CEdit* editor, int a, int b, const QString& text);
// The range's text: line breaks "\n", tabs "\t", widgets "?".
QString range_text(CEdit* editor, int a, int b);
QPointF point_of_position(CEdit* editor, int position);
int total_length(const CEdit* editor);
// Does the replacement without recording it: answers the record that reverts it.
CUndoReplace* replace_range(CEdit* editor, int a, int b, const std::vector<CItem*>& items);

}  // namespace kvedit
