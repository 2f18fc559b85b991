/*
 * Builds and runs small modal forms and keeps their window rectangles. Rows are placed in the
 * order they were added, passing one context along, so each row decides where the next begins.
 * run_form restores the stored rectangle, lays the rows out, runs the dialog through run_dialog
 * and saves the rectangle only on OK. Two flags steer the input method: auto_ime asks for it at
 * the next paint, and ime_opened records that it was switched on here, so the closing paths can
 * all call close_ime.
 */
#include "app/forms/modal_form.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "core/kv_widgets.h"
#include "paint/settings/config.h"
#include "paint/settings/config_file.h"
#include "paint/settings/config_params.h"
#include "platform/win32_ime.h"
#include "platform/win32_monitor.h"
#include "platform/win32_qt.h"

namespace {

// The GUI scale's factor times n, truncated toward zero.
int scaled(float s, float n)
{
    return static_cast<int>(s * n);
}

dialog_runner& installed_runner()
{
    static dialog_runner runner;
    return runner;
}

// The stored integer, or the default when the key is missing or its value is not a whole
// decimal number.
int stored_int(const paint::c_config_file& store, const std::string& key, int def)
{
    const paint::c_config_file::entry* entry = store.find(key);
    if (!entry)
        return def;
    const std::string& text = entry->second;
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it, so an older error would make a good value
    // look out of range.
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    // An empty text needs its own test because end then equals both its start and its end. "12px"
    // leaves end at the p and gives the default.
    if (text.empty() || end != text.c_str() + text.size() || errno != 0 || value < INT32_MIN || value > INT32_MAX)
        return def;
    return static_cast<int>(value);
}

}  // namespace

// At scale 150 with label width 50 and gap 5, the label is 75 wide, the widget starts at left + 75
// and is 150 wide, both are 30 high, and y moves by 37 (37.5 cut).
void KVDLabelWidget::place(KVDLayoutContext& ctx)
{
    const float s = ctx.scale / 100.0f;
    const int lw = label_width ? label_width : ctx.label_width;
    const int rh = scaled(s, 20);
    const int label_px = scaled(s, static_cast<float>(lw));
    label->setGeometry(ctx.left, ctx.y, label_px, rh);
    widget->setGeometry(ctx.left + label_px, ctx.y, scaled(s, 100), rh);
    set_font_pixels(label, scaled(s, 12));
    set_font_pixels(widget, scaled(s, 12));
    ctx.y += scaled(s, static_cast<float>(ctx.gap + 20));
}

void KVDWidget::place(KVDLayoutContext& ctx)
{
    const float s = ctx.scale / 100.0f;
    widget->setGeometry(ctx.left, ctx.y, ctx.right - ctx.left, scaled(s, 20));
    set_font_pixels(widget, scaled(s, 12));
    ctx.y += scaled(s, static_cast<float>(ctx.gap + 20));
}

// Leaves ctx.y alone and moves only ctx.right, so the next row starts level with OK. At scale 100
// in a form 300 wide, right drops from 290 to 190.
void KVDOkCancelBtn::place(KVDLayoutContext& ctx)
{
    const float s = ctx.scale / 100.0f;
    const int bx = ctx.right - scaled(s, 100);
    ok->setGeometry(bx, ctx.y, scaled(s, 100), scaled(s, 20));
    cancel->setGeometry(bx, ctx.y + scaled(s, 30), scaled(s, 100), scaled(s, 20));
    set_font_pixels(ok, scaled(s, 12));
    set_font_pixels(cancel, scaled(s, 12));
    ctx.right = bx;
}

KVDialog::KVDialog() = default;

KVDialog::~KVDialog()
{
    delete_all(rows);
}

void KVDialog::close_ime()
{
    if (!ime_opened || !ime_target)
        return;
    // Cleared so that a second call does nothing: ok_clicked closes the input method and accept()
    // then calls here again.
    ime_opened = false;
    set_ime_open(kvplatform::window_for_widget(ime_target), false);
}

int KVDialog::run_modal()
{
    layout_rows(width(), height());
    return run_dialog(*this) ? 1 : 2;
}

void KVDialog::ok_clicked()
{
    close_ime();
    accept();
}

void KVDialog::cancel_clicked()
{
    close_ime();
    reject();
}

void KVDialog::accept()
{
    close_ime();
    QDialog::accept();
}

void KVDialog::reject()
{
    close_ime();
    QDialog::reject();
}

