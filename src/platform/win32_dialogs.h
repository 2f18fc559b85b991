#pragma once
// The open and save file dialogs. They go through the file-dialog handler: the program installs
// one that shows a Qt file dialog (show_qt_file_dialog), tests install their own, so that
// nothing ever waits for a person. Without a handler every dialog is cancelled at once.
#include <functional>
#include <optional>
#include <string>

#include "platform/win32_window.h"

typedef UINT_PTR(WINAPI* LPOFNHOOKPROC)(HWND, UINT, WPARAM, LPARAM);

struct OPENFILENAMEA {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    LPCSTR lpstrFilter;
    LPSTR lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex;
    LPSTR lpstrFile;
    DWORD nMaxFile;
    LPSTR lpstrFileTitle;
    DWORD nMaxFileTitle;
    LPCSTR lpstrInitialDir;
    LPCSTR lpstrTitle;
    DWORD Flags;
    WORD nFileOffset;
    WORD nFileExtension;
    LPCSTR lpstrDefExt;
    LPARAM lCustData;
    LPOFNHOOKPROC lpfnHook;
    LPCSTR lpTemplateName;
    void* pvReserved;
    DWORD dwReserved;
    DWORD FlagsEx;
};
static_assert(sizeof(OPENFILENAMEA) == 152, "the 64-bit Windows layout");

constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;

constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;

// On success the chosen path fills lpstrFile (with lpstrDefExt added when the name has no
// extension), its name lpstrFileTitle, and nFileOffset / nFileExtension point into it. FALSE
// when cancelled or when the path does not fit (CommDlgExtendedError tells which).
BOOL GetOpenFileNameA(OPENFILENAMEA* dialog);
BOOL GetSaveFileNameA(OPENFILENAMEA* dialog);
DWORD CommDlgExtendedError();

namespace kvplatform {

// What a file dialog asks for. Texts are code page 932; paths in the program's form.
struct file_dialog_request {
    bool save = false;
    HWND owner = nullptr;
    std::string title;
    std::string initial_folder;
    std::string file_name;  // suggested name
    std::vector<std::pair<std::string, std::string>> filters;  // description, patterns (";"-separated)
    int filter_index = 0;  // 1-based as in the record; 0 none
    std::string default_extension;
    DWORD flags = 0;
};

// Answers the chosen path, or nothing when cancelled.
using file_dialog_handler = std::function<std::optional<std::string>(const file_dialog_request& request)>;
// Installs a handler (an empty one restores the default) and returns the one it replaces.
file_dialog_handler set_file_dialog_handler(file_dialog_handler handler);
// Runs the installed handler; nothing (cancelled) without one.
std::optional<std::string> run_file_dialog(const file_dialog_request& request);
// The handler that shows a Qt file dialog and waits for the choice.
std::optional<std::string> show_qt_file_dialog(const file_dialog_request& request);

}  // namespace kvplatform
