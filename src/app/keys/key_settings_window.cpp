/*
 * Edits the key bindings in the application's own tables, with no OK step: a change counts from
 * the next key press. QKeyForm::key_down picks the record for the pressed key and the held
 * modifiers and keeps it in `binding`, which the colour, brush, layer and tool parts reach through
 * `form`. A part's update button copies the program's present state into the record, and its check
 * box says whether the binding uses it. While `binding` is null the handlers do nothing.
 */
#include "app/keys/key_settings_window.h"

#include <QKeyEvent>
#include <QPainter>

#include "app/base/app_text.h"
#include "app/core/app_object.h"
#include "app/core/key_tables.h"
#include "app/forms/setting_controls.h"
#include "core/kv_widgets.h"
#include "paint/tools/tool_types.h"
#include "paint/brush/brush_text.h"
#include "paint/layer/layer.h"
#include "paint/picture/cpicture.h"
#include "paint/seams/paint_modes.h"
#include "paint/settings/config.h"
#include "paint/settings/config_file.h"
#include "paint/settings/config_params.h"
#include "paint/tools/tool_data.h"
#include "platform/cp932.h"
#include "platform/window_impl.h"

using namespace paint;

namespace {

// Space is handled with the modifiers, as in the dispatch's is_non_modifier_key.
constexpr int kShift = 16, kCtrl = 17, kAlt = 18, kSpace = 32;

// n x scale, truncated before anything is summed with it.
int scaled(int n, float x)
{
    return int(float(n) * x);
}

float gui_x()
{
    // The setting is a percentage: 125 gives 1.25.
    return float(params::gui_scale) / 100.0f;
}

// Keeps the keyboard focus on the form, whose keyPressEvent must see the key to be edited; a
// focused button would take Space for itself. Returning the widget lets the call wrap a `new` in
// an initializer.
template <class W>
W* no_focus(W* widget)
{
    widget->setFocusPolicy(Qt::NoFocus);
    return widget;
}

void draw_frame(QWidget& widget)
{
    QPainter painter(&widget);
    painter.setPen(QColor(180, 180, 170));
    // The outline of drawRect reaches one pixel beyond the given size, so 1 is taken off to keep
    // the right and bottom edges visible.
    painter.drawRect(0, 0, widget.width() - 1, widget.height() - 1);
}

}  // namespace

// Gives the text in the program's own encoding, CP932, so callers pass it through from_program
// before showing it. 0x65 becomes "num5", and 0x74 becomes "F5" (0x74 - 0x70 + 1).
std::string key_form_key_name(int vk)
{
    if (vk >= 0x60 && vk <= 0x69)
        return "num" + std::to_string(vk - 0x60);
    if (vk >= 0x70 && vk <= 0x7B)
        return "F" + std::to_string(vk - 0x70 + 1);
    switch (vk) {
    case 0x08: return "Backspace";
    case 0x09: return "Tab;";
    case 0x0D: return "Enter";
    case 0x21: return "PageUp";
    case 0x22: return "PageDown";
    case 0x23: return "End";
    case 0x24: return "Home";
    case 0x25: return kvplatform::utf8_to_cp932("←");
    case 0x26: return kvplatform::utf8_to_cp932("↑");
    case 0x27: return kvplatform::utf8_to_cp932("→");
    case 0x28: return kvplatform::utf8_to_cp932("↓");
    case 0x2D: return "Insert";
    case 0x2E: return "Delete";
    case 0x6A: return "*";
    case 0x6B: return "+";
    case 0x6D: return "-";
    case 0x6E: return ".";
    case 0x6F: return "/";
    // From here on the names are the legends of a Japanese keyboard, where this key is ":" and not
    // the ";" of a US one.
    case 0xBA: return ":";
    case 0xBB: return ";";
    case 0xBC: return ",";
    case 0xBD: return "-";
    case 0xBE: return ".";
    case 0xBF: return "/";
    case 0xC0: return "@";
    case 0xDB: return "[";
    case 0xDC: return "\\";
    case 0xDD: return "]";
    case 0xDE: return "^";
    case 0xE2: return "\\";
    // Letters and digits have virtual-key codes equal to their ASCII codes, so 0x41 gives "A".
    default: return std::string(1, char(vk & 0xFF));
    }
}

// Sets a flag in the record together with the box that shows it. setChecked does not emit clicked,
// so the box's own handler does not run.
void mark_key_field(bool& field, QCheckBox& box)
{
    field = true;
    box.setChecked(true);
}

