/*
 * Shows and edits properties of the current layer, together with the command buttons around them.
 * The blend box, the opacity slider and the property checks listen to the attached picture: a
 * picture change moves the listener and reloads the value, a layer notification refreshes it, and
 * user input goes to the picture's layer_ops. The Qt signals of the box and the checks also fire
 * when the program sets a value, so the order of attaching and showing matters. The command
 * buttons and the mask check act through command numbers instead.
 */
#include "app/panels/layer/layer_controls.h"

#include <QPainter>

#include "app/base/app_text.h"
#include "app/panels/command_buttons.h"
#include "paint/blend/blend_keys.h"
#include "paint/canvas/app_commands.h"
#include "paint/layer/layer.h"
#include "paint/picture/pic.h"
#include "paint/picture/pic_layer_ops.h"
#include "paint/seams/app_picture_services.h"
#include "paint/seams/paint_modes.h"
#include "paint/settings/config.h"

namespace {

// The layer property codes of the picture's layer-changed notification.
constexpr int kCodeVisible = 1;
// The handlers compare these for equality, not as a bit mask, so a notification is matched against
// one code.
constexpr int kCodeOpacity = 2;
constexpr int kCodeBlend = 4;
constexpr int kCodeClipping = 8;
constexpr int kCodeProtectAlpha = 32;

constexpr int32_t kEditLayerMaskCommand = 34160;

// The name in the interface language; the Japanese names are code page 932.
LayerBlendModeModel::Item* make_item(const paint::BlendKeyName& name)
{
    const QString text = ui_language_japanese ? paint::from_program(name.japanese) : QString(name.english);
    return new LayerBlendModeModel::Item{static_cast<int32_t>(name.key), text};
}

// Moves the attached picture's listener from the old picture to the new one.
void reattach(paint::PicListener* listener, paint::Pic*& attached, paint::Pic* next)
{
    // Needs the old pointer, so it comes before the overwrite; attached refers to the control's
    // own member.
    paint::pic_remove_listener(attached, listener);
    attached = next;
    paint::pic_add_listener(attached, listener);
}

paint::Layer* layer_now(paint::Pic* pic)
{
    return pic ? pic->current_layer() : nullptr;
}

}  // namespace

int32_t blend_key_of(const char* text)
{
    return static_cast<int32_t>(paint::blend_key_from_text(text));
}

int LayerBlendModeModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : list->size();
}

QVariant LayerBlendModeModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= list->size())
        return {};
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    return (*list)[index.row()]->name;
}

// The model reads shown through a pointer, so rebuild_items can change the rows without a new
// model. shown only borrows its entries; items and pass_through own them.
LayerBlendModeCtrl::LayerBlendModeCtrl()
    : paint::PicListener("layer_blend_mode"), model(new LayerBlendModeModel(&shown)), pass_through(make_item(*paint::find_blend_key_name(paint::blend_keys::pass)))
{
    // Pass-through is kept apart: it is offered for folders only.
    for (const paint::BlendKeyName& name : paint::layer_panel_blend_keys)
        items.push_back(make_item(name));
    model->setParent(this);
    setModel(model);
    resize(200, 20);
    setFocusPolicy(Qt::NoFocus);
    setMaxVisibleItems(20);
    connect(this, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int index) { current_index_changed(index); });
}

LayerBlendModeCtrl::~LayerBlendModeCtrl()
{
    // The model goes first: the combo box forgets it before the items it shows are freed.
    delete model;
    model = nullptr;
    paint::pic_remove_listener(picture, this);
    picture = nullptr;
    // Never part of items, so it needs its own delete.
    delete pass_through;
    delete_all(items);
}

int LayerBlendModeCtrl::index_of_key(int32_t key) const
{
    for (int i = 0; i < shown.size(); ++i)
        if (shown[i]->key == key)
            return i;
    return -1;
}

// Without a layer the old rows stay. For a folder pass-through takes row 0 and the other modes
// start at row 1, so a row number has a meaning only with the present shown list, and the key is
// looked up again after the rebuild.
void LayerBlendModeCtrl::rebuild_items(paint::Layer* layer)
{
    if (!layer)
        return;
    // The reset and setCurrentIndex can emit currentIndexChanged; the flag keeps that from being
    // written to the layer as a user's choice.
    updating = true;
    model->begin_reset();
    shown.resize(0);
    if (layer->is_folder())
        shown.push_back(pass_through);
    for (int i = 0; i < items.size(); ++i)
        shown.push_back(items[i]);
    model->end_reset();
    // A key missing from the list gives -1, which clears the selection.
    setCurrentIndex(index_of_key(static_cast<int32_t>(layer->blend_key)));
    updating = false;
}

// The notified layer is ignored and the current one read again, so a change to another layer
// leaves the index as it is. When the box itself changed the current layer, the index already
// matches and Qt emits nothing, which ends the round trip.
void LayerBlendModeCtrl::layer_changed(paint::Layer*, int32_t code)
{
    if (code != kCodeBlend)
        return;
    if (paint::Layer* layer = layer_now(picture))
        setCurrentIndex(index_of_key(static_cast<int32_t>(layer->blend_key)));
}

