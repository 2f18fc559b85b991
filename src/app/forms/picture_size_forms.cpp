/*
 * Asks for picture sizes, canvas margins, a selection amount and a web image's size. The forms
 * differ in where the window rectangle is kept: the new-image dialog does it in its constructor
 * and destructor, the canvas form in run_modal, the web form through run_form. Values taken on OK
 * are read leniently, bad text giving 0, while the web form's updates during typing read strictly
 * and give up on bad text. In that form an edited field recomputes the other two from the
 * picture's original size.
 */
#include "app/forms/picture_size_forms.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <cmath>
#include <stdexcept>

#include "app/base/app_text.h"
#include "paint/picture/pic.h"

namespace {

constexpr char kNewImageKey[] = "new_image_dialog";
constexpr char kCanvasSizeKey[] = "canvas_size_form";
constexpr char kSaveWebKey[] = "save_web_form";

// A whole decimal number; anything else 0.
int int_of(const QString& text)
{
    // " 12 " gives 12 and "-20" gives -20, but "12.5" and a number too large for int give 0.
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? value : 0;
}

// The live updates read the text strictly: a text that is no number (a cleared field, a sign
// alone) throws, and the guard leaves the other fields as they are.
int strict_int(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    if (!ok)
        throw std::invalid_argument("not a number");
    return value;
}

double strict_double(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok)
        throw std::invalid_argument("not a number");
    return value;
}

QString truncated(double value)
{
    // Tested before the cast, since converting a double that does not fit qlonglong is undefined.
    // This also stops the infinity or NaN that comes from a zero original size or a typed "inf".
    if (!std::isfinite(value) || std::fabs(value) > 1e15)
        throw std::range_error("out of range");
    return QString::number(static_cast<qlonglong>(std::trunc(value)));
}

// The live updates run while the person types: nothing they meet may leave the form.
template <class Fn>
void guarded(Fn fn)
{
    // The handlers run inside Qt's signal delivery, which exceptions must not pass through.
    // Whatever fn set before the throw stays set.
    try {
        fn();
    } catch (...) {
    }
}

}  // namespace

c_new_image_dialog::c_new_image_dialog(int width, int height, int resolution)
    : width_edit(new CNumEdit(width)), height_edit(new CNumEdit(height)), resolution_edit(new CNumEdit(resolution))
{
    setGeometry(200, 200, 300, 200);
    add_ok_cancel();
    add_label_row(paint::qt_text("幅:", "width:"), width_edit, 0);
    add_label_row(paint::qt_text("高さ:", "height:"), height_edit, 0);
    add_label_row(paint::qt_text("解像度:", "resolution:"), resolution_edit, 0);
    // Comes after setGeometry, whose rectangle stands in for missing entries.
    restore_window_geometry(kNewImageKey, this);
}

c_new_image_dialog::~c_new_image_dialog()
{
    save_window_geometry(kNewImageKey, this);
}

c_canvas_size_form::c_canvas_size_form()
    : left_label(new_child_label(this, paint::qt_text("左に追加", "left"))),
      top_label(new_child_label(this, paint::qt_text("上に追加", "top"))),
      right_label(new_child_label(this, paint::qt_text("右に追加", "right"))),
      bottom_label(new_child_label(this, paint::qt_text("下に追加", "bottom"))),
      left_edit(new CNumEdit(0)),
      top_edit(new CNumEdit(0)),
      right_edit(new CNumEdit(0)),
      bottom_edit(new CNumEdit(0))
{
    setGeometry(100, 100, 500, 180);
    add_ok_cancel();
    // These edits are children but not rows: on_resize places them, and layout_rows handles only
    // the buttons.
    for (CNumEdit* edit : {left_edit, top_edit, right_edit, bottom_edit})
        edit->setParent(this);
}

void c_canvas_size_form::on_resize(int w, int h)
{
    layout_rows(w, h);
    const int cy = (h - 30) / 2;
    // Centres the top and bottom fields midway between the outer ones. At w = 500 the left field
    // is centred on 70 and the right on 300, and cx = 135 gives a centre of 185.
    const int cx = (w - 230) / 2;
    const auto put = [](QWidget* label, QWidget* edit, int x, int y_label, int y_edit) {
        label->setGeometry(x, y_label, 100, 20);
        edit->setGeometry(x, y_edit, 100, 20);
    };
    put(left_label, left_edit, 20, cy, cy + 20);
    put(right_label, right_edit, w - 250, cy, cy + 20);
    put(top_label, top_edit, cx, 20, 40);
    put(bottom_label, bottom_edit, cx, h - 50, h - 30);
}

