/*
 * Shows brush sets and their slots as two columns of self-painted rows, and applies or rewrites
 * the slot that is picked. The rows hold borrowed pointers to the manager's sets and slots, so an
 * edit changes the shared data at once and a row merely needs repainting. A press on a set row
 * goes through the list's select_row to show_set, which repoints the slot rows and clears their
 * selection. The slot column uses the panel's four buttons without a null check once a row is
 * picked, so the panel must assign them first.
 */
#include "app/panels/brush/brush_sets.h"

#include <QPainter>
#include <algorithm>
#include <cstdlib>

#include "app/base/app_text.h"
#include "app/core/app_object.h"
#include "app/core/dialog_launchers.h"
#include "app/panels/brush/slot_color.h"
#include "core/paint_functions.h"
#include "paint/base/hsv.h"
#include "paint/base/screen.h"
#include "paint/brush/brush.h"
#include "paint/brush/brush_set.h"
#include "paint/canvas/app_commands.h"
#include "paint/color/color_mgr.h"
#include "paint/layer/layer.h"
#include "paint/picture/cpicture.h"

using paint::qt_text;

namespace {

// Pixels per row at 100 percent scale; a column adds 2 more for its top and bottom edge.
constexpr int row_height_base = 17;

// The command that selects the tool a set or slot names; 0 for none.
int tool_command(const std::string& tool)
{
    // The names are UTF-8 here, while stored tool names are in the program's own encoding, so each
    // is converted before comparing.
    static const struct {
        const char* name;
        int command;
    } tools[] = {{"ブラシ", 0x8C01},  {"消しゴム", 0x8C02}, {"選択ブラシ", 0x8C03}, {"選択消しゴム", 0x8C04},
                 {"バケツ", 0x8C20}, {"投げ縄", 0x8C22},   {"投げ縄塗りつぶし", 0x8C25}};
    for (const auto& entry : tools)
        if (tool == paint::to_program(QString::fromUtf8(entry.name)))
            return entry.command;
    return 0;
}

// An empty text and the stored word for "none" both mean that the slot leaves this setting alone.
bool is_no_text(const std::string& text)
{
    return text.empty() || text == paint::to_program(QStringLiteral("なし"));
}

// A row: its background, the grey line along its top and its text.
void draw_row(QWidget& row, int scale, const QString& text, QColor back, QColor ink)
{
    QPainter painter(&row);
    QFont font = painter.font();
    // The point size follows the GUI scale, 15 at 150 percent, and is held at 1 or more because Qt
    // rejects a size of zero or below.
    font.setPointSize(std::max(1, scale * 10 / 100));
    painter.setFont(font);
    painter.fillRect(row.rect(), back);
    painter.setPen(QColor(160, 160, 164));
    painter.drawLine(0, 0, row.width() - 1, 0);
    painter.setPen(ink);
    // The y given to drawText is the baseline, not the top of the text.
    painter.drawText(1, painter.fontMetrics().height() + 2, text);
}

// Stacks the rows from y = 1, each an equal share of the column's height.
template <class Row>
void stack_rows(ptrvector<Row>& rows, int w, int h)
{
    // Without rows the division below would be by zero.
    if (rows.size() == 0)
        return;
    // The 2 pixels left out keep the sunken edge visible. With h = 172 and 10 rows each row is 17
    // high, at y = 1, 18, 35 and so on; a remainder stays empty at the bottom.
    const int row_h = (h - 2) / rows.size();
    for (int i = 0; i < rows.size(); ++i)
        rows[i]->setGeometry(1, 1 + i * row_h, w - 2, row_h);
}

}  // namespace

QBrushSetButton::QBrushSetButton(const QString& text, QWidget* parent) : QPushButton(text, parent)
{
    setFocusPolicy(Qt::NoFocus);
}

// ---------------------------------------------------------------------------- slot rows

QBrushSetItem::QBrushSetItem(QBrushSet* owner) : CWidget(owner), owner(owner) {}

// A press on the row already selected applies its slot again, which restores the stored brush
// after the user has altered the current one.
void QBrushSetItem::on_left_down(int, int)
{
    owner->select_row(owner->rows.index_of(this));
}

// Works on the column's selected slot, not on this row's own pointer.
void QBrushSetItem::on_double_click(int, int)
{
    owner->register_or_edit();
}

