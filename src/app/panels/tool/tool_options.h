#pragma once
// Area app/panels/tool: the tool panels (tool options, tool box, modifier clicks, the ruler
// panel). It may use app/panels/layer and the areas below it.
//
// Holds QToolOptionPanel and its pages (QToolOptionCtrl and its kin) and lists.
// The tool option panel: one page of options for the current tool (brush family, magic wand,
// bucket, eyedropper, lasso, lasso fill, shape, gradation), each control bound to a numbered
// parameter, a string setting or a tool sub-mode. Pages are made on first need and kept.
//
// The mode buttons' icons are drawn by scripts/make-mode-icons at build time. The modifier-click
// panel Key1Ctrl (modifier_click_panel.h) writes the temporary tools of ctrl, ctrl+alt, alt,
// alt+space and the no-conversion key into the tool data's modifier-key rows and "kv.cfg".
#include <string>
#include <vector>

#include "app/forms/setting_controls.h"
#include "core/cwidget.h"
#include "paint/seams/app_listener.h"

// The base of every page; do_layout places the controls and runs on each resize.
class QToolOptionCtrl : public CLayoutWidget {
public:
    QToolOptionCtrl();
    virtual void do_layout();
    void on_resize(int w, int h) override;
};

// A page that follows the GUI scale.
class QScaledOptionCtrl : public QToolOptionCtrl, public paint::QAppListener {
public:
    int scale = 100;

protected:
    void rescale(int percent);
};

class QBrushOptionCtrl : public QScaledOptionCtrl {
public:
    QBrushOptionCtrl();
    void do_layout() override;
    void on_gui_scale_relayout(int percent) override { rescale(percent); }

    QParamSlider* shape_pressure;
    QParamSlider* rot_symmetry;
    QParamCheckBox* symmetry;
    std::vector<QBrushModeButton*> modes;
};

class QGradOptionCtrl : public QScaledOptionCtrl {
public:
    QGradOptionCtrl();
    void do_layout() override;
    void on_gui_scale_relayout(int percent) override { rescale(percent); }

    QGradModeButton* modes[2];
    QParamMenuList* blend_list;
    QParamMenuList* color_list;
    QParamSlider* opacity;
};

class QSpuitOptionCtrl : public QScaledOptionCtrl {
public:
    QSpuitOptionCtrl();
    void do_layout() override;
    void on_gui_scale(int percent) override { rescale(percent); }

    QParamMenuList* target_list;
};

// The bucket and magic-wand pages share their upper layout.
class QFillOptionCtrl : public QScaledOptionCtrl {
public:
    void on_gui_scale(int percent) override { rescale(percent); }

    QParamCheckBox* all_layers = nullptr;
    QParamMenuList* target_list = nullptr;
    QParamCheckBox* antialias = nullptr;
    QParamCheckBox* contiguous = nullptr;
    QParamSlider* tolerance = nullptr;
    QParamSlider* expand = nullptr;
    QParamCheckBox* use_size = nullptr;
    QParamSlider2* size = nullptr;
    QParamMenuList* pattern_list = nullptr;

protected:
    // Places the rows both pages have; the size check box is size_box_width wide.
    void layout_common(int size_box_width);
};

class QBucketOptionCtrl : public QFillOptionCtrl {
public:
    QBucketOptionCtrl();
    void do_layout() override;

    QParamSlider* opacity;
};

class QMagicWandOptionCtrl : public QFillOptionCtrl {
public:
    QMagicWandOptionCtrl();
    void do_layout() override;

    QParamCheckBox* use_selection;
    QParamCheckBox* close_gaps;
    QParamSlider* gap_size;
};

class QLassoOptionCtrl : public QToolOptionCtrl {
public:
    QLassoOptionCtrl();
    void do_layout() override;

    QLassoModeButton* modes[2];
    QParamSlider* fill_density;
    QParamSlider* erase_density;
    QParamCheckBox* antialias;
    QParamCheckBox* add;
    QParamMenuList* pattern_list;
};

class QLassoFillOptionCtrl : public QToolOptionCtrl {
public:
    QLassoFillOptionCtrl();
    void do_layout() override;

    QParamSlider* fill_density;
    QParamSlider* erase_density;
    QParamCheckBox* antialias;
    QParamMenuList* pattern_list;
};

class QShapeOptionCtrl : public QToolOptionCtrl {
public:
    QShapeOptionCtrl();
    void do_layout() override;

    QShapeModeButton* modes[10];  // the selection row, then the fill row
    QParamSlider* opacity;
    QParamSlider* erase_density;
    QParamCheckBox* antialias;
    QParamMenuList* pattern_list;
};

// Pick lists of an integer parameter, written into its variable directly.
class QIntParamList : public QParamMenuList {
public:
    explicit QIntParamList(int param_id);
    void on_select(int id) override;
    // Chooses the item of the parameter's current value.
    void select_current();

    int param_id;
};

class QBucketTargetList : public QIntParamList {
public:
    QBucketTargetList();
};
class QMagicWandTargetList : public QIntParamList {
public:
    QMagicWandTargetList();
};
class QGradBlendModeList : public QIntParamList {
public:
    QGradBlendModeList();
};
class QGradColorList : public QIntParamList {
public:
    QGradColorList();
};

// The eyedropper's sampling target of the tool data.
class QSpuitTargetList : public QParamMenuList {
public:
    QSpuitTargetList();
    void on_select(int id) override;
};

// Pick lists of a string setting that stores the chosen item's Japanese text.
class QPatternList : public QParamMenuList {
public:
    explicit QPatternList(int setting_id);
    void on_select(int id) override;
    // Appends an item and remembers its Japanese text.
    void add_pattern(const char* japanese, const char* english, int id);
    // Makes current the item whose Japanese text equals the stored one byte for byte.
    void select_stored();

    int setting_id;

private:
    std::vector<std::pair<int, std::string>> japanese_;  // id, code page 932
};

class QBucketPatternList : public QPatternList {
public:
    QBucketPatternList();
};
class QLassoPatternList : public QPatternList {
public:
    explicit QLassoPatternList(int setting_id);
};
class QMagicWandPatternList : public QPatternList {
public:
    QMagicWandPatternList();
};
class QShapePatternList : public QPatternList {
public:
    QShapePatternList();
};

class QToolOptionPanel : public CLayoutWidget, public paint::QAppListener {
public:
    QToolOptionPanel();

    // The page of the tool, made on first use; null for a tool without options.
    QToolOptionCtrl* page_for_tool(int tool);
    void on_tool_changed(int tool) override;
    void on_resize(int w, int h) override;

    enum page_slot { kLasso, kLassoFill, kGrad, kShape, kMagicWand, kBucket, kBrush, kSpuit, kPageCount };
    QToolOptionCtrl* pages[kPageCount] = {};
    QToolOptionCtrl* current_page = nullptr;
};
