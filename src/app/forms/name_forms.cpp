/*
 * Lets the person edit names and, for brushes, a tool, layer and colour. Each form builds its rows
 * once in its constructor; run fills the fields from the record, goes through run_form and reads
 * the fields back only on OK, answering 1, or 2 otherwise. Text is converted between the program's
 * encoding and Qt's on the way in and out. The brush forms write straight into the record given,
 * while the layer and channel forms leave the typed name in a member and do not change the record.
 */
#include "app/forms/name_forms.h"

#include <QComboBox>
#include <QLineEdit>

#include "app/base/app_text.h"
#include "paint/base/hsv.h"
#include "paint/brush/brush.h"
#include "paint/brush/brush_set.h"
#include "paint/color/color_mgr.h"
#include "paint/layer/alpha_channel.h"
#include "paint/layer/layer.h"
#include "paint/picture/cpicture.h"
#include "paint/picture/pic.h"
#include "paint/seams/app_picture_services.h"
#include "paint/settings/config_params.h"

namespace {

// Each key is the prefix of four layout entries, such as brush_set_form.left. Changing one loses
// the stored rectangle, and sharing one would mix two forms' places.
constexpr char kBrushSetKey[] = "brush_set_form";
constexpr char kCustomBrushKey[] = "custom_brush_form";
constexpr char kLayerOptionKey[] = "layer_option_form";
constexpr char kChannelOptionKey[] = "channel_option_form";

struct tool_name {
    const char* japanese;
    const char* english;
};

// The Japanese text doubles as the stored key, so changing one stops existing records from
// matching. The order here only sets the order in the list.
constexpr tool_name kTools[] = {
    {"なし", "none"},
    {"ブラシ", "brush"},
    {"消しゴム", "erase"},
    {"選択ブラシ", "select brush"},
    {"選択消しゴム", "select erase"},
    {"投げ縄", "lasso"},
    {"投げ縄塗りつぶし", "lasso fill"},
    {"バケツ", "bucket"},
};

// The chosen tool's key into the record, when a tool is chosen.
template <class Store>
void store_tool_key(const QComboBox* list, Store store)
{
    // No current item means that select_tool_key did not find the record's key; skipping the store
    // keeps that key in the record after OK.
    if (list->currentIndex() >= 0)
        store(paint::to_program(list->currentData().toString()));
}

QComboBox* new_editable_list()
{
    auto* list = new QComboBox;
    list->setEditable(true);
    return list;
}

}  // namespace

void fill_tool_list(QComboBox* list)
{
    for (const tool_name& tool : kTools)
        list->addItem(paint::qt_text(tool.japanese, tool.english), QString::fromUtf8(tool.japanese));
}

void select_tool_key(QComboBox* list, const std::string& key)
{
    list->setCurrentIndex(list->findData(paint::from_program(key), Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

c_brush_set_form::c_brush_set_form() : name_edit(new QLineEdit), tool_list(new QComboBox)
{
    setGeometry(100, 100, 300, 100);
    fill_tool_list(tool_list);
    // Added before the fields so that the first row starts beside OK; added last, the buttons
    // would stand below the fields.
    add_ok_cancel();
    add_label_row(paint::qt_text("名前", "name"), name_edit, 0);
    add_label_row(paint::qt_text("ツール", "tool"), tool_list, 0);
}

int c_brush_set_form::run(paint::c_brush_set* set)
{
    name_edit->setText(paint::from_program(set->name));
    select_tool_key(tool_list, set->tool);
    ime_target = name_edit;
    // Set on each run because the first paint clears it.
    auto_ime = paint::params::dialog_option_30022;
    if (!run_form(*this, kBrushSetKey))
        return 2;
    set->name = paint::to_program_name(name_edit->text());
    store_tool_key(tool_list, [set](const std::string& key) { set->tool = key; });
    return 1;
}

c_custom_brush_form::c_custom_brush_form()
    : name_edit(new QLineEdit), tool_list(new QComboBox), layer_list(new_editable_list()), color_list(new_editable_list())
{
    setGeometry(100, 100, 300, 150);
    fill_tool_list(tool_list);
    add_ok_cancel();
    add_label_row(paint::qt_text("名前", "name"), name_edit, 0);
    add_label_row(paint::qt_text("ツール", "tool"), tool_list, 0);
    add_label_row(paint::qt_text("レイヤー", "layer"), layer_list, 0);
    add_label_row(paint::qt_text("カラー", "color"), color_list, 0);
}

int c_custom_brush_form::run(paint::c_custom_brush* brush, std::string name)
{
    name_edit->setText(paint::from_program(name));
    select_tool_key(tool_list, brush->tool_text());
    layer_list->clear();
    if (paint::CPicture* picture = get_current_pic()) {
        // Lists from the highest index down to 0 and leaves out end markers. With no current
        // picture the list stays empty, and a layer name can still be typed.
        for (int i = picture->layer_count() - 1; i >= 0; --i) {
            const paint::Layer* layer = picture->layer_at(i);
            if (layer && !layer->is_end_marker())
                layer_list->addItem(paint::from_program(layer->name));
        }
    }
    color_list->clear();
    const paint::Rgb rgb = paint::get_select_color_rgb();
    color_list->addItem(QString("%1,%2,%3").arg(rgb.r).arg(rgb.g).arg(rgb.b));
    // Adding the first item to an empty combo box makes it current and shows its text, so the
    // brush's own texts must be set after the lists are filled.
    layer_list->setEditText(paint::from_program(brush->layer_text()));
    color_list->setEditText(paint::from_program(brush->color_text()));
    ime_target = name_edit;
    auto_ime = paint::params::dialog_option_30023;
    if (!run_form(*this, kCustomBrushKey))
        return 2;
    brush->set_name_text(paint::to_program_name(name_edit->text()));
    brush->set_layer_text(paint::to_program_name(layer_list->currentText()));
    brush->set_color_text(paint::to_program_name(color_list->currentText()));
    store_tool_key(tool_list, [brush](const std::string& key) { brush->set_tool_text(key); });
    return 1;
}

c_layer_option_form::c_layer_option_form() : name_edit(new QLineEdit)
{
    // The starting size follows the GUI scale at construction: 150 gives 450 by 150.
    const float s = static_cast<float>(paint::params::gui_scale) / 100.0f;
    setGeometry(100, 100, static_cast<int>(300 * s), static_cast<int>(100 * s));
    add_ok_cancel();
    add_label_row(paint::qt_text("名前", "name"), name_edit, 0);
}

int c_layer_option_form::run(paint::Layer* layer)
{
    name_edit->setText(paint::from_program(layer->name));
    ime_target = name_edit;
    auto_ime = paint::params::dialog_option_30021;
    if (!run_form(*this, kLayerOptionKey))
        return 2;
    name = paint::to_program_name(name_edit->text());
    // Keeps the characters that the conversion for name would lose.
    typed = name_edit->text().toStdU16String();
    return 1;
}

c_channel_option_form::c_channel_option_form() : name_edit(new QLineEdit)
{
    setGeometry(100, 100, 300, 100);
    add_ok_cancel();
    add_label_row(paint::qt_text("名前", "name"), name_edit, 0);
}

int c_channel_option_form::run(paint::AlphaChannel* channel)
{
    name_edit->setText(paint::from_program(channel->name));
    // Still needed without the input method, because run_form gives this field the focus.
    ime_target = name_edit;
    if (!run_form(*this, kChannelOptionKey))
        return 2;
    name = paint::to_program_name(name_edit->text());
    return 1;
}