void LayerBlendModeCtrl::current_index_changed(int index)
{
    if (updating || index < 0 || index >= model->rowCount() || !picture)
        return;
    picture->layer_ops->set_blend_mode(picture->current_layer(), shown[index]->key, nullptr);
}

void LayerBlendModeCtrl::on_picture_changed(paint::Pic* pic)
{
    reattach(this, picture, pic);
    rebuild_items(layer_now(pic));
}

LayerOpacitySlider::LayerOpacitySlider() : paint::PicListener("layer_opacity")
{
    set_caption(paint::qt_text("不透明度", "opacity"));
    // The value stays in the layer's 0 to 255 units and goes to set_opacity unscaled; only
    // shown_max is 100.
    set_range(0, 255);
    shown_max = 100;
    show_opacity_of(layer_now(get_current_pic()));
}

LayerOpacitySlider::~LayerOpacitySlider()
{
    paint::pic_remove_listener(picture, this);
    picture = nullptr;
}

void LayerOpacitySlider::paintEvent(QPaintEvent* event)
{
    // Read at each paint, so a changed display setting needs only a repaint.
    one_decimal = layer_opacity_display == 0 ? 1 : 0;
    KVSlider::paintEvent(event);
}

void LayerOpacitySlider::on_value_changed()
{
    // The cast drops a fraction: 127.9 is passed on as 127.
    if (picture)
        picture->layer_ops->set_opacity(picture->current_layer(), static_cast<int>(value));
}

void LayerOpacitySlider::on_picture_changed(paint::Pic* pic)
{
    reattach(this, picture, pic);
    current_layer_changed(layer_now(pic), nullptr);
}

void LayerOpacitySlider::current_layer_changed(paint::Layer* now, paint::Layer*)
{
    show_opacity_of(now);
}

void LayerOpacitySlider::show_opacity_of(const paint::Layer* layer)
{
    // No layer (no picture) reads 0, the opacity the host reports for no layer.
    set_value(layer ? layer->opacity : 0);
}

void LayerOpacitySlider::layer_changed(paint::Layer*, int32_t code)
{
    if (code != kCodeOpacity)
        return;
    if (paint::Layer* layer = layer_now(picture))
        set_value(layer->opacity);
}

namespace {

// A code picks the caption here, the flag in layer_flag and the setter in state_changed; a new
// kind of check needs a case in all three.
QString prop_caption(int code)
{
    switch (code) {
    case kCodeProtectAlpha: return paint::qt_text("透明保護", "lock alpha");
    case kCodeClipping: return paint::qt_text("ｸﾞﾙｰﾌﾟ化", "group prev");
    case kCodeVisible: return paint::qt_text("表示", "visible");
    default: return {};
    }
}

bool layer_flag(const paint::Layer* layer, int code)
{
    if (!layer)
        return false;
    switch (code) {
    case kCodeProtectAlpha: return layer->protect_alpha != 0;
    case kCodeClipping: return layer->clipping != 0;
    case kCodeVisible: return layer->visible != 0;
    default: return false;
    }
}

}  // namespace

LayerPropCheck::LayerPropCheck(int code) : KVCheckBox(prop_caption(code)), paint::PicListener("layer_prop"), code(code)
{
    resize(100, 20);
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QCheckBox::stateChanged, this, [this](int state) { state_changed(state); });
}

LayerPropCheck::~LayerPropCheck()
{
    paint::pic_remove_listener(picture, this);
    picture = nullptr;
}

void LayerPropCheck::show_flag_of(const paint::Layer* layer)
{
    // When this changes the mark, stateChanged fires and state_changed sets the flag on the
    // current layer. The layer given here must therefore be the current one, so that the write
    // only repeats its own state.
    setChecked(layer_flag(layer, code));
}

void LayerPropCheck::on_picture_changed(paint::Pic* pic)
{
    // Attached first, because the write that can follow from setChecked goes to picture; in the
    // other order the new layer's flag would land in the old picture.
    reattach(this, picture, pic);
    current_layer_changed(layer_now(pic), nullptr);
}

void LayerPropCheck::current_layer_changed(paint::Layer* now, paint::Layer*)
{
    // Without a picture the check keeps its last mark.
    if (picture)
        show_flag_of(now);
}

void LayerPropCheck::layer_changed(paint::Layer*, int32_t changed)
{
    if (changed == code)
        show_flag_of(layer_now(picture));
}

void LayerPropCheck::state_changed(int state)
{
    if (!picture)
        return;
    paint::Layer* layer = picture->current_layer();
    const uint8_t on = state == Qt::Checked ? 1 : 0;
    paint::PicLayerOps& ops = *picture->layer_ops;
    switch (code) {
    case kCodeProtectAlpha: ops.set_protect_alpha(layer, on); break;
    case kCodeClipping: ops.set_clipping(layer, on); break;
    case kCodeVisible: ops.set_visible(layer, on); break;
    default: break;
    }
}