// The owner is kept in `form` because the parts look up the current record there each time instead
// of holding a pointer that the next key press would outdate.
QKeyWidget::QKeyWidget(QKeyForm* owner, const QString& check_text, const QString& button_text)
    : form(owner), check(no_focus(new QCheckBox(check_text, this))),
      update_button(no_focus(new QPushButton(button_text, this)))
{
    setParent(owner);
}

float QKeyWidget::x_scale() const
{
    return gui_x();
}

void QKeyWidget::on_resize(int w, int)
{
    const float x = x_scale();
    check->setGeometry(scaled(4, x), scaled(2, x), scaled(100, x), scaled(20, x));
    // The update button sits at the right edge: at scale 1 and width 200 it covers 160 to 200. The
    // derived parts place their previews leftwards from there.
    update_button->setGeometry(w - scaled(40, x), 0, scaled(40, x), scaled(25, x));
    set_font_pixels(check, scaled(12, x));
    set_font_pixels(update_button, scaled(12, x));
}

void QKeyWidget::paintEvent(QPaintEvent*)
{
    draw_frame(*this);
}

void QKeyFormTextPreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QString shown = from_program(text);
    const QFontMetrics metrics(painter.font());
    // Right-aligned with a margin of 2 pixels, so a name that is too long loses its beginning, not
    // its end. The y value is the text's baseline.
    painter.drawText(width() - metrics.horizontalAdvance(shown) - 2, metrics.height(), shown);
}

void QKeyFormColor::ColorPreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int w = width(), h = height();
    // Transparency is drawn as a checkerboard of four fields, white at the top left and bottom
    // right on gray.
    if (transparent) {
        painter.fillRect(0, 0, w, h, Qt::gray);
        painter.fillRect(0, 0, w / 2, h / 2, Qt::white);
        painter.fillRect(w / 2, h / 2, w / 2, h / 2, Qt::white);
    } else {
        painter.fillRect(0, 0, w, h, QColor(rgb[0], rgb[1], rgb[2]));
    }
}

QKeyFormColor::QKeyFormColor(QKeyForm* owner)
    : QKeyWidget(owner, qt_text("色", "color"), qt_text("更新", "color")), preview(new ColorPreview)
{
    preview->setParent(this);
    connect(update_button, &QPushButton::clicked, this, [this] { set_color_btnClick(); });
    // Connected to clicked and not toggled, so that refresh() can set the box without writing back
    // into the record.
    connect(check, &QCheckBox::clicked, this, [this] { on_click_color_chk(); });
}

void QKeyFormColor::on_resize(int w, int h)
{
    // The base class places the check box and the button first; this adds the preview left of the
    // button, at 200 - 25 - 40 = 135 for a width of 200.
    QKeyWidget::on_resize(w, h);
    const float x = x_scale();
    preview->setGeometry(w - scaled(25, x) - scaled(40, x), 0, scaled(25, x), scaled(25, x));
}

void QKeyFormColor::set_color_btnClick()
{
    c_key_cmd2* b = form->binding;
    if (!b)
        return;
    const Rgb rgb = app_get_select_color();
    b->color[0] = rgb.r, b->color[1] = rgb.g, b->color[2] = rgb.b;
    // Transparency is stored beside the colour, and the dispatch applies both under use_color.
    b->transparent = is_transparent_color();
    // The record is made active as well, because find_key_binding passes over inactive ones. One
    // press of the button is enough to make the binding work.
    mark_key_field(b->active, *form->effective_box);
    mark_key_field(b->use_color, *check);
    refresh();
}

void QKeyFormColor::on_click_color_chk()
{
    // Unticking leaves the stored colour in the record, so ticking the box again brings it back.
    if (form->binding)
        form->binding->use_color = check->isChecked();
}

void QKeyFormColor::refresh()
{
    const c_key_cmd2* b = form->binding;
    // Without a record the box and preview keep what they last showed.
    if (!b)
        return;
    check->setChecked(b->use_color);
    for (int i = 0; i < 3; ++i)
        preview->rgb[i] = b->color[i];
    preview->transparent = b->transparent;
    preview->update();
}

// This part has no preview and no refresh of its own; QKeyForm::key_down sets its check box
// directly.
QKeyFormBrush::QKeyFormBrush(QKeyForm* owner) : QKeyWidget(owner, qt_text("ﾌﾞﾗｼ", "brush,"), qt_text("更新", "brush"))
{
    connect(update_button, &QPushButton::clicked, this, [this] { set_brush_btnClick(); });
    connect(check, &QCheckBox::clicked, this, [this] { on_click_brush_chk(); });
}

