#pragma once
// Holds the layer controls (LayerBlendModeCtrl, LayerOpacitySlider, LayerPropCheck, CLayerCmdCtrl, LayerPopupButton, LayerMaskButtons, PaintLayerMaskCheck).
// The controls above the layer list in the "layer_panel" dock and the "layer_mask_panel" dock:
// the layer menu button, the command bar, the blend-mode list, the opacity bar, the property
// check boxes, the mask/selection buttons and the edit-layer-mask check box. The property
// controls always show the current layer of the current picture and write every user change
// through the picture's undoable layer operations.
#include <QAbstractListModel>
#include <QString>
#include <cstdint>

#include "app/base/idle_handler.h"
#include "app/panels/drawn_buttons.h"
#include "core/cslider.h"
#include "core/cwidget.h"
#include "core/kv_widgets.h"
#include "paint/base/ptrvector.h"
#include "paint/picture/pic_listener.h"
#include "paint/seams/app_listener.h"

class CCmdButton;

namespace paint {
class Layer;
class Pic;
}  // namespace paint

class LayerBlendModeModel : public QAbstractListModel {
public:
    struct Item {
        int32_t key;   // the four characters, the first in the lowest byte
        QString name;
    };

    explicit LayerBlendModeModel(ptrvector<Item>* list) : list(list) {}

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // Brackets a change of the list.
    void begin_reset() { beginResetModel(); }
    void end_reset() { endResetModel(); }

    ptrvector<Item>* list;  // not owned
};

class LayerBlendModeCtrl : public KVComboBox, public paint::PicListener {
public:
    LayerBlendModeCtrl();
    ~LayerBlendModeCtrl() override;

    void rebuild_items(paint::Layer* layer);
    void current_index_changed(int index);
    // The index of the key in the shown list, -1 when absent.
    int index_of_key(int32_t key) const;

    void on_picture_changed(paint::Pic* pic) override;
    void current_layer_changed(paint::Layer* now, paint::Layer*) override { rebuild_items(now); }
    void layer_changed(paint::Layer* layer, int32_t code) override;

    paint::Pic* picture = nullptr;
    ptrvector<LayerBlendModeModel::Item> shown;   // the model's list; items not owned
    LayerBlendModeModel* model;
    ptrvector<LayerBlendModeModel::Item> items;   // the 18 modes, owned
    LayerBlendModeModel::Item* pass_through;      // owned
    bool updating = false;
};

class LayerOpacitySlider : public KVSlider, public paint::PicListener {
public:
    LayerOpacitySlider();
    ~LayerOpacitySlider() override;

    void on_value_changed() override;
    void on_picture_changed(paint::Pic* pic) override;
    void current_layer_changed(paint::Layer* now, paint::Layer*) override;
    void layer_changed(paint::Layer* layer, int32_t code) override;

    paint::Pic* picture = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void show_opacity_of(const paint::Layer* layer);
};

class LayerPropCheck : public KVCheckBox, public paint::PicListener {
public:
    explicit LayerPropCheck(int code);
    ~LayerPropCheck() override;

    void state_changed(int state);
    void on_picture_changed(paint::Pic* pic) override;
    void current_layer_changed(paint::Layer* now, paint::Layer*) override;
    void layer_changed(paint::Layer* layer, int32_t code) override;

    paint::Pic* picture = nullptr;
    int code;

private:
    void show_flag_of(const paint::Layer* layer);
};

// New layer, delete layer, new folder, layer up and layer down, right to left.
class CLayerCmdCtrl : public CWidget, public paint::QAppListener {
public:
    CLayerCmdCtrl();

    void on_resize(int w, int h) override;
    void on_gui_scale(int percent) override;

    CCmdButton* new_layer;
    CCmdButton* delete_layer;
    CCmdButton* new_folder;
    CCmdButton* move_up;
    CCmdButton* move_down;
};

class LayerPopupButton : public QPopupButton {
public:
    LayerPopupButton();
};

// The six buttons between the layer mask and the selection.
class LayerMaskButtons : public CWidget {
public:
    LayerMaskButtons();

    void on_resize(int w, int h) override;

    CCmdButton* buttons[6];
};

// Shows the edit-layer-mask flag; a user's click runs the command that switches it.
class PaintLayerMaskCheck : public KVCheckBox, public paint::c_idle_handler_low {
public:
    PaintLayerMaskCheck();

    void on_idle(int32_t budget, uint8_t* done) override;

protected:
    void nextCheckState() override;
};

// The blend-mode keys as the list shows them: the four characters, the first in the lowest byte.
int32_t blend_key_of(const char* text);
