/*
 * Shows one page of options at a time, chosen by the current tool. The panel maps the tool to a
 * slot, makes that slot's page on first need, then hides the old page and shows the new one at the
 * panel's size. A page makes its controls in its constructor and places them in do_layout, which
 * runs on a resize and, for pages that follow the GUI scale, after a scale change. Lists add their
 * items first and select the stored value last; a choice is written straight to a parameter, a
 * string setting or a tool mode.
 */
#include "app/panels/tool/tool_options.h"

#include "app/base/app_text.h"
#include "app/core/app_object.h"
#include "paint/settings/config.h"
#include "paint/settings/config_file.h"
#include "paint/tools/tool_data.h"
#include "paint/tools/tool_types.h"
#include "platform/cp932.h"

using namespace paint;

QToolOptionCtrl::QToolOptionCtrl()
{
    // Pages start hidden, so a new one stays out of sight until the panel shows it.
    hide();
}

void QToolOptionCtrl::do_layout() {}

void QToolOptionCtrl::on_resize(int, int)
{
    do_layout();
}

void QScaledOptionCtrl::rescale(int percent)
{
    // Stored first, because do_layout reads the scale to compute its sizes.
    scale = percent;
    do_layout();
}

namespace {

struct mode_icon {
    int mode;
    const char* file;
};

// Buttons stand in table order, left to right; the mode numbers do not follow it.
const mode_icon kBrushModes[] = {{1, "freehand.bmp"}, {2, "line1.bmp"}, {5, "circle.bmp"},
                                 {6, "rect.bmp"},     {3, "line2.bmp"}, {4, "curve.bmp"}};
// The first five are the selection row, the last five the fill row. A fill mode is one more than
// the selection mode above it, as 5 and 6 for the curve, so the columns must stay paired.
const mode_icon kShapeModes[] = {{5, "curve_sel.bmp"},  {1, "circle_sel.bmp"},  {3, "rect_sel.bmp"},
                                 {7, "poly_sel.bmp"},   {9, "trace_sel.bmp"},   {6, "curve_fill.bmp"},
                                 {2, "circle_fill.bmp"}, {4, "rect_fill.bmp"}, {8, "poly_fill.bmp"},
                                 {10, "trace_fill.bmp"}};

// For lists with a default constructor. The list selects its stored value while still without a
// parent; setParent then gives the page ownership.
template <class List>
List* add_list(QWidget* parent)
{
    auto* list = new List;
    list->setParent(parent);
    return list;
}

}  // namespace

QBrushOptionCtrl::QBrushOptionCtrl()
{
    shape_pressure = make_param_slider(this, 10501);
    shape_pressure->suffix = "%";
    rot_symmetry = make_param_slider(this, 10503);
    symmetry = make_param_check_box(this, 10502);
    for (const mode_icon& m : kBrushModes)
        modes.push_back(make_brush_mode_button(this, m.mode, m.file));
}

void QBrushOptionCtrl::do_layout()
{
    const int w = width(), s = scale;
    // At scale 100, a is 18 and d is 20: the buttons sit at y 2, the sliders at 30 and 52 and the
    // check box at 76. At 150 the last three move to 39, 71 and 105.
    const int a = s * 18 / 100, d = s * 20 / 100;
    // The buttons touch: x is 2, 20, 38 and so on at scale 100.
    for (size_t k = 0; k < modes.size(); ++k)
        modes[k]->setGeometry(2 + int(k) * a, 2, a, a);
    shape_pressure->setGeometry(2, a + 12, w - 4, d);
    rot_symmetry->setGeometry(2, a + d + 14, w - 4, d);
    symmetry->setGeometry(4, a + 2 * d + 18, w - 4, s * 18 / 100);
}