void QKeyFormBrush::set_brush_btnClick()
{
    c_key_cmd2* b = form->binding;
    if (!b)
        return;
    // The brush is stored as a text snapshot. Later changes to the brush do not reach the binding
    // until the button is pressed again.
    b->brush_text = current_brush_to_text();
    mark_key_field(b->active, *form->effective_box);
    mark_key_field(b->use_brush, *check);
}

void QKeyFormBrush::on_click_brush_chk()
{
    if (form->binding)
        form->binding->use_brush = check->isChecked();
}

QKeyFormLayer::QKeyFormLayer(QKeyForm* owner)
    : QKeyWidget(owner, qt_text("ﾚｲﾔｰ", "layer"), qt_text("更新", "layer")), preview(new LayerPreview)
{
    preview->setParent(this);
    connect(update_button, &QPushButton::clicked, this, [this] { set_layer_btnClick(); });
    connect(check, &QCheckBox::clicked, this, [this] { on_click_layer_chk(); });
}

void QKeyFormLayer::on_resize(int w, int h)
{
    QKeyWidget::on_resize(w, h);
    const float x = x_scale();
    // At scale 1 and width 200 the preview covers 60 to 160 and ends where the update button
    // begins.
    preview->setGeometry(w - scaled(40, x) - scaled(100, x), scaled(2, x), scaled(100, x), scaled(25, x));
}

void QKeyFormLayer::set_layer_btnClick()
{
    c_key_cmd2* b = form->binding;
    if (!b)
        return;
    // With no picture or no current layer, the record stays as it was and is not made active.
    if (CPicture* picture = get_current_cpicture())
        if (Layer* layer = picture->current_layer()) {
            // Stored by name, not by pointer, so the binding works in other pictures too. The
            // dispatch takes the first layer with that name, so of two layers with equal names the
            // later one is not reached.
            b->layer_name = layer->name;
            mark_key_field(b->active, *form->effective_box);
            mark_key_field(b->use_layer, *check);
        }
    refresh();
}

void QKeyFormLayer::on_click_layer_chk()
{
    if (form->binding)
        form->binding->use_layer = check->isChecked();
}

void QKeyFormLayer::refresh()
{
    const c_key_cmd2* b = form->binding;
    if (!b)
        return;
    // The box and the name are shown separately: a stored name stays visible while its use is
    // switched off.
    check->setChecked(b->use_layer);
    preview->text = b->layer_name;
    preview->update();
}

QKeyFormTool::QKeyFormTool(QKeyForm* owner)
    : QKeyWidget(owner, qt_text("ﾂｰﾙ", "tool"), qt_text("更新", "update")),
      select_button(no_focus(new QPushButton(">", this))), preview(new ToolPreview)
{
    preview->setParent(this);
    // The menu offers a tool to bind directly, without making it the program's current tool first.
    menu.addAction(qt_text("定規 移動", "ruler move"), this, [this] { choose_ruler_move(); });
    connect(update_button, &QPushButton::clicked, this, [this] { set_tool_btnClick(); });
    connect(select_button, &QPushButton::clicked, this, [this] { select_tool_btnClick(); });
    connect(check, &QCheckBox::clicked, this, [this] { on_click_tool_chk(); });
}

void QKeyFormTool::on_resize(int w, int h)
{
    QKeyWidget::on_resize(w, h);
    const float x = x_scale();
    // Placed directly left of the update button: 120 to 160 at scale 1 and width 200, with the
    // preview ending at 120.
    select_button->setGeometry(w - scaled(80, x), 0, scaled(40, x), scaled(25, x));
    preview->setGeometry(w - scaled(80, x) - scaled(100, x), scaled(2, x), scaled(100, x), scaled(20, x));
}

void QKeyFormTool::set_tool_btnClick()
{
    c_key_cmd2* b = form->binding;
    if (!b)
        return;
    // Takes the tool in use at this moment; choose_ruler_move writes a fixed tool instead and
    // otherwise does the same.
    b->tool = get_current_tool();
    mark_key_field(b->active, *form->effective_box);
    mark_key_field(b->use_tool, *check);
    refresh();
}

void QKeyFormTool::select_tool_btnClick()
{
    // Not modal: the entry's action does the work when it is chosen.
    menu.popup(select_button->mapToGlobal(QPoint(0, select_button->height())));
}