int c_canvas_size_form::run_modal()
{
    restore_window_geometry(kCanvasSizeKey, this);
    if (!run_dialog(*this))
        return 2;
    add_left = int_of(left_edit->text());
    add_top = int_of(top_edit->text());
    add_right = int_of(right_edit->text());
    add_bottom = int_of(bottom_edit->text());
    save_window_geometry(kCanvasSizeKey, this);
    return 1;
}

c_select_expand_form::c_select_expand_form() : edit(new CNumEdit(0))
{
    setGeometry(100, 100, 300, 100);
    add_ok_cancel();
    // The empty label keeps the edit in the usual second column.
    add_row(new QLabel(), edit, 0);
}

c_save_web_form::c_save_web_form()
    : scale_box(new QComboBox), width_edit(new QLineEdit), height_edit(new QLineEdit)
{
    setGeometry(100, 100, 300, 150);
    scale_box->setEditable(true);
    scale_box->addItems({"12.5", "25", "33.3", "50", "100"});
    add_ok_cancel();
    add_label_row(paint::qt_text("倍率%", "scale"), scale_box, 0);
    add_label_row(paint::qt_text("幅", "width"), width_edit, 0);
    add_label_row(paint::qt_text("高さ", "height"), height_edit, 0);
    // textEdited fires for typing but not for setText, so the handlers can write each other's
    // fields without setting one another off. currentIndexChanged also fires for changes made in
    // code, so it is connected after addItems, which makes the first item current.
    connect(width_edit, &QLineEdit::textEdited, this, [this](const QString& t) { width_changed(t); });
    connect(height_edit, &QLineEdit::textEdited, this, [this](const QString& t) { height_changed(t); });
    connect(scale_box->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& t) { scale_changed(t); });
    connect(scale_box, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int index) { scale_changed(scale_box->itemText(index)); });
}

int c_save_web_form::run(paint::Pic* picture)
{
    orig_width = picture->width;
    orig_height = picture->height;
    width_edit->setText(QString::number(orig_width));
    height_edit->setText(QString::number(orig_height));
    {
        // The list's current item is the one shown, so that picking any preset, even the one
        // picked last time, reaches scale_changed.
        const QSignalBlocker quiet(scale_box);
        scale_box->setCurrentIndex(scale_box->findText("100"));
        scale_box->setEditText("100");
    }
    if (!run_form(*this, kSaveWebKey))
        return 2;
    // A cleared field gives 0 and run still answers 1, so the caller must expect a zero size.
    width = int_of(width_edit->text());
    height = int_of(height_edit->text());
    return 1;
}

void c_save_web_form::width_changed(const QString& text)
{
    guarded([&] {
        // For a picture of 800 by 600, typing 400 gives r = 0.5, height 300 and scale 50.
        const double r = static_cast<double>(strict_int(text)) / orig_width;
        height_edit->setText(truncated(orig_height * r));
        scale_box->setEditText(QString::number(r * 100, 'g', 6));
    });
}

void c_save_web_form::height_changed(const QString& text)
{
    guarded([&] {
        // For 800 by 600, typing 200 gives width 266 (266.67 cut) and scale 33.3333.
        const double r = static_cast<double>(strict_int(text)) / orig_height;
        width_edit->setText(truncated(orig_width * r));
        scale_box->setEditText(QString::number(r * 100, 'g', 6));
    });
}

void c_save_web_form::scale_changed(const QString& text)
{
    guarded([&] {
        // A scale of 33.3 on 800 by 600 gives 266 and 199, cut from 266.4 and 199.8. The scale
        // text itself is not rewritten, so typing goes on undisturbed.
        const double p = strict_double(text);
        width_edit->setText(truncated(orig_width * p / 100));
        height_edit->setText(truncated(orig_height * p / 100));
    });
}