QGradOptionCtrl::QGradOptionCtrl()
{
    modes[0] = make_grad_mode_button(this, 1, "gradation.bmp");
    modes[1] = make_grad_mode_button(this, 2, "grad_circle.bmp");
    blend_list = add_list<QGradBlendModeList>(this);
    color_list = add_list<QGradColorList>(this);
    opacity = make_param_slider(this, 10701);
    opacity->shown_max = 100;
}

void QGradOptionCtrl::do_layout()
{
    const int w = width(), s = scale;
    // At scale 100 the two lists come at y 30 and 52 and the opacity slider at 74.
    const int a = s * 18 / 100, d = s * 20 / 100;
    modes[0]->setGeometry(2, 2, a, a);
    modes[1]->setGeometry(a + 2, 2, a, a);
    blend_list->setGeometry(2, a + 12, w - 4, d);
    color_list->setGeometry(2, a + d + 14, w - 4, d);
    opacity->setGeometry(2, a + 2 * d + 16, w - 4, d);
}

QSpuitOptionCtrl::QSpuitOptionCtrl()
{
    target_list = add_list<QSpuitTargetList>(this);
}

void QSpuitOptionCtrl::do_layout()
{
    target_list->setGeometry(2, 2, width() - 4, scale * 20 / 100);
}

// Dereferences its eight controls unchecked, so a derived constructor must have made them all
// before a layout runs. The pattern list is left to the derived pages, which put it at different
// heights.
void QFillOptionCtrl::layout_common(int size_box_width)
{
    const int w = width(), s = scale;
    // Here e is the top of the row with two check boxes and f that of the size row. At scale 100
    // they are 46 and 112, with tolerance at 66 and expand at 88 between them.
    const int b = s * 18 / 100, d = s * 20 / 100, e = b + d + 8, f = 2 * b + 3 * d + 16;
    all_layers->setGeometry(4, 2, w - 4, b);
    target_list->setGeometry(2, b + 4, w - 4, d);
    antialias->setGeometry(4, e, w * 6 / 10, b);
    contiguous->setGeometry(w * 6 / 10, e, w * 4 / 10, b);
    tolerance->setGeometry(2, b + e + 2, w - 4, d);
    expand->setGeometry(2, b + e + d + 4, w - 4, d);
    use_size->setGeometry(4, f + 2, size_box_width, b);
    // Starts to the right of the check box on the same row; its width leaves the right edge at
    // about w - 6.
    size->setGeometry(s * 16 / 100, f, w - 4 - s * 18 / 100, d);
}

QBucketOptionCtrl::QBucketOptionCtrl()
{
    all_layers = make_param_check_box(this, 10201);
    target_list = add_list<QBucketTargetList>(this);
    antialias = make_param_check_box(this, 10202);
    contiguous = make_param_check_box(this, 10206);
    tolerance = make_param_slider(this, 10204);
    expand = make_param_slider(this, 10203);
    use_size = make_param_check_box(this, 10208);
    size = make_param_slider2(this, 10207);
    opacity = make_param_slider(this, 10205);
    pattern_list = add_list<QBucketPatternList>(this);
}

void QBucketOptionCtrl::do_layout()
{
    const int w = width(), s = scale;
    // The formula for f repeats the one in layout_common and must change with it, or the rows
    // below overlap the size row. At scale 100, opacity lands at 134 and the pattern list at 158.
    const int b = s * 18 / 100, d = s * 20 / 100, f = 2 * b + 3 * d + 16, g = 2 * b + 5 * d + 22;
    layout_common(15);
    opacity->setGeometry(2, f + d + 2, w - 4, d);
    pattern_list->setGeometry(2, g, w - 4, d);
}

QMagicWandOptionCtrl::QMagicWandOptionCtrl()
{
    all_layers = make_param_check_box(this, 10101);
    target_list = add_list<QMagicWandTargetList>(this);
    antialias = make_param_check_box(this, 10102);
    contiguous = make_param_check_box(this, 10107);
    tolerance = make_param_slider(this, 10104);
    expand = make_param_slider(this, 10103);
    use_size = make_param_check_box(this, 10106);
    size = make_param_slider2(this, 10105);
    pattern_list = add_list<QMagicWandPatternList>(this);
    use_selection = make_param_check_box(this, 10111);
    close_gaps = make_param_check_box(this, 10109);
    gap_size = make_param_slider(this, 10110);
}