void QKeyFormTool::choose_ruler_move()
{
    c_key_cmd2* b = form->binding;
    if (!b)
        return;
    b->tool = TOOL_RULER_MOVE;
    // As with the update buttons, choosing an entry switches on both the binding and its use of
    // the tool.
    mark_key_field(b->active, *form->effective_box);
    mark_key_field(b->use_tool, *check);
    refresh();
}

void QKeyFormTool::on_click_tool_chk()
{
    if (form->binding)
        form->binding->use_tool = check->isChecked();
}

void QKeyFormTool::refresh()
{
    const c_key_cmd2* b = form->binding;
    if (!b)
        return;
    check->setChecked(b->use_tool);
    // The record holds the tool's number only; the name is looked up anew for display.
    preview->text = tool_display_name(b->tool);
    preview->update();
}

// A tool window that stays on top, so the picture, brush and colour can be changed in the main
// window while this one is open.
QKeyForm::QKeyForm() : QMainWindow(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    // The form itself takes the focus by click or Tab, since its child controls were made to
    // refuse it.
    setFocusPolicy(Qt::StrongFocus);
    c_config_file* layout_config = get_layout_config();
    // The same four names are written by moveEvent; the numbers are the place and size used when
    // nothing is stored.
    setGeometry(config_get_int_or_default(layout_config, "key_form.left2", 10), config_get_int_or_default(layout_config, "key_form.top2", 40),
                config_get_int_or_default(layout_config, "key_form.width2", 250),
                config_get_int_or_default(layout_config, "key_form.height2", 180));
    setWindowTitle(qt_text("キー設定2 設定するキーを押してください", "press key"));
    label = no_focus(new QLabel(this));
    effective_box = no_focus(new QCheckBox(qt_text("有効", "effective"), this));
    temp_box = no_focus(new QCheckBox(qt_text("一時的に変更", "temp"), this));
    prior_box = no_focus(new QCheckBox(qt_text("キー設定2を優先する", "prior key2"), this));
    color_part = new QKeyFormColor(this);
    brush_part = new QKeyFormBrush(this);
    layer_part = new QKeyFormLayer(this);
    tool_part = new QKeyFormTool(this);
    // Runs after all the children exist, because it uses each of them without a check.
    layout();
    connect(effective_box, &QCheckBox::clicked, this, [this] { on_click_active(); });
    connect(temp_box, &QCheckBox::clicked, this, [this] { on_click_temp_chk(); });
    connect(prior_box, &QCheckBox::clicked, this, [this] { on_click_prior_chk(); });
}

void QKeyForm::layout()
{
    const float x = gui_x();
    // Each unit is truncated by itself and then multiplied, which keeps the rows evenly spaced. At
    // scale 125, `a` is 12 and `d` is 37, so the colour row starts at 12 + 3 * 37 = 123.
    const int a = scaled(10, x), b = scaled(200, x), h = scaled(20, x), d = scaled(30, x), e = scaled(100, x),
              f = scaled(25, x), g = scaled(60, x);
    label->setGeometry(a, a, b, h);
    effective_box->setGeometry(a, a + d, e, h);
    temp_box->setGeometry(g, a + d, e, h);
    prior_box->setGeometry(a, a + 2 * d, b, h);
    color_part->setGeometry(a, a + 3 * d, b, f);
    brush_part->setGeometry(a, a + 4 * d, b, f);
    layer_part->setGeometry(a, a + 5 * d, b, f);
    tool_part->setGeometry(a, a + 6 * d, b, f);
    for (QWidget* w : {static_cast<QWidget*>(label), static_cast<QWidget*>(effective_box),
                       static_cast<QWidget*>(temp_box), static_cast<QWidget*>(prior_box)})
        set_font_pixels(w, scaled(12, x));
}

// The argument is not needed: layout() reads the scale from the settings each time.
void QKeyForm::on_gui_scale_relayout(int)
{
    layout();
}

