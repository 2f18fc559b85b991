/*
 * Builds a page of text with combo boxes set into it. Picking an item changes only that box's
 * pending value; apply() then copies the pending values into the bound ints, so a page dropped
 * without apply() leaves the settings untouched.
 */
#include "app/forms/settings_editor.h"

namespace kv {

EditSelectInt::EditSelectInt()
{
    setFocusPolicy(Qt::NoFocus);
    connect(this, qOverload<int>(&QComboBox::currentIndexChanged), this, &EditSelectInt::current_index_changed);
}

void EditSelectInt::current_index_changed(int index)
{
    // Qt sends -1 when no item is current; the last real choice is kept then.
    if (index != -1)
        pending = itemData(index).toInt();
}

void KVEdit::add_text(const QString& text)
{
    kvedit::CEdit* e = editor();
    kvedit::insert_text(e, e->caret, e->anchor, text);
}

void KVEdit::add_select_int(const QString& text_a, int value_a, const QString& text_b, int value_b, int* target)
{
    auto* select = new EditSelectInt;
    select->setGeometry(0, 0, 200, 20);
    selects.push_back(select);
    select->addItem(text_a, value_a);
    select->addItem(text_b, value_b);
    select->target = target;
    // Has to follow addItem: the first item becomes current at once and puts value_a into pending.
    // With choices 0 and 1 and a setting of 7 the box shows the first item, yet pending stays 7
    // and apply() writes 7 back.
    select->pending = *target;
    for (int i = 0; i < select->count(); ++i) {
        if (select->itemData(i).toInt() == *target)
            select->setCurrentIndex(i);
    }
    kvedit::CEdit* e = editor();
    kvedit::replace_with_item(e, e->caret, e->anchor, new kvedit::CWidgetItem(e, select));
}

void KVEdit::apply()
{
    // Writes through the stored pointers, so each setting must still exist at this point.
    for (EditSelectInt* select : selects)
        *select->target = select->pending;
}

}  // namespace kv
