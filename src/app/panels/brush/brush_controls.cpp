/*
 * Ties panel widgets to the current brush: to one numbered parameter each, or to its tip or
 * texture. A widget registers for brush notifications when it is built; an edit goes through its
 * change handler to the brush, and brush_changed brings changes back into the display. Refreshing
 * a Qt widget can fire the same signal as a user's edit, so initial values are shown before the
 * signal is connected or while a ready flag is still false. The tip and texture lists are models
 * over the brush manager's resources.
 */
#include "app/panels/brush/brush_controls.h"

#include <QSignalBlocker>
#include <cmath>

#include "app/base/app_text.h"
#include "paint/brush/brush.h"
#include "paint/brush/brush_resources.h"

using paint::from_program;
using paint::qt_text;

namespace {

const char* const none_name = "\x82\xc8\x82\xb5";  // なし

// Dereferences the manager unchecked, so callers test get_brush_mgr() first. The cast drops any
// fraction.
int int_param(const paint::c_brush* brush, int number)
{
    const paint::c_brush_mgr* mgr = get_brush_mgr();
    return static_cast<int>(mgr->get_param(brush, number, 0));
}

}  // namespace

// ---------------------------------------------------------------------------- value bar

CBrushSlider::CBrushSlider(int number) : number(number)
{
    register_brush_ui(this);
    mode = number == 1 || number == 3 ? 1 : 0;
    caption = from_program(brush_param_label(number));
    minimum = brush_param_min(number);
    maximum = brush_param_max(number);
    shown_max = brush_param_display_max(number);
    const paint::c_brush_slider_color color = brush_param_slider_color(number);
    bar_color[0] = color.r;
    bar_color[1] = color.g;
    bar_color[2] = color.b;
    set_value(current_brush_param(number, 0));
}

QString CBrushSlider::caption_text()
{
    if (caption == QLatin1String("bt1"))
        return qt_text("ST半径", "ST r");
    if (caption == QLatin1String("bt2"))
        return qt_text("ST密度", "ST d");
    return caption;
}

void CBrushSlider::on_value_changed()
{
    set_current_brush_param(number, value);
    // Reads the parameter back, so the bar shows what the brush now holds even if that differs
    // from the value sent.
    set_value(current_brush_param(number, 0));
}

void CBrushSlider::brush_changed(paint::c_brush*, int code)
{
    if (code == paint::brush_change_all || code == number)
        set_value(current_brush_param(number, 0));
}

// ---------------------------------------------------------------------------- check box

CBrushCheckBox::CBrushCheckBox(int number) : number(number)
{
    register_brush_ui(this);
    setFocusPolicy(Qt::NoFocus);
    resize(200, 20);
    setText(from_program(brush_param_label(number)));
    // Done before the connect below, so showing the stored flag does not write it back to the
    // brush.
    if (get_brush_mgr())
        setChecked(int_param(current_brush(), number) != 0);
    connect(this, &QCheckBox::stateChanged, this, &CBrushCheckBox::state_changed);
}

void CBrushCheckBox::state_changed(int state)
{
    set_current_brush_flag(number, state == Qt::Checked);
    // The manager stores the two pressure switches silently; the other panels' boxes and the
    // curve editors that depend on them must hear of the change now.
    paint::c_brush_mgr* mgr = get_brush_mgr();
    // When the notification comes back to this box, setChecked with an unchanged state emits
    // nothing, so the round ends there.
    if (mgr && current_brush() && (number == 98 || number == 99))
        mgr->notify_brush_changed(current_brush(), number);
}

void CBrushCheckBox::brush_changed(paint::c_brush* brush, int code)
{
    if ((code == paint::brush_change_all || code == number) && get_brush_mgr())
        setChecked(int_param(brush, number) != 0);
}

// ---------------------------------------------------------------------------- number lists

CBrushComboBox::CBrushComboBox(int number) : number(number)
{
    register_brush_ui(this);
    resize(200, 20);
    setToolTip(from_program(brush_param_label(number)));
    connect(this, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &CBrushComboBox::current_index_changed);
}

