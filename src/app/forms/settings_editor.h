#pragma once
// Holds KVEdit and its choice EditSelectInt.
// The settings editor: the program's text editor showing a page of text with choices embedded
// as combo boxes, each bound to an int setting that apply() writes.
#include <QComboBox>
#include <vector>

#include "core/cedit/edit.h"

namespace kv {

// A choice between labelled values; the setting is written only by its editor's apply().
class EditSelectInt : public QComboBox {
public:
    EditSelectInt();
    void current_index_changed(int index);

    int pending = 0;        // the value chosen so far
    int* target = nullptr;  // the setting it edits
};

class KVEdit : public kvedit::Edit {
public:
    KVEdit() = default;

    // Inserts the text at the caret.
    void add_text(const QString& text);
    // Embeds at the caret a choice between (text_a, value_a) and (text_b, value_b) showing the
    // item whose value *target holds (the first when none does), which keeps that value.
    void add_select_int(const QString& text_a, int value_a, const QString& text_b, int value_b, int* target);
    // Every choice's value into its setting, in the order they were added.
    void apply();

    std::vector<EditSelectInt*> selects;  // owned by the editor's items
};

}  // namespace kv
