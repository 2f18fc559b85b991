/*
 * Carries the Win32 open and save dialogs over to a replaceable handler. Both entry points share
 * one routine that clears the last error, copies the caller's record into a request, runs the
 * handler and writes the answer back into the caller's buffers. The Qt dialog has the handler's
 * signature, so it can be installed as one; it converts texts and paths to Qt's form and the
 * chosen path back. The handler and the last error are process-wide state.
 */
#include "platform/win32_dialogs.h"

#include <QFileDialog>
#include <QStringList>
#include <cstring>

#include "platform/cp932.h"
#include "platform/win32_qt.h"

namespace {

kvplatform::file_dialog_handler g_dialog_handler;
DWORD g_error = 0;

QString qtext(const std::string& text) { return QString::fromStdString(kvplatform::cp932_to_utf8(text)); }

// "Description\0pattern\0...\0\0" as pairs.
std::vector<std::pair<std::string, std::string>> read_filters(LPCSTR filter) {
    std::vector<std::pair<std::string, std::string>> out;
    // Each step skips a text and its terminator. For "All\0*.*\0\0" the pointer moves 4 bytes
    // twice and lands on the empty text that ends the loop.
    while (filter && *filter) {
        std::string description = filter;
        filter += description.size() + 1;
        // A description with no pattern after it ends the list and is dropped.
        if (!*filter) break;
        std::string patterns = filter;
        filter += patterns.size() + 1;
        out.emplace_back(std::move(description), std::move(patterns));
    }
    return out;
}

// The offset of the name in a program path, and of its extension (the end when none).
size_t name_offset(const std::string& path) {
    const size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? 0 : slash + 1;
}

size_t extension_offset(const std::string& path) {
    const size_t dot = path.find_last_of('.');
    // A dot before the name belongs to a folder: in "dir.x/name" the dot is at 3 and the name at
    // 6, so the answer is 10, the end.
    return dot == std::string::npos || dot < name_offset(path) ? path.size() : dot + 1;
}

BOOL run_dialog(OPENFILENAMEA* dialog, bool save) {
    // Cleared first, so that a cancelled dialog does not report the failure of an earlier one.
    g_error = 0;
    if (!dialog || !dialog->lpstrFile || dialog->nMaxFile == 0) return FALSE;
    kvplatform::file_dialog_request request;
    request.save = save;
    request.owner = dialog->hwndOwner;
    request.title = dialog->lpstrTitle ? dialog->lpstrTitle : "";
    request.initial_folder = dialog->lpstrInitialDir ? dialog->lpstrInitialDir : "";
    // The length is bounded by nMaxFile, so a buffer without a terminator is not read past its
    // end.
    request.file_name.assign(dialog->lpstrFile, strnlen(dialog->lpstrFile, dialog->nMaxFile));
    request.filters = read_filters(dialog->lpstrFilter);
    request.filter_index = static_cast<int>(dialog->nFilterIndex);
    request.default_extension = dialog->lpstrDefExt ? dialog->lpstrDefExt : "";
    request.flags = dialog->Flags;
    // The call runs on a copy, so a handler that installs another one meanwhile does not destroy
    // itself while running.
    const kvplatform::file_dialog_handler handler = g_dialog_handler;
    std::optional<std::string> chosen = handler ? handler(request) : std::nullopt;
    if (!chosen || chosen->empty()) return FALSE;
    std::string path = *chosen;
    // Added before the size check, so that the extra characters are counted: "song" with "txt"
    // needs 9 bytes, terminator included.
    if (!request.default_extension.empty() && extension_offset(path) == path.size()) path += "." + request.default_extension;
    if (path.size() + 1 > dialog->nMaxFile) {
        // Windows puts the needed size in the first two bytes of the buffer.
        g_error = FNERR_BUFFERTOOSMALL;
        if (dialog->nMaxFile >= 2) {
            const size_t need = path.size() + 1;
            // Low byte first: a need of 300 (0x012C) is stored as 0x2C, 0x01.
            dialog->lpstrFile[0] = static_cast<char>(need & 0xFF);
            dialog->lpstrFile[1] = static_cast<char>((need >> 8) & 0xFF);
        }
        return FALSE;
    }
    std::memcpy(dialog->lpstrFile, path.c_str(), path.size() + 1);
    const size_t name = name_offset(path), extension = extension_offset(path);
    dialog->nFileOffset = static_cast<WORD>(std::min<size_t>(name, 0xFFFF));
    // 0 stands for no extension. "C:\a\b.txt" gives name offset 5 and extension offset 7, just
    // after the dot.
    dialog->nFileExtension = static_cast<WORD>(extension == path.size() ? 0 : std::min<size_t>(extension, 0xFFFF));
    if (dialog->lpstrFileTitle && dialog->nMaxFileTitle > 0) {
        // One byte is kept for the terminator: with nMaxFileTitle 5, "song.txt" becomes "song".
        const std::string title = path.substr(name).substr(0, dialog->nMaxFileTitle - 1);
        std::memcpy(dialog->lpstrFileTitle, title.c_str(), title.size() + 1);
    }
    return TRUE;
}

}  // namespace

namespace kvplatform {

file_dialog_handler set_file_dialog_handler(file_dialog_handler handler) {
    // After the swap the parameter holds the former handler, which the caller can keep and install
    // again.
    std::swap(g_dialog_handler, handler);
    return handler;
}

std::optional<std::string> run_file_dialog(const file_dialog_request& request) {
    const file_dialog_handler handler = g_dialog_handler;
    return handler ? handler(request) : std::nullopt;
}

std::optional<std::string> show_qt_file_dialog(const file_dialog_request& request) {
    QStringList filters;
    // Qt wants the patterns in brackets with spaces between them: "Text" and "*.txt;*.log" become
    // "Text (*.txt *.log)".
    for (const auto& [description, patterns] : request.filters)
        filters << qtext(description) + " (" + qtext(patterns).replace(';', ' ') + ")";
    // Index 1 picks the first filter; 0 or an index past the list leaves the preselection empty.
    QString selected = request.filter_index > 0 && request.filter_index <= filters.size() ? filters[request.filter_index - 1] : QString();
    QString start = qtext(to_native_path(request.initial_folder));
    if (!request.file_name.empty()) start = start.isEmpty() ? qtext(to_native_path(request.file_name)) : start + "/" + qtext(to_native_path(request.file_name));
    QWidget* parent = widget_for_window(request.owner);
    QFileDialog::Options options;
    // Qt asks before overwriting unless told not to, so the option is set when the flag is
    // missing.
    if (!(request.flags & OFN_OVERWRITEPROMPT)) options |= QFileDialog::DontConfirmOverwrite;
    const QString path = request.save ? QFileDialog::getSaveFileName(parent, qtext(request.title), start, filters.join(";;"), &selected, options)
                                      : QFileDialog::getOpenFileName(parent, qtext(request.title), start, filters.join(";;"), &selected, options);
    if (path.isEmpty()) return std::nullopt;
    return from_native_path(path.toStdString());
}

}  // namespace kvplatform

BOOL GetOpenFileNameA(OPENFILENAMEA* dialog) { return run_dialog(dialog, false); }

BOOL GetSaveFileNameA(OPENFILENAMEA* dialog) { return run_dialog(dialog, true); }

// Reading does not clear the value; it stands until the next open or save call.
DWORD CommDlgExtendedError() { return g_error; }
