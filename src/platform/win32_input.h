#pragma once
// Keyboard state, the mouse cursor and cursor shapes. The key state follows the Qt key and
// mouse events that reach toolkit windows (and what tests set, test_hooks.h); cursors are Qt
// cursors, loaded from Windows .cur files with their hotspot.
#include "platform/win32_window.h"

// Virtual-key codes.
constexpr int VK_LBUTTON = 0x01;
constexpr int VK_RBUTTON = 0x02;
constexpr int VK_MBUTTON = 0x04;
constexpr int VK_BACK = 0x08;
constexpr int VK_TAB = 0x09;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12;
constexpr int VK_PAUSE = 0x13;
constexpr int VK_CAPITAL = 0x14;
constexpr int VK_KANA = 0x15;
constexpr int VK_KANJI = 0x19;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_CONVERT = 0x1C;
constexpr int VK_NONCONVERT = 0x1D;
constexpr int VK_SPACE = 0x20;
constexpr int VK_PRIOR = 0x21;
constexpr int VK_NEXT = 0x22;
constexpr int VK_END = 0x23;
constexpr int VK_HOME = 0x24;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_SNAPSHOT = 0x2C;
constexpr int VK_INSERT = 0x2D;
constexpr int VK_DELETE = 0x2E;
constexpr int VK_LWIN = 0x5B;
constexpr int VK_RWIN = 0x5C;
constexpr int VK_APPS = 0x5D;
constexpr int VK_NUMPAD0 = 0x60;
constexpr int VK_MULTIPLY = 0x6A;
constexpr int VK_ADD = 0x6B;
constexpr int VK_SUBTRACT = 0x6D;
constexpr int VK_DECIMAL = 0x6E;
constexpr int VK_DIVIDE = 0x6F;
constexpr int VK_F1 = 0x70;
constexpr int VK_F10 = 0x79;
constexpr int VK_F24 = 0x87;
constexpr int VK_NUMLOCK = 0x90;
constexpr int VK_SCROLL = 0x91;
constexpr int VK_LSHIFT = 0xA0;
constexpr int VK_RSHIFT = 0xA1;
constexpr int VK_LCONTROL = 0xA2;
constexpr int VK_RCONTROL = 0xA3;
constexpr int VK_LMENU = 0xA4;
constexpr int VK_RMENU = 0xA5;
constexpr int VK_OEM_1 = 0xBA;
constexpr int VK_OEM_PLUS = 0xBB;
constexpr int VK_OEM_COMMA = 0xBC;
constexpr int VK_OEM_MINUS = 0xBD;
constexpr int VK_OEM_PERIOD = 0xBE;
constexpr int VK_OEM_2 = 0xBF;
constexpr int VK_OEM_3 = 0xC0;
constexpr int VK_OEM_4 = 0xDB;
constexpr int VK_OEM_5 = 0xDC;
constexpr int VK_OEM_6 = 0xDD;
constexpr int VK_OEM_7 = 0xDE;
constexpr int VK_OEM_102 = 0xE2;

// High bit set (a negative value) while the key is down; low bit toggled by each press.
SHORT GetKeyState(int virtual_key);
// The key's state at the moment of the call (high bit set while it is down), for loops that run
// without the event loop: on an X11 display the X server's keyboard, asked on a connection of
// its own; elsewhere the tracked state of GetKeyState.
SHORT GetAsyncKeyState(int virtual_key);
BOOL GetCursorPos(POINT* point);

// The system cursors that LoadCursorA knows (instance null).
constexpr WORD IDC_ARROW_ID = 32512;
constexpr WORD IDC_IBEAM_ID = 32513;
constexpr WORD IDC_WAIT_ID = 32514;
constexpr WORD IDC_CROSS_ID = 32515;
constexpr WORD IDC_SIZEALL_ID = 32646;
constexpr WORD IDC_HAND_ID = 32649;
inline LPCSTR IDC_ARROW = MAKEINTRESOURCEA(IDC_ARROW_ID);
inline LPCSTR IDC_IBEAM = MAKEINTRESOURCEA(IDC_IBEAM_ID);
inline LPCSTR IDC_WAIT = MAKEINTRESOURCEA(IDC_WAIT_ID);
inline LPCSTR IDC_CROSS = MAKEINTRESOURCEA(IDC_CROSS_ID);
inline LPCSTR IDC_SIZEALL = MAKEINTRESOURCEA(IDC_SIZEALL_ID);
inline LPCSTR IDC_HAND = MAKEINTRESOURCEA(IDC_HAND_ID);

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);
// A cursor from a Windows .cur file (a program path); null when the file is missing or not a
// cursor file.
HCURSOR LoadCursorFromFileA(LPCSTR path);
BOOL DestroyCursor(HCURSOR cursor);
// Makes the cursor the one shown over the toolkit window under the mouse (or holding the
// capture); answers the previous one.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
// Counts shows and hides; the cursor is hidden while the count is negative. Answers the count.
int ShowCursor(BOOL show);
// Draws a cursor's image with its top-left corner at (x, y) of the context, through its mask:
// the pixels the cursor covers take its colour, the others are left alone. A cursor serves as
// an icon here, as on Windows. False for an unknown cursor or a context without pixels; a
// system cursor has no image of its own and draws nothing.
BOOL DrawIcon(HDC dc, int x, int y, HCURSOR icon);