void QBrushSetItem::paintEvent(QPaintEvent*)
{
    // A slot counts as filled exactly when it has a name. A selected row is blue when filled and
    // light grey when empty, so an empty choice still shows.
    const bool named = slot && !slot->name_text().empty();
    const QString text = slot ? paint::from_program(slot->name_text()) : QString();
    if (owner->rows.index_of(this) != owner->selected)
        draw_row(*this, owner->scale, text, Qt::white, Qt::black);
    else if (named)
        draw_row(*this, owner->scale, text, QColor(70, 70, 170), Qt::white);
    else
        draw_row(*this, owner->scale, text, QColor(230, 230, 230), Qt::black);
}

// ---------------------------------------------------------------------------- slot column

QBrushSet::QBrushSet(int row_count, QWidget* parent) : CWidget(parent)
{
    for (int i = 0; i < row_count; ++i)
        rows.push_back(new QBrushSetItem(this));
}

// Null covers both no selection and a selected row that has no slot behind it.
paint::c_custom_brush* QBrushSet::selected_slot() const
{
    return selected >= 0 && selected < rows.size() ? rows[selected]->slot : nullptr;
}

// Drops the selection without applying anything, so showing another set leaves the current brush
// untouched. The buttons may still be null here, unlike in select_row.
void QBrushSet::show_set(paint::c_brush_set* shown)
{
    set = shown;
    selected = -1;
    for (int i = 0; i < rows.size(); ++i) {
        rows[i]->slot = shown && i < shown->brushes.size() ? shown->brushes[i] : nullptr;
        rows[i]->update();
    }
    for (QPushButton* button : {update_button, delete_button, up_button, down_button})
        if (button)
            button->setEnabled(false);
}

void QBrushSet::select_row(int row)
{
    if (row < 0 || row >= rows.size())
        return;
    // The old row needs repainting too, since each row picks its colours by comparing its index
    // with the selection.
    if (selected >= 0 && selected < rows.size())
        rows[selected]->update();
    selected = row;
    rows[row]->update();
    paint::c_custom_brush* slot = rows[row]->slot;
    if (!slot) {
        update_button->setEnabled(false);
        delete_button->setEnabled(false);
        return;
    }
    update_button->setEnabled(true);
    show_slot_state();
    if (!slot->name_text().empty())
        apply_slot(*slot);
    update_move_buttons();
}

// The first button has two roles: it stores into a named slot, or registers an empty one through
// the form, and its caption tells which.
void QBrushSet::show_slot_state()
{
    paint::c_custom_brush* slot = selected_slot();
    const bool named = slot && !slot->name_text().empty();
    update_button->setText(named ? qt_text("更新", "update") : qt_text("登録", "set"));
    delete_button->setEnabled(named);
}

void QBrushSet::apply_slot(paint::c_custom_brush& slot)
{
    // A slot without a tool of its own falls back to the tool of its set. If that names no known
    // tool either, tool_command gives 0 and the tool stays as it is.
    const std::string tool = is_no_text(slot.tool_text()) && set ? set->tool : slot.tool_text();
    if (const int command = tool_command(tool))
        paint::run_command(command);
    unsigned char rgb[3];
    if (!is_no_text(slot.color_text()) && parse_slot_color(slot.color_text(), rgb))
        set_select_color_rgb(paint::Rgb{rgb[0], rgb[1], rgb[2]});
    paint::CPicture* picture = paint::get_current_cpicture();
    if (picture && !slot.layer_text().empty())
        if (paint::Layer* layer = picture->find_layer_by_name(slot.layer_text().c_str()))
            picture->set_current_clayer(layer);
    // The current brush is fetched after the tool command has run, so the slot is loaded into
    // whichever brush is current by then.
    if (paint::c_brush* brush = current_brush()) {
        brush->assign_from_custom(slot);
        // The brush takes the slot's name as well; register_or_edit later passes that name to the
        // form.
        if (brush != &slot)
            brush->set_name_text(slot.name_text());
    }
}

void QBrushSet::register_or_edit()
{
    paint::c_custom_brush* slot = selected_slot();
    paint::c_brush* brush = current_brush();
    if (!slot || !brush)
        return;
    // The brush is stored when the form returns 1 and the slot has a name afterwards; otherwise
    // store_from is not reached.
    if (paint::run_custom_brush_form(slot, brush->name_text()) == 1 && !slot->name_text().empty()) {
        slot->store_from(brush);
        rows[selected]->update();
    }
    show_slot_state();
}

void QBrushSet::update_slot()
{
    paint::c_custom_brush* slot = selected_slot();
    if (!slot)
        return;
    // An empty slot has to get a name first, so it takes the way through the form; a named one is
    // overwritten without asking.
    if (slot->name_text().empty()) {
        register_or_edit();
        return;
    }
    if (paint::c_brush* brush = current_brush())
        slot->store_from(brush);
}