void CBrushComboBox::fill(const std::vector<QString>& items)
{
    // Adding the first item to an empty combo box makes Qt select row 0 and emit
    // currentIndexChanged. With ready still false that signal is ignored; otherwise building the
    // list would overwrite the brush's parameter.
    for (const QString& item : items)
        addItem(item);
    ready = true;
    // Passing its own number as the code gets through the filter in brush_changed and replaces
    // Qt's automatic row 0 with the brush's value.
    brush_changed(current_brush(), number);
}

// By default the row is the stored value, so such a list must keep its items in the order of the
// values. A list with gaps in its values overrides this and index_to_value as a pair.
int CBrushComboBox::value_to_index(int value)
{
    return value;
}

int CBrushComboBox::index_to_value(int index)
{
    return index;
}

void CBrushComboBox::current_index_changed(int index)
{
    if (!ready || index == -1)
        return;
    set_current_brush_param(number, index_to_value(index));
}

void CBrushComboBox::brush_changed(paint::c_brush* brush, int code)
{
    if ((code != paint::brush_change_all && code != number) || !get_brush_mgr())
        return;
    int index = value_to_index(int_param(brush, number));
    // A value the list does not have clears the selection instead of picking a wrong row.
    // current_index_changed ignores -1, so the brush keeps its value: a mix mode of 3 shows as
    // blank and stays 3.
    if (index < 0 || index >= count())
        index = -1;
    setCurrentIndex(index);
}

CBrushMixModeCtrl::CBrushMixModeCtrl() : CBrushComboBox(15)
{
    fill({qt_text("粗く", "rough"), qt_text("細かく", "fine"), qt_text("細かく2", "fine2")});
}

int CBrushMixModeCtrl::value_to_index(int value)
{
    // Must stay the inverse of index_to_value: a stored 5 shows row 2, and choosing row 2 stores
    // 5. Other values give -1.
    switch (value) {
    case 1: return 0;
    case 2: return 1;
    case 5: return 2;
    default: return -1;
    }
}

int CBrushMixModeCtrl::index_to_value(int index)
{
    static const int values[] = {1, 2, 5};
    return index >= 0 && index < 3 ? values[index] : index;
}

CBrushRotModeCtrl::CBrushRotModeCtrl() : CBrushComboBox(25)
{
    // The row number is what the brush stores, from 0 for none to 6 for cos, so inserting or
    // reordering items would change the meaning of stored values.
    fill({qt_text("なし", "none"), qt_text("進行方向", "traveling direction"),
          qt_text("進行方向 逆", "traveling direction R"), qt_text("一定", "constant"), qt_text("傾き", "tilt"),
          QStringLiteral("sin"), QStringLiteral("cos")});
}

CBrushTextureEffectCtrl::CBrushTextureEffectCtrl() : CBrushComboBox(21)
{
    // Rows 0 to 2 are the stored values here too.
    fill({qt_text("ブラシ 濃度", "brush opacity"), qt_text("レイヤー 透明度", "layer opacity"),
          qt_text("前景色・背景色", "fb color")});
}

// ---------------------------------------------------------------------------- text list

CBrushComboBoxS::CBrushComboBoxS(int number) : number(number), model(new QStringListModel(this))
{
    register_brush_ui(this);
    resize(200, 20);
    setToolTip(from_program(brush_param_label(number)));
    connect(this, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &CBrushComboBoxS::current_index_changed);
}

void CBrushComboBoxS::current_index_changed(int index)
{
    if (!ready || index < 0 || index >= texts.size())
        return;
    // The parameter is stored as the item's text, not its row, so renaming an item breaks the
    // match with brushes that hold the old text.
    set_current_brush_string_param(number, paint::to_program(texts[index]));
}

void CBrushComboBoxS::brush_changed(paint::c_brush* brush, int code)
{
    if ((code != paint::brush_change_all && code != number) || !get_brush_mgr())
        return;
    // A text that is not in the list gives -1, which clears the selection and is ignored by
    // current_index_changed, leaving the brush's text alone.
    setCurrentIndex(texts.indexOf(from_program(brush_string_param(brush, number))));
}