// Two sets of modifier flags are in play. The press_ flags belong to the last key and describe the
// record being edited, while the _held flags follow the keyboard. Once a key has been pressed, a
// modifier alone no longer changes the title.
void QKeyForm::update_title()
{
    // The dispatch's order, so that the record edited is the one that fires.
    const char* prefix = press_alt ? "alt + " : press_shift ? "shift + " : press_ctrl ? "ctrl + " : "";
    if (last_key == 0) {
        // No key yet: only the modifiers held now.
        prefix = alt_held ? "alt + " : shift_held ? "shift + " : ctrl_held ? "ctrl + " : "";
        setWindowTitle(from_program(prefix));
        label->setText(from_program(prefix));
        return;
    }
    const std::string text = prefix + key_form_key_name(last_key);
    setWindowTitle(from_program(text));
    // The label adds the command the command table has for the same combination. All three
    // modifiers count there, while the prefix names only the one that chose the binding table:
    // Ctrl+Shift+A shows "shift + A" but looks up the command for both.
    label->setText(from_program(text + " " + command_name_for_key(last_key, press_ctrl, press_shift, press_alt)));
}

void QKeyForm::key_down(int vk)
{
    // A modifier only updates the flags, so the record being edited stays chosen. Space gets here
    // too but sets no flag.
    if (vk == kShift || vk == kCtrl || vk == kAlt || vk == kSpace) {
        if (vk == kShift)
            shift_held = true;
        else if (vk == kCtrl)
            ctrl_held = true;
        else if (vk == kAlt)
            alt_held = true;
        update_title();
        return;
    }
    // The modifiers are frozen with the key, so letting them go to reach for the mouse does not
    // change which record is edited.
    press_alt = alt_held, press_shift = shift_held, press_ctrl = ctrl_held;
    last_key = vk;
    // Cleared first, so a key without a record cannot leave the previous key's record open to
    // edits.
    binding = nullptr;
    c_app0* app = get_c_app0();
    if (vk >= 0 && vk < kKeyTableSize && app) {
        const int table = press_alt ? kAltTable : press_shift ? kShiftTable : press_ctrl ? kCtrlTable : kNoModifierTable;
        // Inactive records are accepted here, unlike in find_key_binding; otherwise an unused key
        // could not be given a binding.
        if (vk < int(app->keys.lists[table].size()))
            binding = app->keys.lists[table][vk];
    }
    // Brings every control into line with the record. setChecked does not emit clicked, so nothing
    // is written back while loading.
    if (binding) {
        effective_box->setChecked(binding->active);
        temp_box->setChecked(binding->temp);
        prior_box->setChecked(binding->prior);
        brush_part->check->setChecked(binding->use_brush);
        color_part->refresh();
        layer_part->refresh();
        tool_part->refresh();
    }
    update_title();
}

// Only the held flags change; `binding` and the press_ flags outlast the release, so the controls
// keep working on the chosen record.
void QKeyForm::key_up(int vk)
{
    if (vk == kShift)
        shift_held = false;
    else if (vk == kCtrl)
        ctrl_held = false;
    else if (vk == kAlt)
        alt_held = false;
}

void QKeyForm::keyPressEvent(QKeyEvent* event)
{
    // Auto-repeated presses are let through; they merely load the same record again.
    key_down(kv_vk_from_qt(*event) & 0xFFFF);
}

void QKeyForm::keyReleaseEvent(QKeyEvent* event)
{
    // Auto-repeat also sends releases while the key is still down; taking them would clear a held
    // flag too early.
    if (!event->isAutoRepeat())
        key_up(kv_vk_from_qt(*event) & 0xFFFF);
}

void QKeyForm::on_click_active()
{
    // Switching a record off keeps its contents; the dispatch then treats the key as unbound and
    // turns to the command table.
    if (binding)
        binding->active = effective_box->isChecked();
}

void QKeyForm::on_click_temp_chk()
{
    // With this flag the dispatch puts the earlier state back on release; without it the binding's
    // settings stay.
    if (binding)
        binding->temp = temp_box->isChecked();
}

void QKeyForm::on_click_prior_chk()
{
    // With this flag the dispatch also makes the binding's tool the temporary tool.
    if (binding)
        binding->prior = prior_box->isChecked();
}

void QKeyForm::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    c_config_file* layout_config = get_layout_config();
    // Without a layout configuration there is nowhere to store the position, and the window simply
    // moves.
    if (!layout_config)
        return;
    // normalGeometry gives the place and size of the window when it is neither maximised nor
    // minimised. Like setGeometry it leaves out the frame, so storing and reopening does not shift
    // the window.
    const QRect g = normalGeometry();
    layout_config->set_int("key_form.left2", g.x());
    layout_config->set_int("key_form.top2", g.y());
    layout_config->set_int("key_form.width2", g.width());
    layout_config->set_int("key_form.height2", g.height());
}
