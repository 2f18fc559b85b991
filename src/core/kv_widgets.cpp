/*
 * Scales the Qt controls with the GUI percentage and gives combo boxes items that carry an id. A
 * choice travels from Qt's index signal through index_changed, which turns the row into an id, to
 * the on_select override.
 */
#include "core/kv_widgets.h"

void apply_gui_scale_20(QWidget& widget, int percent)
{
    const QRect g = widget.geometry();
    widget.setGeometry(g.x(), g.y(), g.width(), percent * 20 / 100);
    QFont f = widget.font();
    // Integer division truncates: 125 % gives height 25 and font 15, 110 % gives 22 and 13.
    f.setPixelSize(percent * 12 / 100);
    widget.setFont(f);
}

void set_font_pixels(QWidget* widget, int pixels)
{
    QFont font = widget->font();
    // Qt refuses a pixel size of 0 or less and leaves the font as it was, hence the lower bound.
    font.setPixelSize(pixels > 0 ? pixels : 1);
    widget->setFont(font);
}

KVCheckBox::KVCheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent) {}

void KVCheckBox::on_gui_scale(int percent)
{
    setFixedHeight(percent * 18 / 100);
    QFont f = font();
    f.setPixelSize(percent * 12 / 100);
    setFont(f);
}

KVComboBox::KVComboBox(QWidget* parent) : QComboBox(parent) {}

void KVComboBox::on_gui_scale(int percent)
{
    apply_gui_scale_20(*this, percent);
}

KVLabel::KVLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}

void KVLabel::on_gui_scale(int percent)
{
    apply_gui_scale_20(*this, percent);
}

void CMenuListModel::add(const QString& text, int id)
{
    auto* item = new QStandardItem(text);
    item->setData(id, Qt::UserRole);
    appendRow(item);
}

int CMenuListModel::id_at(int row) const
{
    // The row must exist, as item() returns null for another one; the callers here check the range
    // first.
    return item(row)->data(Qt::UserRole).toInt();
}

CMenuList::CMenuList(QWidget* parent) : QComboBox(parent), items(new CMenuListModel(this))
{
    setModel(items);
    connect(this, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int i) { index_changed(i); });
}

void CMenuList::add_item(const QString& text, int id)
{
    items->add(text, id);
}

void CMenuList::select_id(int id)
{
    // With duplicate ids the first row wins. Once ready is set, a change of row also reaches
    // on_select through the index signal.
    for (int row = 0; row < items->rowCount(); ++row)
        if (items->id_at(row) == id) {
            setCurrentIndex(row);
            return;
        }
}

void CMenuList::on_select(int) {}

void CMenuList::index_changed(int index)
{
    // Qt makes the first item added to an empty combo box current and signals it; ready keeps that
    // from counting as a choice. An index of -1 means no current item.
    if (!ready || index < 0 || index >= items->rowCount())
        return;
    on_select(items->id_at(index));
}

KVMenuList::KVMenuList(QWidget* parent) : CMenuList(parent) {}

void KVMenuList::on_gui_scale(int percent)
{
    apply_gui_scale_20(*this, percent);
}