CBrushBlendModeCtrl::CBrushBlendModeCtrl() : CBrushComboBoxS(8)
{
    static const char* const names[][2] = {
        {"通常", "normal"},         {"乗算", "multi"},           {"スクリーン", "screen"},  {"境界", "border"},
        {"加算", "add"},            {"焼き込み(リニア)", "linear burn"}, {"ハードライト", "hardlight"},
        {"リニアライト", "linearlight"}, {"ピンライト", "pinlight"},     {"オーバーレイ", "overlay"},
        {"比較(暗)", "darken"},     {"比較(明)", "lighten"},     {"差の絶対値", "diff"},    {"ベタ", "beta"},
        {"なし", "none"}};
    for (const auto& name : names)
        texts << qt_text(name[0], name[1]);
    // The model's rows come straight from texts, so a row number indexes both. setModel selects
    // the first row by itself, which is why ready is set only afterwards.
    model->setStringList(texts);
    setModel(model);
    ready = true;
    brush_changed(current_brush(), 8);
}

// ---------------------------------------------------------------------------- tips and textures

template <class Source>
int CResourceListModel<Source>::rowCount(const QModelIndex& parent) const
{
    // A flat list: only the invisible root has rows, and asking below an item gives 0.
    return parent.isValid() ? 0 : static_cast<int>(entries.size());
}

template <class Source>
QVariant CResourceListModel<Source>::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    return from_program(entries[static_cast<size_t>(index.row())]->name);
}

// Both name and folder must match, since the same name may occur in two folders. The first match
// wins; -1 means none and clears a combo box when passed to setCurrentIndex.
template <class Source>
int CResourceListModel<Source>::find(const std::string& file, const std::string& folder) const
{
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i]->name == file && entries[i]->folder == folder)
            return static_cast<int>(i);
    return -1;
}

// The member bodies are in this source file, so the two types in use are instantiated here for
// other sources to link with.
template class CResourceListModel<paint::BrushBitmapSource>;
template class CResourceListModel<paint::c_texture_bitmap>;

BrushBitmapModel::BrushBitmapModel()
{
    // Without a manager the list stays empty.
    if (paint::c_brush_mgr* mgr = get_brush_mgr())
        for (int i = 0; i < mgr->bitmap_sources.size(); ++i)
            entries.push_back(mgr->bitmap_sources[i]);
}

TextureBitmapModel::TextureBitmapModel()
{
    set_folder("all");
}

void TextureBitmapModel::set_folder(const std::string& folder)
{
    // The reset pair tells attached views to drop their old rows; entries must change only between
    // the two calls, as data() indexes it directly.
    beginResetModel();
    entries.clear();
    if (paint::c_brush_mgr* mgr = get_brush_mgr())
        for (int i = 0; i < mgr->textures.size(); ++i)
            if (folder == "all" || mgr->textures[i]->folder == folder)
                entries.push_back(mgr->textures[i]);
    endResetModel();
}

namespace {

// The entry a brush's tip or texture is looked up as: none is "なし", no folder is "/".
template <class Model>
int entry_of(const Model& model, const std::string& file, const std::string& folder)
{
    return model.find(file, folder.empty() ? std::string("/") : folder);
}

}  // namespace

CBrushBitmapCtrl::CBrushBitmapCtrl()
{
    register_brush_ui(this);
    setModel(&model);
    setFocusPolicy(Qt::NoFocus);
    resize(200, 20);
    // setModel above may already have selected row 0. The brush's own tip is shown before the
    // signal is connected, so neither step changes the brush.
    select_brush(current_brush());
    connect(this, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &CBrushBitmapCtrl::current_index_changed);
}

