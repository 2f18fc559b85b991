#pragma once
// Message boxes. The program installs the handler that shows them (a Qt dialog); without a
// handler the text goes to standard error and the box answers its default button at once, so
// nothing ever waits for a person that is not there.
#include "platform/win32_types.h"

#include <functional>

constexpr UINT MB_OK = 0x0;
constexpr UINT MB_OKCANCEL = 0x1;
constexpr UINT MB_ABORTRETRYIGNORE = 0x2;
constexpr UINT MB_YESNOCANCEL = 0x3;
constexpr UINT MB_YESNO = 0x4;
constexpr UINT MB_RETRYCANCEL = 0x5;
constexpr UINT MB_TYPEMASK = 0xF;

constexpr UINT MB_ICONHAND = 0x10;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONQUESTION = 0x20;
constexpr UINT MB_ICONEXCLAMATION = 0x30;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONASTERISK = 0x40;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr UINT MB_ICONMASK = 0xF0;

constexpr UINT MB_DEFBUTTON1 = 0x0;
constexpr UINT MB_DEFBUTTON2 = 0x100;
constexpr UINT MB_DEFBUTTON3 = 0x200;
constexpr UINT MB_DEFMASK = 0xF00;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

namespace kvplatform {

// Shows a box and returns the pressed button's id. Text and caption are CP932.
using message_box_handler = std::function<int(HWND owner, const char* text, const char* caption, UINT type)>;

// Installs a handler (an empty one restores the default) and returns the one it replaces.
message_box_handler set_message_box_handler(message_box_handler handler);

// The handler that shows a Qt message box with the buttons and icon of the type and waits for
// the choice.
int show_qt_message_box(HWND owner, const char* text, const char* caption, UINT type);

// The button a box of this type answers when nobody chooses: the one its MB_DEFBUTTON flag names.
int default_message_box_button(UINT type);

}  // namespace kvplatform