void KVDialog::add_label_row(const QString& text, QWidget* widget, int label_width)
{
    add_row(new QLabel(text), widget, label_width);
}

void KVDialog::add_row(QWidget* label, QWidget* widget, int label_width)
{
    label->setParent(this);
    widget->setParent(this);
    rows.push_back(new KVDLabelWidget(label_width, label, widget));
}

void KVDialog::add_ok_cancel()
{
    ok_button = new_ok_button(this);
    QPushButton* cancel = new_cancel_button(this);
    ok_button->setParent(this);
    cancel->setParent(this);
    rows.push_back(new KVDOkCancelBtn(ok_button, cancel));
}

void KVDialog::add_full_row(QWidget* widget)
{
    widget->setParent(this);
    rows.push_back(new KVDWidget(widget));
}

void KVDialog::layout_rows(int w, int h)
{
    // The outer margin of 10 is in plain pixels, while the rows scale their own sizes and the gap.
    // The scale is read afresh on each layout.
    KVDLayoutContext ctx{10, 10, w - 10, h - 10, 5, label_width, static_cast<float>(paint::params::gui_scale)};
    for (int i = 0; i < rows.size(); ++i)
        rows[i]->place(ctx);
}

void KVDialog::paintEvent(QPaintEvent* event)
{
    if (auto_ime && ime_target) {
        // Cleared so that later paints leave the input method alone; a form that wants it again
        // must set auto_ime before its next run.
        auto_ime = false;
        ime_opened = true;
        set_ime_open(kvplatform::window_for_widget(ime_target), true);
    }
    QDialog::paintEvent(event);
}

void KVDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    on_resize(width(), height());
}

void KVDialog::closeEvent(QCloseEvent* event)
{
    close_ime();
    event->accept();
}

CNumEdit::CNumEdit(double value) : QLineEdit(QString::number(value, 'g', 6)) {}

QLabel* new_child_label(QWidget* parent, const QString& text)
{
    return new QLabel(text, parent);
}

void set_ime_open(HWND window, bool open)
{
    HIMC context = ImmGetContext(window);
    ImmSetOpenStatus(context, open ? TRUE : FALSE);
    ImmReleaseContext(window, context);
}

void restore_window_geometry(const std::string& key, QWidget* widget)
{
    // The left and top can be negative when a monitor lies left of or above the main one, so 0 is
    // not the limit.
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    const int right = left + GetSystemMetrics(SM_CXVIRTUALSCREEN);
    const int bottom = top + GetSystemMetrics(SM_CYVIRTUALSCREEN);
    const paint::c_config_file* store = get_layout_config();
    if (!widget || !store)
        return;
    const QRect own = widget->geometry();
    int x = std::max(stored_int(*store, key + ".left", own.x()), left);
    int y = std::max(stored_int(*store, key + ".top", own.y()), top);
    int w = stored_int(*store, key + ".width", own.width());
    int h = stored_int(*store, key + ".height", own.height());
    // With a right edge of 1920, a stored left of 1900 is past 1888 and becomes 1856, keeping 64
    // pixels in view, while 1880 stays.
    if (x > right - 32)
        x = right - 64;
    if (y > bottom - 32)
        y = bottom - 64;
    if (w < 1)
        w = own.width();
    if (h < 1)
        h = own.height();
    widget->setGeometry(x, y, w, h);
}

void save_window_geometry(const std::string& key, QWidget* widget)
{
    paint::c_config_file* store = get_layout_config();
    if (!widget || !store)
        return;
    const QRect r = widget->geometry();
    store->set_int(key + ".left", r.x());
    store->set_int(key + ".top", r.y());
    store->set_int(key + ".width", r.width());
    store->set_int(key + ".height", r.height());
}

bool run_form(KVDialog& form, const std::string& key)
{
    // Comes before layout_rows, which needs the form's final size.
    restore_window_geometry(key, &form);
    form.ime_opened = false;
    if (form.ime_target)
        form.ime_target->setFocus();
    form.layout_rows(form.width(), form.height());
    if (!run_dialog(form))
        return false;
    save_window_geometry(key, &form);
    return true;
}

dialog_runner set_dialog_runner(dialog_runner runner)
{
    // After the swap the parameter holds the old runner, so a caller can pass the result back to
    // undo the change.
    std::swap(installed_runner(), runner);
    return runner;
}

int run_dialog(CLayoutDialog& dialog)
{
    if (const dialog_runner& runner = installed_runner())
        return runner(dialog);
    return dialog.exec();
}
