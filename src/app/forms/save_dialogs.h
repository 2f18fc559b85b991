#pragma once
// The dialogs through which files leave the program: the scope every modal dialog holds, the
// toolkit's save dialog with a remembered folder, and the Qt file dialogs of the save commands.
// Every Qt file dialog goes through a replaceable runner, so that tests answer it without a
// person and nothing waits.
#include <QFileDialog>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class TSaveDialog;

namespace paint {

// Held while a modal dialog runs: one process-wide flag, set by every guard made and cleared by
// every guard destroyed (guards are not counted).
class c_modal_topmost {
public:
    c_modal_topmost();
    virtual ~c_modal_topmost();
    c_modal_topmost(const c_modal_topmost&) = delete;
    c_modal_topmost& operator=(const c_modal_topmost&) = delete;
};
// Whether a modal dialog is open.
bool modal_dialog_open();

// The toolkit's save dialog whose folder is remembered in the main settings file under the key
// name + ".dir" (the program's data folder until one was chosen).
class c_kv_save_dialog {
public:
    explicit c_kv_save_dialog(const std::string& key_name);
    virtual ~c_kv_save_dialog();
    c_kv_save_dialog(const c_kv_save_dialog&) = delete;
    c_kv_save_dialog& operator=(const c_kv_save_dialog&) = delete;

    // Proposes the name without its extension (nothing when it holds a character no file name
    // may hold); true when a file was chosen, whose path is then file_name ().
    bool execute(const std::string& proposed_name);
    const std::string& file_name() const;
    TSaveDialog& dialog() { return *dialog_; }

private:
    std::string key_name_;
    std::unique_ptr<TSaveDialog> dialog_;
};

// The text before its last '.', a '.' inside a double-byte character not counting; the whole
// text without one.
std::string strip_extension_mb(const std::string& text);

// The save dialog with a proposed name: Qt's file dialog that switches the input method of its
// window on at its first paint when open_ime is set, and off again on OK or Cancel.
class FileDialog : public QFileDialog {
public:
    explicit FileDialog(QWidget* parent = nullptr) : QFileDialog(parent) {}

    bool ime_opened = false;
    bool open_ime = false;

protected:
    void paintEvent(QPaintEvent* event) override;
    void accept() override;
    void reject() override;

private:
    void close_ime();
};

// What a Qt file dialog of the save commands asks: its kind, title, folder, proposed path (the
// folder and name to select; one ending with a separator opens that folder, its name field
// empty) and name filter.
struct qt_file_request {
    enum kind_t { save_file, open_file, folder } kind = save_file;
    QString title;
    QString directory;
    QString selection;
    QString filter;
};
// Answers the chosen path (or folder), or nothing when cancelled.
using qt_file_runner = std::function<std::optional<QString>(const qt_file_request&)>;
// Installs a runner (empty: the Qt dialogs themselves) and returns the one replaced.
qt_file_runner set_qt_file_runner(qt_file_runner runner);
std::optional<QString> run_qt_file_dialog(const qt_file_request& request);

// The path as a dialog gives it back when the name has no extension: with the filter's first
// extension added ("a" with "Images (*.psd *.png)" gives "a.psd"), as the Windows dialogs do.
QString with_filter_extension(const QString& path, const QString& filter);

// The save dialog with a proposed file: the folder text gets a "/" unless it ends with a
// separator, and loses one of two doubled separators at its end; the dialog selects the folder
// text + file (the file alone when it is a path of its own). The chosen path (with the
// filter's extension when typed without one), or empty when cancelled.
QString get_save_file_name(const QString& title, const QString& folder, const QString& file, const QString& filter);

}  // namespace paint