CLayerCmdCtrl::CLayerCmdCtrl()
    : new_layer(new CCmdButton(34049)),
      delete_layer(new CCmdButton(34051)),
      new_folder(new CCmdButton(34105)),
      move_up(new CCmdButton(34131)),
      move_down(new CCmdButton(34132))
{
    for (CCmdButton* button : {new_layer, delete_layer, new_folder, move_up, move_down})
        button->setParent(this);
    resize(100, 20);
}

void CLayerCmdCtrl::on_resize(int w, int)
{
    // Placed from the right edge. With w 200 and buttons 18 wide, a is 200 - 46 = 154 and a2 is
    // 154 - 56 = 98, which puts delete_layer at 177, new_folder at 126 and move_up at 75.
    const int a = w - (delete_layer->width() + new_layer->width() + 10);
    const int a2 = a - (new_folder->width() + move_down->width() + 20);
    delete_layer->move(w - delete_layer->width() - 5, 0);
    new_layer->move(a, 0);
    new_folder->move(a - new_folder->width() - 10, 0);
    move_down->move(a2, 0);
    move_up->move(a2 - move_up->width() - 5, 0);
}

void CLayerCmdCtrl::on_gui_scale(int percent)
{
    // 150 % gives buttons of 27 pixels and a bar 29 high. The buttons are sized before the bar,
    // because on_resize reads their widths.
    const int s = percent * 18 / 100;
    for (CCmdButton* button : {new_layer, delete_layer, new_folder, move_up, move_down})
        button->resize(s, s);
    resize(width(), s + 2);
}

LayerPopupButton::LayerPopupButton()
{
    add_command(paint::qt_text("新規レイヤー", "new layer"), 34049);
    add_command(paint::qt_text("新規ベクタレイヤー", "new vector layer"), 34055);
    add_command(paint::qt_text("レイヤーを複製", "duplicate layer"), 34050);
    add_command(paint::qt_text("フォルダを複製", "duplicate folder"), 34071);
    add_command(paint::qt_text("フォルダを複製(表示レイヤーのみ)", "duplicate folder(visible layer only"), 34072);
    add_command(paint::qt_text("レイヤーを削除", "delete layer"), 34051);
    add_command(paint::qt_text("下のレイヤーと結合", "merge down"), 34052);
}

namespace {

struct mask_button {
    int id;
    const char* text_ja;
    const char* text_en;
    const char* tip_ja;
    const char* tip_en;
    int x, y;
};

const mask_button kMaskButtons[6] = {
    {34161, "LM→S", "LMtoS", "レイヤーマスクを選択範囲にコピー", "layer mask to selection", 2, 2},
    {34163, "LM→S+", "LMtoS+", "レイヤーマスクを選択範囲に追加", "add layer mask to selection", 50, 2},
    {34164, "LM→S-", "LMtoS-", "レイヤーマスクを選択範囲から削除", "subtract layer mask form selection", 102, 2},
    {34162, "S→LM", "StoLM", "選択範囲をレイヤーマスクにコピー", "selection to layer mask", 2, 20},
    {34165, "S→LM+", "StoLM+", "選択範囲をレイヤーマスクに追加", "add selection to layer mask", 50, 20},
    {34166, "S→LM-", "StoLM-", "選択範囲をレイヤーマスクから削除", "subtract selection from layer mask", 102, 20},
};

}  // namespace

LayerMaskButtons::LayerMaskButtons()
{
    for (int i = 0; i < 6; ++i) {
        const mask_button& spec = kMaskButtons[i];
        buttons[i] = new CCmdButton(spec.id);
        buttons[i]->setParent(this);
        buttons[i]->setIcon(QIcon());
        buttons[i]->setText(paint::qt_text(spec.text_ja, spec.text_en));
        buttons[i]->setToolTip(paint::qt_text(spec.tip_ja, spec.tip_en));
    }
    resize(100, 60);
}

void LayerMaskButtons::on_resize(int, int)
{
    // The positions are fixed and the given size is ignored; the rows at y 2 and 20 touch, being
    // 18 high.
    for (int i = 0; i < 6; ++i)
        buttons[i]->setGeometry(kMaskButtons[i].x, kMaskButtons[i].y, 48, 18);
}

PaintLayerMaskCheck::PaintLayerMaskCheck() : KVCheckBox(paint::qt_text("編集 レイヤーマスク", "edit layer mask"))
{
    setFocusPolicy(Qt::NoFocus);
}

// Qt calls this on a click to pick the next state. The command runs first and the mark is then
// read back from layer_mask_edit_mode, so a command that leaves the mode alone leaves the box
// unchanged.
void PaintLayerMaskCheck::nextCheckState()
{
    paint::run_command(kEditLayerMaskCommand);
    setChecked(layer_mask_edit_mode != 0);
}

// Picks up mode changes made elsewhere. setChecked does not pass through nextCheckState, so the
// command is not run again; without a picture the mark stays.
void PaintLayerMaskCheck::on_idle(int32_t, uint8_t*)
{
    if (get_current_pic() && isChecked() != (layer_mask_edit_mode != 0))
        setChecked(layer_mask_edit_mode != 0);
}