void QMagicWandOptionCtrl::do_layout()
{
    const int w = width(), s = scale;
    // Again f must match layout_common. At scale 100 the pattern list is at 134, use_selection at
    // 158 and the gap slider at 176, with its check box two pixels lower on the same row.
    const int b = s * 18 / 100, d = s * 20 / 100, f = 2 * b + 3 * d + 16, g = 2 * b + 5 * d + 22;
    layout_common(s * 15 / 100);
    pattern_list->setGeometry(2, f + d + 2, w - 4, d);
    use_selection->setGeometry(4, g, w - 4, b);
    close_gaps->setGeometry(4, g + b + 2, s * 15 / 100, b);
    gap_size->setGeometry(s * 16 / 100, g + b, w - 4 - s * 18 / 100, d);
}

QLassoOptionCtrl::QLassoOptionCtrl()
{
    modes[0] = make_lasso_mode_button(this, 1, "lasso_fill.bmp");
    modes[1] = make_lasso_mode_button(this, 2, "lasso_select.bmp");
    fill_density = make_param_slider(this, 10301);
    erase_density = make_param_slider(this, 10302);
    antialias = make_param_check_box(this, 10303);
    add = make_param_check_box(this, 10305);
    // Made without add_list because this list needs its setting id. The lasso fill page passes
    // another id, so the two pages remember their patterns separately.
    pattern_list = new QLassoPatternList(10304);
    pattern_list->setParent(this);
}

void QLassoOptionCtrl::do_layout()
{
    // This page does not follow the GUI scale, so its positions are plain pixels.
    const int w = width();
    modes[0]->setGeometry(2, 2, 18, 18);
    modes[1]->setGeometry(20, 2, 18, 18);
    fill_density->setGeometry(2, 30, w - 4, 20);
    erase_density->setGeometry(2, 52, w - 4, 20);
    antialias->setGeometry(2, 74, w - 4, 18);
    add->setGeometry(2, 94, w - 4, 18);
    pattern_list->setGeometry(2, 114, w - 4, 20);
}

QLassoFillOptionCtrl::QLassoFillOptionCtrl()
{
    fill_density = make_param_slider(this, 10311);
    erase_density = make_param_slider(this, 10312);
    antialias = make_param_check_box(this, 10313);
    pattern_list = new QLassoPatternList(10314);
    pattern_list->setParent(this);
}

void QLassoFillOptionCtrl::do_layout()
{
    const int w = width();
    fill_density->setGeometry(2, 2, w - 4, 20);
    erase_density->setGeometry(2, 24, w - 4, 20);
    antialias->setGeometry(2, 46, w - 4, 18);
    pattern_list->setGeometry(2, 66, w - 4, 20);
}

QShapeOptionCtrl::QShapeOptionCtrl()
{
    // The count must equal both the length of kShapeModes and the size of the modes array.
    for (int k = 0; k < 10; ++k)
        modes[k] = make_shape_mode_button(this, kShapeModes[k].mode, kShapeModes[k].file);
    opacity = make_param_slider(this, 10601);
    erase_density = make_param_slider(this, 10605);
    antialias = make_param_check_box(this, 10602);
    pattern_list = add_list<QShapePatternList>(this);
}

void QShapeOptionCtrl::do_layout()
{
    const int w = width();
    // Five buttons to a row: k = 7 gives column 2 of row 1, so x is 38 and y is 20.
    for (int k = 0; k < 10; ++k)
        modes[k]->setGeometry(2 + (k % 5) * 18, 2 + (k / 5) * 18, 18, 18);
    opacity->setGeometry(2, 48, w - 4, 20);
    erase_density->setGeometry(2, 70, w - 4, 20);
    antialias->setGeometry(2, 92, w - 4, 18);
    pattern_list->setGeometry(2, 112, w - 4, 20);
}