void CBrushBitmapCtrl::current_index_changed(int index)
{
    paint::c_brush* brush = current_brush();
    if (!brush || index < 0 || index >= static_cast<int>(model.entries.size()))
        return;
    const paint::BrushBitmapSource* source = model.entries[static_cast<size_t>(index)];
    brush->set_tip_bitmap(source->name, source->folder, true);
}

void CBrushBitmapCtrl::brush_changed(paint::c_brush* brush, int)
{
    // Refreshes for any change code. If the tip is the same, the row is too, and setCurrentIndex
    // emits nothing.
    select_brush(brush);
}

void CBrushBitmapCtrl::select_brush(paint::c_brush* brush)
{
    // With no brush the entry for none in folder "/" is shown, or nothing if the list lacks it.
    setCurrentIndex(brush ? entry_of(model, brush->tip_name(), brush->tip_folder()) : entry_of(model, none_name, ""));
}

CTextureBitmapCtrl::CTextureBitmapCtrl()
{
    register_brush_ui(this);
    setModel(&model);
    setFocusPolicy(Qt::NoFocus);
    resize(200, 20);
    select_brush(current_brush());
    connect(this, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &CTextureBitmapCtrl::current_index_changed);
}

void CTextureBitmapCtrl::current_index_changed(int index)
{
    paint::c_brush* brush = current_brush();
    if (!brush || index < 0 || index >= static_cast<int>(model.entries.size()))
        return;
    const paint::c_texture_bitmap* texture = model.entries[static_cast<size_t>(index)];
    brush->set_texture_by_name(texture->name, texture->folder, true);
}

void CTextureBitmapCtrl::brush_changed(paint::c_brush* brush, int code)
{
    if (code == paint::brush_change_texture || code == paint::brush_change_all)
        select_brush(brush);
}

void CTextureBitmapCtrl::select_brush(paint::c_brush* brush)
{
    setCurrentIndex(brush ? entry_of(model, brush->texture_name(), brush->texture_folder())
                          : entry_of(model, none_name, ""));
}

void CTextureBitmapCtrl::set_folder(const std::string& folder)
{
    // Refilling the list and selecting a row would otherwise reach current_index_changed and could
    // give the brush another texture. If its texture is not in the chosen folder, the list shows
    // no selection and the brush keeps it.
    const QSignalBlocker quiet(this);
    model.set_folder(folder);
    select_brush(current_brush());
}

// ---------------------------------------------------------------------------- curve editor

CBrushSplineCtrl::CBrushSplineCtrl(int number) : number(number)
{
    register_brush_ui(this);
    label = brush_param_label(number);
    load();
    follow_activity();
}

void CBrushSplineCtrl::load()
{
    const std::string t = current_brush_string_param(number);
    // An unchanged text leaves the curve as it is, so notifications do not rebuild it needlessly.
    if (t == text)
        return;
    set_curve_text(t);
    text = t;
}

void CBrushSplineCtrl::curve_changed()
{
    // The new text is remembered before it goes to the brush: a notification caused by that write
    // then finds equal text in load() and does not replace the curve being edited.
    text = spline_to_text(curve->spline.get());
    set_current_brush_string_param(number, text);
}

void CBrushSplineCtrl::follow_activity()
{
    const paint::c_brush* brush = current_brush();
    setEnabled(brush && brush->is_param_active(number));
}

void CBrushSplineCtrl::brush_changed(paint::c_brush*, int code)
{
    if (code == paint::brush_change_all || code == number)
        load();
    // Runs for every code, because whether this curve is active can depend on other parameters,
    // such as the pressure switches.
    follow_activity();
}

void CBrushSplineCtrl::current_brush_switched(paint::c_brush*, paint::c_brush*)
{
    // Both calls read the current brush themselves, so the two arguments are not needed.
    load();
    follow_activity();
}

void CBrushSplineCtrl::on_gui_scale(int percent)
{
    // Multiplying first keeps the integer division from giving 0: 150 percent gives 15 points and
    // 125 gives 12. The height equals the percentage in pixels, while position and width stay.
    font_point_size = percent * 10 / 100;
    setGeometry(x(), y(), width(), percent);
    update();
}
