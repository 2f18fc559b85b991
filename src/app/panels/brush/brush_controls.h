#pragma once
// Area app/panels/brush: the brush panels (brush controls, tip and texture pickers, brush types,
// sample brushes, brush sets). It may use app/panels and the areas below it.
//
// Holds the brush controls (CBrushSlider, CBrushCheckBox, CBrushComboBox and its kin, CBrushBitmapCtrl, CTextureBitmapCtrl, CBrushSplineCtrl).
// The brush panels' controls: each shows one parameter of the current brush (a value bar, a
// check box, a list of modes, blend names, tips or textures, a pressure-curve editor), writes
// every user change through the brush manager, and follows every change anybody makes as one of
// the manager's brush listeners. Each registers with the application (GUI scale) and then with
// the brush manager when made, and unregisters in the reverse order when destroyed, so that no
// control hears of a change once its destruction has begun.
//
// The pressure-curve editors stand on the curve editor CSplineCtrl (forms/curve_editor.h); the tip
// and texture pickers share their thumbnail grid (tip_picker.h, texture_picker.h). How a change
// travels from a control through the brush manager back to every bound control is told in
// paint/brush/brush_mgr.h.
#include <QAbstractListModel>
#include <QStringList>
#include <QStringListModel>
#include <string>
#include <vector>

#include "app/forms/curve_editor.h"
#include "core/cslider.h"
#include "core/kv_widgets.h"
#include "paint/brush/brush_mgr.h"

namespace paint {
class BrushBitmapSource;
class c_texture_bitmap;
}  // namespace paint

// A value bar bound to a numeric brush parameter; the size (1) and the spacing (3) follow the
// bar exponentially, every other parameter linearly.
class CBrushSlider : public KVSlider, public paint::q_brush_ui {
public:
    explicit CBrushSlider(int number);

    QString caption_text() override;
    // Writes the value, then shows what the brush accepted.
    void on_value_changed() override;
    void brush_changed(paint::c_brush* brush, int code) override;

    int number;
};

// A check box bound to a brush flag: checked is 1, unchecked 0.
class CBrushCheckBox : public KVCheckBox, public paint::q_brush_ui {
public:
    explicit CBrushCheckBox(int number);

    void state_changed(int state);
    void brush_changed(paint::c_brush* brush, int code) override;

    int number;
};

// A list of modes bound to a numeric parameter through value_to_index and index_to_value.
class CBrushComboBox : public KVComboBox, public paint::q_brush_ui {
public:
    explicit CBrushComboBox(int number);

    virtual int value_to_index(int value);
    virtual int index_to_value(int index);
    void current_index_changed(int index);
    void brush_changed(paint::c_brush* brush, int code) override;

    int number;
    bool ready = false;

protected:
    // The subclasses' items, then ready and the brush's value shown.
    void fill(const std::vector<QString>& items);
};

// Parameter 15: rough, fine and fine2 are the values 1, 2 and 5.
class CBrushMixModeCtrl : public CBrushComboBox {
public:
    CBrushMixModeCtrl();
    int value_to_index(int value) override;
    int index_to_value(int index) override;
};

// Parameter 25: the seven rotation modes, index = value.
class CBrushRotModeCtrl : public CBrushComboBox {
public:
    CBrushRotModeCtrl();
};

// Parameter 21: what the texture acts on, index = value.
class CBrushTextureEffectCtrl : public CBrushComboBox {
public:
    CBrushTextureEffectCtrl();
};

// A list bound to a text parameter: the item's text is the parameter's text.
class CBrushComboBoxS : public KVComboBox, public paint::q_brush_ui {
public:
    explicit CBrushComboBoxS(int number);

    void current_index_changed(int index);
    void brush_changed(paint::c_brush* brush, int code) override;

    int number;
    bool ready = false;
    QStringList texts;
    QStringListModel* model;
};

// Parameter 8: the fifteen blend names, stored in the brush as the shown text.
class CBrushBlendModeCtrl : public CBrushComboBoxS {
public:
    CBrushBlendModeCtrl();
};

// The tips or textures a list shows (not owned), by file name.
template <class Source>
class CResourceListModel : public QAbstractListModel {
public:
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // The first entry with this file name and folder; -1 when none has them.
    int find(const std::string& file, const std::string& folder) const;

    std::vector<Source*> entries;
};

class BrushBitmapModel : public CResourceListModel<paint::BrushBitmapSource> {
public:
    BrushBitmapModel();
};

class TextureBitmapModel : public CResourceListModel<paint::c_texture_bitmap> {
public:
    TextureBitmapModel();
    // The textures of the folder ("all": every texture), in the manager's order.
    void set_folder(const std::string& folder);
};

// The tip of the current brush, chosen from every tip the manager lists.
class CBrushBitmapCtrl : public KVComboBox, public paint::q_brush_ui {
public:
    CBrushBitmapCtrl();

    void current_index_changed(int index);
    void brush_changed(paint::c_brush* brush, int code) override;
    // Selects the brush's tip (none: "なし" in "/"); no entry gives no selection.
    void select_brush(paint::c_brush* brush);

    BrushBitmapModel model;
};

// The texture of the current brush.
class CTextureBitmapCtrl : public KVComboBox, public paint::q_brush_ui {
public:
    CTextureBitmapCtrl();

    void current_index_changed(int index);
    void brush_changed(paint::c_brush* brush, int code) override;
    void select_brush(paint::c_brush* brush);
    // Refills the entries with the folder's textures and selects the brush's again, writing
    // nothing meanwhile.
    void set_folder(const std::string& folder);

    TextureBitmapModel model;
};

// A pressure curve (201 to 205) of the current brush, greyed while it takes no effect.
class CBrushSplineCtrl : public CSplineCtrl, public paint::q_brush_ui {
public:
    explicit CBrushSplineCtrl(int number);

    // Reads the brush's curve when its text differs from the one last read or written.
    void load();
    void curve_changed() override;
    void brush_changed(paint::c_brush* brush, int code) override;
    void current_brush_switched(paint::c_brush* new_brush, paint::c_brush* old_brush) override;
    // Font and height (percent pixels) at the scale.
    void on_gui_scale(int percent) override;

    int number;
    std::string text;

private:
    void follow_activity();
};