QIntParamList::QIntParamList(int id) : param_id(id) {}

void QIntParamList::on_select(int id)
{
    // Writes through the record's pointer. Without a configuration, a record or a variable the
    // choice is dropped.
    if (c_config* config = get_config())
        if (c_i_param* record = config->find_i_param(param_id); record && record->variable)
            *record->variable = id;
}

void QIntParamList::select_current()
{
    // Closes the item list before selecting, so constructors call this after their last add_item.
    finish_items();
    if (c_config* config = get_config())
        if (c_i_param* record = config->find_i_param(param_id); record && record->variable)
            select_id(*record->variable);
}

QBucketTargetList::QBucketTargetList() : QIntParamList(10211)
{
    add_item("レイヤー", "layer", 0);
    add_item("チャンネル", "channel", 1);
    select_current();
}

QMagicWandTargetList::QMagicWandTargetList() : QIntParamList(10112)
{
    add_item("レイヤー", "layer", 0);
    add_item("チャンネル", "channel", 1);
    select_current();
}

QGradBlendModeList::QGradBlendModeList() : QIntParamList(10704)
{
    // The ids are the values stored in the parameter, so reordering the items is harmless but
    // renumbering changes what a stored value selects.
    add_item("通常", "normal", 1);
    add_item("乗算", "multi", 2);
    add_item("スクリーン", "screen", 3);
    select_current();
}

QGradColorList::QGradColorList() : QIntParamList(10703)
{
    add_item("描画色から背景色", "fore color to back color", 1);
    add_item("描画色から透明", "fore color to transparent", 2);
    select_current();
}

QSpuitTargetList::QSpuitTargetList()
{
    add_item("すべてのレイヤー", "all layer", 1);
    add_item("アクティブレイヤー", "active layer", 2);
    add_item("スクリーン", "screen", 4);
    finish_items();
    // This target lives in a tool mode variable, not in a numbered parameter, so the list reads
    // and writes it directly.
    select_id(tool_modes::spuit);
}

void QSpuitTargetList::on_select(int id)
{
    tool_modes::spuit = id;
}

QPatternList::QPatternList(int id) : setting_id(id) {}

void QPatternList::add_pattern(const char* japanese, const char* english, int id)
{
    add_item(japanese, english, id);
    // Keeps the code page 932 bytes beside the id, so the stored text does not depend on the
    // language the menu shows.
    japanese_.emplace_back(id, kvplatform::utf8_to_cp932(japanese));
}

void QPatternList::select_stored()
{
    finish_items();
    // With nothing stored, the default matches the item with id 0 that the pattern lists here add
    // first. A stored text that matches no item leaves the loop without a selection.
    const std::string stored = config_get_string_by_id(setting_id, kvplatform::utf8_to_cp932("なし"));
    for (const auto& [id, text] : japanese_)
        if (text == stored) {
            select_id(id);
            return;
        }
}

void QPatternList::on_select(int id)
{
    // Looks up the remembered Japanese text by id; an id that was not added through add_pattern
    // stores nothing.
    for (const auto& [item_id, text] : japanese_)
        if (item_id == id) {
            config_set_string_by_id(setting_id, text);
            return;
        }
}

QBucketPatternList::QBucketPatternList() : QPatternList(10209)
{
    add_pattern("なし", "none", 0);
    add_pattern("ﾌﾞﾗｼﾃｸｽﾁｬ", "brush texture", 1);
    add_pattern("ﾊﾞｹﾂﾃｸｽﾁｬ", "bucket texture", 2);
    select_stored();
}

