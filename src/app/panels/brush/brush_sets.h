#pragma once
// Holds QBrushSetPanel and its parts (QBrushSetList, QBrushSet and their items).
// The brush-set panel: the user's brush sets in the left column, the slots of the chosen set in
// the right one, and four buttons above them. Clicking a named slot switches to its tool,
// colour and layer and loads its brush; the buttons store the current brush into the slot
// (through the stored-brush form for an empty one), empty it, or move it up or down. A set row
// dragged onto another moves that set before or after it. The sets and slots belong to the brush
// manager; the panel edits them in place through pointers.
#include <QPushButton>
#include <string>

#include "core/cwidget.h"
#include "paint/base/ptrvector.h"
#include "paint/brush/brush_mgr.h"

namespace paint {
class c_custom_brush;
class c_brush_set;
}  // namespace paint

class QBrushSet;
class QBrushSetList;

class QBrushSetButton : public QPushButton {
public:
    explicit QBrushSetButton(const QString& text, QWidget* parent);
};

// One slot row; slot is null when the set has fewer slots than there are rows.
class QBrushSetItem : public CWidget {
public:
    explicit QBrushSetItem(QBrushSet* owner);

    void on_left_down(int x, int y) override;
    void on_double_click(int x, int y) override;

    paint::c_custom_brush* slot = nullptr;
    QBrushSet* owner;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The right column: one row per slot of the shown set.
class QBrushSet : public CWidget, public paint::QAppListener {
public:
    QBrushSet(int row_count, QWidget* parent);

    void show_set(paint::c_brush_set* set);
    // Selects the row and, for a named slot, applies its tool, colour, layer and brush.
    void select_row(int row);
    void register_or_edit();
    void update_slot();
    void delete_slot();
    void move_up();
    void move_down();
    // The set's first slots take the rows' order.
    void write_slots();
    void update_move_buttons();

    void on_resize(int w, int h) override;
    void on_gui_scale(int percent) override;

    ptrvector<QBrushSetItem> rows;  // children
    paint::c_brush_set* set = nullptr;
    int selected = -1;
    QPushButton* update_button = nullptr;
    QPushButton* delete_button = nullptr;
    QPushButton* up_button = nullptr;
    QPushButton* down_button = nullptr;
    int scale = 100;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    paint::c_custom_brush* selected_slot() const;
    void show_slot_state();
    void apply_slot(paint::c_custom_brush& slot);
    void swap_rows(int a, int b);
};

// One set row: pressing chooses it, dragging it onto another row moves the set.
class QBrushSetListItem : public CWidget {
public:
    explicit QBrushSetListItem(QBrushSetList* owner);

    void on_left_down(int x, int y) override;
    void on_left_drag(int x, int y) override;
    void on_left_up(int x, int y) override;
    void on_double_click(int x, int y) override;

    paint::c_brush_set* set = nullptr;
    QBrushSetList* owner;
    int press_y = 0;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The left column: one row per brush set of the manager.
class QBrushSetList : public CWidget, public paint::QAppListener {
public:
    // Follows the manager's reordering of its sets.
    class c_brush_set_ui2 : public paint::c_brush_set_ui {
    public:
        explicit c_brush_set_ui2(QBrushSetList* list) : list(list) {}
        void brush_sets_reordered() override;
        QBrushSetList* list;
    };

    QBrushSetList(QBrushSet* sets, QWidget* parent);
    ~QBrushSetList() override;

    void select_row(int row);
    // Rows take the manager's sets again; the shown set's row is selected.
    void brush_sets_changed();
    // The row under a point of the list; -1 for none.
    int row_at(QPoint point) const;

    void on_resize(int w, int h) override;
    void on_gui_scale(int percent) override;

    ptrvector<QBrushSetListItem> rows;  // children
    int selected = -1;
    QBrushSet* sets;
    c_brush_set_ui2 set_ui;
    int scale = 100;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class QBrushSetPanel : public CWidget, public paint::QAppListener {
public:
    QBrushSetPanel();

    void update_click();
    void del_click();
    void up_click();
    void down_click();

    int preferred_height(int width) override;
    void on_resize(int w, int h) override;
    void on_gui_scale(int percent) override;

    int scale = 100;
    int slot_count;
    int column_height;
    QBrushSet* sets;
    QBrushSetList* list;
    QBrushSetButton* buttons[4];
};