void QBrushSet::delete_slot()
{
    paint::c_custom_brush* slot = selected_slot();
    if (!slot)
        return;
    // Clearing the name is what empties a slot. The slot object stays in its set and can be
    // registered again.
    slot->set_name_text(std::string());
    rows[selected]->update();
    show_slot_state();
}

// Exchanges the slot pointers, not their contents, and lets the selection follow the moved slot.
// Moving up from row 3 calls this with 3 and 2, so row 2 ends up selected and a further click
// moves the same slot on.
void QBrushSet::swap_rows(int a, int b)
{
    std::swap(rows[a]->slot, rows[b]->slot);
    selected = b;
    rows[a]->update();
    rows[b]->update();
    write_slots();
    update_move_buttons();
}

void QBrushSet::move_up()
{
    if (selected_slot() && selected > 0)
        swap_rows(selected, selected - 1);
}

void QBrushSet::move_down()
{
    if (selected_slot() && selected < rows.size() - 1)
        swap_rows(selected, selected + 1);
}

void QBrushSet::write_slots()
{
    if (!set)
        return;
    // The set may have fewer or more slots than there are rows; slots beyond the last row keep
    // their places.
    for (int i = 0; i < rows.size() && i < set->brushes.size(); ++i)
        if (rows[i]->slot)
            set->brushes[i] = rows[i]->slot;
}

void QBrushSet::update_move_buttons()
{
    up_button->setEnabled(selected > 0);
    down_button->setEnabled(selected >= 0 && selected < rows.size() - 1);
}

void QBrushSet::on_resize(int w, int h)
{
    stack_rows(rows, w, h);
}

void QBrushSet::on_gui_scale(int percent)
{
    scale = percent;
    update();
}

void QBrushSet::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    draw_sunken_edge(painter, rect());
}

// ---------------------------------------------------------------------------- set rows

QBrushSetListItem::QBrushSetListItem(QBrushSetList* owner) : CWidget(owner), owner(owner) {}

void QBrushSetListItem::on_left_down(int, int y)
{
    press_y = y;
    const int row = owner->rows.index_of(this);
    // Pressing the chosen set again must not reload it, because show_set would clear the slot
    // selection.
    if (row != owner->selected)
        owner->select_row(row);
}

void QBrushSetListItem::on_left_drag(int, int y)
{
    // The distance decides only the cursor shape; the drop in on_left_up does not check it.
    if (std::abs(y - press_y) > 10)
        if (TScreen* screen = get_toolkit_screen())
            screen->cursor_id = 4;
}

void QBrushSetListItem::on_left_up(int x, int y)
{
    // The event position is relative to this row, while row_at and the other rows' positions are
    // in the list's coordinates.
    const QPoint point = mapTo(owner, QPoint(x, y));
    const int target = owner->row_at(point);
    paint::c_brush_mgr* mgr = get_brush_mgr();
    if (mgr && target >= 0 && owner->rows[target] != this) {
        QBrushSetListItem* other = owner->rows[target];
        // The upper half of the target row means before it, the lower half after. For a row at y =
        // 35 and 17 high, half is 8: a drop at 42 goes before, at 43 after.
        if (point.y() - other->y() < other->height() / 2)
            mgr->move_brush_set_before(set, other->set);
        else
            mgr->move_brush_set_after(set, other->set);
    }
    if (TScreen* screen = get_toolkit_screen())
        screen->cursor_id = 1;
}

void QBrushSetListItem::on_double_click(int, int)
{
    if (set && paint::run_brush_set_form(set) == 1)
        update();
}

void QBrushSetListItem::paintEvent(QPaintEvent*)
{
    const QString text = set ? paint::from_program(set->name) : QString();
    if (owner->rows.index_of(this) == owner->selected)
        draw_row(*this, owner->scale, text, QColor(70, 70, 170), Qt::white);
    else
        draw_row(*this, owner->scale, text, Qt::white, Qt::black);
}

// ---------------------------------------------------------------------------- set column

void QBrushSetList::c_brush_set_ui2::brush_sets_reordered()
{
    list->brush_sets_changed();
}

QBrushSetList::QBrushSetList(QBrushSet* sets, QWidget* parent) : CWidget(parent), sets(sets), set_ui(this)
{
    paint::c_brush_mgr* mgr = get_brush_mgr();
    if (!mgr)
        return;
    // The manager keeps a plain pointer to a member of this object, so the destructor must take it
    // out again.
    mgr->set_uis.push_back(&set_ui);
    for (int i = 0; i < mgr->brush_sets.size(); ++i) {
        auto* row = new QBrushSetListItem(this);
        row->set = mgr->brush_sets[i];
        rows.push_back(row);
    }
    // Only marks the first row; the panel's constructor loads its set into the slot column once
    // the buttons are in place.
    if (rows.size() > 0)
        selected = 0;
}