QLassoPatternList::QLassoPatternList(int id) : QPatternList(id)
{
    // These Japanese texts double as the stored values, so changing even one character makes an
    // earlier stored choice unmatched.
    add_pattern("なし", "none", 0);
    add_pattern("ﾌﾞﾗｼﾃｸｽﾁｬ", "brush texture", 1);
    add_pattern("投げ縄ﾃｽｸﾁｬ", "lasso texture", 2);
    select_stored();
}

QMagicWandPatternList::QMagicWandPatternList() : QPatternList(10108)
{
    add_pattern("なし", "none", 0);
    add_pattern("ﾌﾞﾗｼﾃｸｽﾁｬ", "brush texture", 1);
    select_stored();
}

QShapePatternList::QShapePatternList() : QPatternList(10604)
{
    add_pattern("なし", "none", 0);
    add_pattern("ﾌﾞﾗｼﾃｸｽﾁｬ", "brush texture", 1);
    add_pattern("矩形選択ﾃｸｽﾁｬ", "shape texture", 2);
    select_stored();
}

QToolOptionPanel::QToolOptionPanel()
{
    // Picks the page for the tool already in use; otherwise the panel would stay empty until the
    // next tool change.
    on_tool_changed(get_current_tool());
}

QToolOptionCtrl* QToolOptionPanel::page_for_tool(int tool)
{
    // Two steps: the tool gives a slot, the slot gives a class. The four brush-family tools share
    // one slot, and so one page with its controls.
    page_slot slot;
    switch (tool) {
    case TOOL_BRUSH:
    case TOOL_ERASE:
    case TOOL_SELECT_BRUSH:
    case TOOL_SELECT_ERASE: slot = kBrush; break;
    case TOOL_MAGIC_WAND: slot = kMagicWand; break;
    case TOOL_BUCKET: slot = kBucket; break;
    case TOOL_SPUIT: slot = kSpuit; break;
    case TOOL_LASSO: slot = kLasso; break;
    case TOOL_SHAPE: slot = kShape; break;
    case TOOL_GRADATION: slot = kGrad; break;
    case TOOL_LASSO_FILL: slot = kLassoFill; break;
    default: return nullptr;
    }
    if (pages[slot])
        return pages[slot];
    QToolOptionCtrl* page = nullptr;
    switch (slot) {
    case kBrush: page = new QBrushOptionCtrl; break;
    case kMagicWand: page = new QMagicWandOptionCtrl; break;
    case kBucket: page = new QBucketOptionCtrl; break;
    case kSpuit: page = new QSpuitOptionCtrl; break;
    case kLasso: page = new QLassoOptionCtrl; break;
    case kShape: page = new QShapeOptionCtrl; break;
    case kGrad: page = new QGradOptionCtrl; break;
    // Reached just for kLassoFill, the one slot from the first switch without its own case here.
    default: page = new QLassoFillOptionCtrl; break;
    }
    // Kept in its slot for later calls, while the panel owns it as its parent.
    pages[slot] = page;
    page->setParent(this);
    page->hide();
    // A new page starts at scale 100; the broadcast brings it to the current GUI scale.
    broadcast_gui_scale();
    return page;
}

void QToolOptionPanel::on_tool_changed(int tool)
{
    QToolOptionCtrl* page = page_for_tool(tool);
    // Switching between tools that share a page, such as brush and eraser, changes nothing. The
    // same holds between two tools without options, where both pointers are null.
    if (page == current_page)
        return;
    if (current_page)
        current_page->hide();
    // Set even when null, so a tool without options leaves the panel blank and a later resize
    // touches no page.
    current_page = page;
    if (!page)
        return;
    // Hidden pages miss the panel's resizes, so the size is brought up to date before the page is
    // shown.
    page->setGeometry(0, 0, width(), height());
    page->show();
}

void QToolOptionPanel::on_resize(int w, int h)
{
    if (current_page)
        current_page->setGeometry(0, 0, w, h);
}
