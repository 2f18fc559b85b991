#pragma once
// Area app/forms: the modal forms (naming, sizes, tone curve, progress, save dialogs and their
// runner, the settings editor) and the widgets bound to one setting, none of which knows the
// application object. It may use app/base, the transform dialog (forms/transform) and the
// libraries below the application.
//
// Holds KVDialog, the modal form frame, with its rows (KVDialogItem, KVDWidget, KVDLabelWidget, KVDOkCancelBtn) and CNumEdit.
// The frame of every small modal form: a parentless dialog holding rows that it lays out itself
// from the top left at the GUI scale, with the OK/Cancel column at the right; the input method
// of one chosen text field switched on at the first paint and off when the form closes; the
// form's window rectangle kept under a key of "\config\layout.cfg"; and the number field.
//
// The frame keeps its rectangle on the virtual screen and runs every modal through run_dialog's
// replaceable runner. On it stand the new-picture, canvas-size, selection and web-size forms
// (picture_size_forms.h), the brush-set, stored-brush, layer and channel name forms (name_forms.h),
// the PSD progress window CPsdForm (progress_form.h, installed as the engine's progress form's
// window), the tone-curve forms (tone_curve_form.h: every edit writes all of the caller's filter's
// tables and calls its invalidate, so the idle step shows the result while the form is open) and
// the settings editor's text editor with int choices embedded as combo boxes that its apply writes
// (settings_editor.h), which the configuration menu's forms use (window/config_forms.h: brush-set
// count, input method, tablet screen mapping, dock auto-fold, each writing its values only on OK).
//
// A form. A command makes or takes its form (the application keeps the canvas-size, selection,
// brush-set, stored-brush, layer and channel forms for its life, so they show what was typed last;
// the new-picture and web forms live for one run) inside a c_modal_topmost scope. The form is
// filled, its stored rectangle restored (a value that is no number counts as missing, a size below
// 1 keeps the form's own, and the place is pulled back onto the virtual screen), its rows laid out,
// and run_dialog runs it (exec() in the program, a filling runner in tests). The first paint
// switches the input method of its target field on where the setting asks; OK, Return, Cancel,
// Escape and the frame's close button switch it off once. Only OK stores the rectangle (the
// new-picture form stores it whenever it goes) and hands the values to the command, which applies
// them as one undoable change.
#include <QLineEdit>
#include <functional>
#include <string>

#include "core/clayoutwidget/clayoutdialog.h"
#include "paint/base/ptrvector.h"
#include "platform/win32_types.h"

class QLabel;
class QPushButton;
class QWidget;

// The record passed from row to row while the rows are placed.
struct KVDLayoutContext {
    int left;
    int y;       // top of the next row
    int right;
    int bottom;
    int gap;
    int label_width;
    float scale;  // the GUI scale in percent
};

// A row of a form. Items never own their widgets: those are children of the dialog.
class KVDialogItem {
public:
    virtual ~KVDialogItem() = default;
    // Sets the widgets' geometry and fonts and moves the context on.
    virtual void place(KVDLayoutContext& ctx) = 0;
};

// A label column then a 100-wide widget.
class KVDLabelWidget : public KVDialogItem {
public:
    KVDLabelWidget(int label_width, QWidget* label, QWidget* widget)
        : label_width(label_width), label(label), widget(widget) {}
    void place(KVDLayoutContext& ctx) override;

    int label_width;  // 0: the dialog's
    QWidget* label;
    QWidget* widget;
};

// One widget across the whole row.
class KVDWidget : public KVDialogItem {
public:
    explicit KVDWidget(QWidget* widget) : widget(widget) {}
    void place(KVDLayoutContext& ctx) override;

    QWidget* widget;
};

// OK above Cancel at the right edge; the rows placed after it stop at that column.
class KVDOkCancelBtn : public KVDialogItem {
public:
    KVDOkCancelBtn(QPushButton* ok, QPushButton* cancel) : ok(ok), cancel(cancel) {}
    void place(KVDLayoutContext& ctx) override;

    QPushButton* ok;
    QPushButton* cancel;
};

class KVDialog : public CLayoutDialog {
public:
    KVDialog();
    ~KVDialog() override;

    virtual void on_resize(int w, int h) { layout_rows(w, h); }
    // Switches the input method of ime_target off when this dialog switched it on.
    virtual void close_ime();
    // Lays the rows out at the current size, then runs the dialog: 1 when it was accepted, 2
    // otherwise.
    virtual int run_modal();

    void ok_clicked() override;
    void cancel_clicked() override;
    void accept() override;
    void reject() override;

    // A label with the text beside the widget.
    void add_label_row(const QString& text, QWidget* widget, int label_width);
    void add_row(QWidget* label, QWidget* widget, int label_width);
    // The OK/Cancel column; the OK button goes into ok_button.
    void add_ok_cancel();
    // A widget across the whole row.
    void add_full_row(QWidget* widget);
    void layout_rows(int w, int h);

    ptrvector<KVDialogItem> rows;  // owned
    int label_width = 50;
    QPushButton* ok_button = nullptr;
    QWidget* ime_target = nullptr;
    bool auto_ime = false;
    bool ime_opened = false;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Closing by the frame only closes the input method: the dialog hides without reject(), so
    // exec() answers 0, which the forms read as Cancel.
    void closeEvent(QCloseEvent* event) override;
};

// The line edit that shows a number ('g', 6 digits).
class CNumEdit : public QLineEdit {
public:
    explicit CNumEdit(double value);
};

// A label with the text, a child of the parent.
QLabel* new_child_label(QWidget* parent, const QString& text);

// Switches the input method of the window on or off.
void set_ime_open(HWND window, bool open);

// The window rectangle under key + ".left", ".top", ".width" and ".height" of the layout settings
// file, kept inside the virtual screen. A value that is not a number counts as missing, and a
// stored width or height below 1 leaves the widget's own. Nothing without a widget or the file.
void restore_window_geometry(const std::string& key, QWidget* widget);
void save_window_geometry(const std::string& key, QWidget* widget);

// The run of a form that keeps its window rectangle under the key: restores the rectangle,
// clears ime_opened, gives the input-method target the focus, lays the rows out and runs the
// form; on OK stores the rectangle. True for OK.
bool run_form(KVDialog& form, const std::string& key);

// Every modal run of the forms goes through this runner; the program's runs exec(). Tests
// install one that fills the fields and presses OK or Cancel, answering what exec() would.
// Returns the runner replaced; an empty one restores exec().
using dialog_runner = std::function<int(CLayoutDialog& dialog)>;
dialog_runner set_dialog_runner(dialog_runner runner);
int run_dialog(CLayoutDialog& dialog);