QBrushSetList::~QBrushSetList()
{
    if (paint::c_brush_mgr* mgr = get_brush_mgr())
        mgr->set_uis.remove(&set_ui);
}

void QBrushSetList::select_row(int row)
{
    if (row < 0 || row >= rows.size())
        return;
    if (selected >= 0 && selected < rows.size())
        rows[selected]->update();
    selected = row;
    rows[row]->update();
    sets->show_set(rows[row]->set);
}

// Finds the selected row again by the set the slot column shows, not by its old index. The slot
// column is not reloaded, so its own selection survives the move.
void QBrushSetList::brush_sets_changed()
{
    paint::c_brush_mgr* mgr = get_brush_mgr();
    selected = -1;
    for (int i = 0; mgr && i < rows.size() && i < mgr->brush_sets.size(); ++i) {
        rows[i]->set = mgr->brush_sets[i];
        if (rows[i]->set == sets->set)
            selected = i;
    }
    for (int i = 0; i < rows.size(); ++i)
        rows[i]->update();
}

int QBrushSetList::row_at(QPoint point) const
{
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i]->geometry().contains(point))
            return i;
    return -1;
}

void QBrushSetList::on_resize(int w, int h)
{
    stack_rows(rows, w, h);
}

void QBrushSetList::on_gui_scale(int percent)
{
    scale = percent;
    update();
}

void QBrushSetList::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    draw_sunken_edge(painter, rect());
}

// ---------------------------------------------------------------------------- panel

QBrushSetPanel::QBrushSetPanel()
    : slot_count(paint::user_brush_set_count()), column_height(slot_count * row_height_base + 2)
{
    // The slot column comes first because the list keeps a pointer to it.
    sets = new QBrushSet(slot_count, this);
    list = new QBrushSetList(sets, this);
    const char* const texts[4][2] = {{"更新", "update"}, {"削除", "del"}, {"↑", "up"}, {"↓", "down"}};
    for (int i = 0; i < 4; ++i)
        buttons[i] = new QBrushSetButton(qt_text(texts[i][0], texts[i][1]), this);
    sets->update_button = buttons[0];
    sets->delete_button = buttons[1];
    sets->up_button = buttons[2];
    sets->down_button = buttons[3];
    // Runs after the buttons are assigned, so that show_set can disable them until a slot is
    // chosen.
    sets->show_set(list->selected >= 0 ? list->rows[list->selected]->set : nullptr);
    connect(buttons[0], &QPushButton::clicked, this, &QBrushSetPanel::update_click);
    connect(buttons[1], &QPushButton::clicked, this, &QBrushSetPanel::del_click);
    connect(buttons[2], &QPushButton::clicked, this, &QBrushSetPanel::up_click);
    connect(buttons[3], &QPushButton::clicked, this, &QBrushSetPanel::down_click);
    resize(200, preferred_height(200));
}

void QBrushSetPanel::update_click()
{
    sets->update_slot();
}

void QBrushSetPanel::del_click()
{
    sets->delete_slot();
}

void QBrushSetPanel::up_click()
{
    sets->move_up();
}

void QBrushSetPanel::down_click()
{
    sets->move_down();
}

int QBrushSetPanel::preferred_height(int)
{
    // Must agree with on_resize, which starts the columns at button height + 6; the other 2 pixels
    // are the margin below. Ten slots at 100 percent give 172 + 20 + 8 = 200.
    return column_height + scale * 20 / 100 + 8;
}

void QBrushSetPanel::on_resize(int w, int)
{
    // At w = 200 the buttons are 46 wide at x = 2, 50, 98 and 146, and the columns 96 wide at x =
    // 2 and 100.
    const int b = (w - 16) / 4;
    const int h = scale * 20 / 100;
    for (int i = 0; i < 4; ++i)
        buttons[i]->setGeometry(2 + i * (b + 2), 2, b, h);
    const int column_width = (w - 8) / 2;
    list->setGeometry(2, h + 6, column_width, column_height);
    sets->setGeometry(w / 2, h + 6, column_width, column_height);
}

void QBrushSetPanel::on_gui_scale(int percent)
{
    scale = percent;
    // Rounds one row down before multiplying, so every slot row gets whole pixels: 150 percent
    // gives 25 per row, and 252 for ten slots.
    column_height = (percent * row_height_base / 100) * slot_count + 2;
    // A new scale need not change the panel's size, so the children are laid out again directly.
    on_resize(width(), height());
}
