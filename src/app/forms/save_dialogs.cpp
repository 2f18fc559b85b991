/*
 * Asks for file paths in two ways: through the toolkit's save dialog, whose folder is read from
 * and written to the main settings, and through Qt's file dialogs. For the second,
 * get_save_file_name fills a request, run_qt_file_dialog hands it to the installed runner or, when
 * none is set, to show_qt_dialog, and the answer gets the filter's extension if it has none. Names
 * on the toolkit's side are CP932 bytes, so the scans over them step across double-byte characters
 * whole. Here only the toolkit dialog raises the modal flag.
 */
#include "app/forms/save_dialogs.h"

#include <QRegularExpression>
#include <algorithm>
#include <utility>

#include "app/forms/modal_form.h"
#include "core/vcvcl/tdialogs.h"
#include "paint/base/file_util.h"
#include "paint/seams/app_services.h"
#include "paint/settings/config.h"
#include "paint/settings/config_file.h"
#include "paint/settings/config_params.h"
#include "platform/cp932.h"
#include "platform/win32_qt.h"

namespace paint {

namespace {

bool g_modal_open = false;

qt_file_runner& installed_qt_runner()
{
    // Built at the first call, so a runner can be installed at any moment of start-up. It starts
    // empty, which stands for the Qt dialogs.
    static qt_file_runner runner;
    return runner;
}

// A name holding one of these is no file name: the dialog proposes none.
bool holds_forbidden_character(const std::string& name)
{
    static const std::string forbidden = "\\/:,;*?\"<>|";
    for (size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        // The second byte of a CP932 character can equal an ASCII sign: ソ is 0x83 0x5C, and 0x5C
        // alone is the backslash. Without the skip such a name would be refused.
        if (kvplatform::is_cp932_lead_byte(c)) {
            ++i;
            continue;
        }
        if (forbidden.find(static_cast<char>(c)) != std::string::npos)
            return true;
    }
    return false;
}

QString native(QString path)
{
    // Qt writes paths with forward slashes. The path came by value, so the caller's text keeps its
    // backslashes.
    return path.replace('\\', '/');
}

// The Qt dialogs themselves, for the program.
std::optional<QString> show_qt_dialog(const qt_file_request& request)
{
    QString chosen;
    // Folder and open requests use Qt's ready-made functions and ignore the selection. Only a save
    // needs a dialog object, to preselect a name and to switch the input method.
    if (request.kind == qt_file_request::folder) {
        chosen = QFileDialog::getExistingDirectory(nullptr, request.title, native(request.directory),
                                                   QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    } else if (request.kind == qt_file_request::open_file) {
        chosen = QFileDialog::getOpenFileName(nullptr, request.title, native(request.directory), request.filter);
    } else {
        FileDialog dialog;
        dialog.setWindowTitle(request.title);
        dialog.setNameFilter(request.filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDirectory(native(request.directory));
        // A proposal of a folder alone (it ends with a separator) opens that folder with an empty
        // name field: selected as a file, Qt would put the folder's own name there.
        const QString selection = native(request.selection);
        if (selection.endsWith('/'))
            dialog.setDirectory(selection);
        else
            dialog.selectFile(selection);
        dialog.open_ime = params::dialog_ime_on;
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            chosen = dialog.selectedFiles().first();
    }
    // Qt's functions give an empty string on Cancel, and a refused save leaves chosen empty too;
    // both become "nothing".
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen;
}

}  // namespace

c_modal_topmost::c_modal_topmost()
{
    g_modal_open = true;
}

c_modal_topmost::~c_modal_topmost()
{
    g_modal_open = false;
}

bool modal_dialog_open()
{
    return g_modal_open;
}

c_kv_save_dialog::c_kv_save_dialog(const std::string& key_name)
    : key_name_(key_name), dialog_(std::make_unique<TSaveDialog>())
{
}

c_kv_save_dialog::~c_kv_save_dialog() = default;

bool c_kv_save_dialog::execute(const std::string& proposed_name)
{
    // Lives until the function returns, so the flag is cleared after Cancel as well as after a
    // choice.
    const c_modal_topmost modal;
    c_config_file* settings = get_main_config();
    const std::string key = key_name_ + ".dir";
    // Without a settings file the dialog still opens, in the program's folder, and the choice is
    // not remembered.
    dialog_->initial_folder = settings ? settings->get_string(key, get_app_dir_string()) : get_app_dir_string();
    dialog_->file_name = holds_forbidden_character(proposed_name) ? std::string() : strip_extension_mb(proposed_name);
    if (!dialog_->execute())
        return false;
    // Written only after a choice: Cancel leaves the remembered folder as it was.
    if (settings)
        settings->set_string(key, extract_file_path(dialog_->file_name));
    return true;
}

const std::string& c_kv_save_dialog::file_name() const
{
    // The reference points into the dialog, so it lasts no longer than this object, and the next
    // execute changes the text behind it.
    return dialog_->file_name;
}

std::string strip_extension_mb(const std::string& text)
{
    // Runs forward, because only from the start is it certain which bytes begin a character. The
    // last dot wins: "a.b.psd" leaves dot at 3 and gives "a.b", and ".psd" gives an empty text.
    size_t dot = std::string::npos;
    for (size_t i = 0; i < text.size(); ++i) {
        if (kvplatform::is_cp932_lead_byte(static_cast<unsigned char>(text[i])))
            ++i;
        else if (text[i] == '.')
            dot = i;
    }
    return dot == std::string::npos ? text : text.substr(0, dot);
}

void FileDialog::paintEvent(QPaintEvent* event)
{
    // Done while painting, when the window is there to receive it. Clearing open_ime first makes
    // this happen once, and ime_opened records that there is something to undo.
    if (open_ime) {
        ime_opened = true;
        open_ime = false;
        set_ime_open(kvplatform::window_for_widget(this), true);
    }
    QFileDialog::paintEvent(event);
}

void FileDialog::close_ime()
{
    // An input method that this dialog did not switch on is left alone.
    if (!ime_opened)
        return;
    ime_opened = false;
    set_ime_open(kvplatform::window_for_widget(this), false);
}

void FileDialog::accept()
{
    // Switched off before the base class ends the dialog, while its window is still in use.
    close_ime();
    QFileDialog::accept();
}

void FileDialog::reject()
{
    close_ime();
    QFileDialog::reject();
}

qt_file_runner set_qt_file_runner(qt_file_runner runner)
{
    // After the swap the parameter holds the former runner, which the caller can keep and install
    // again later.
    std::swap(installed_qt_runner(), runner);
    return runner;
}

std::optional<QString> run_qt_file_dialog(const qt_file_request& request)
{
    return installed_qt_runner() ? installed_qt_runner()(request) : show_qt_dialog(request);
}

QString with_filter_extension(const QString& path, const QString& filter)
{
    // Only dots after the last separator count: in "C:/a.b/c" slash is 6, the search starts at 7
    // and finds none, so an extension is added. With no separator slash is -1 and the whole text
    // is searched.
    const int slash = std::max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
    if (path.indexOf('.', slash + 1) >= 0)
        return path;
    const QRegularExpressionMatch first = QRegularExpression(R"(\*(\.[^\s;)]+))").match(filter);
    return first.hasMatch() ? path + first.captured(1) : path;
}

QString get_save_file_name(const QString& title, const QString& folder, const QString& file, const QString& filter)
{
    // With folder "C:/pics" and an empty file the selection becomes "C:/pics/", which
    // show_qt_dialog opens as a folder with no name filled in.
    QString directory = folder;
    if (!directory.endsWith('/') && !directory.endsWith('\\'))
        directory += '/';
    if (directory.endsWith("//") || directory.endsWith("\\\\"))
        directory.chop(1);
    qt_file_request request;
    request.kind = qt_file_request::save_file;
    request.title = title;
    request.directory = directory;
    // A proposal that is a path of its own is selected as it is.
    request.selection = file.contains('/') || file.contains('\\') ? file : directory + file;
    request.filter = filter;
    const std::optional<QString> chosen = run_qt_file_dialog(request);
    // A runner may answer an empty path instead of nothing; it counts as Cancel too, so no
    // extension is put on an empty name.
    if (!chosen || chosen->isEmpty())
        return QString();
    return with_filter_extension(*chosen, filter);
}

}  // namespace paint
