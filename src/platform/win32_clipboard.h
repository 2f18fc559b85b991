#pragma once
// The clipboard with global memory blocks as its currency. Device-independent bitmaps (CF_DIB)
// travel as packed DIB blocks on the system clipboard through Qt, and other programs' images
// are offered as 32-bit DIBs. Text (CF_TEXT) is a zero-terminated code page 932 block inside
// the program and plain UTF-8 text for other programs.
#include <cstdint>

#include "platform/win32_memory.h"
#include "platform/win32_types.h"

constexpr UINT CF_TEXT = 1;
constexpr UINT CF_DIB = 8;
// The largest block the clipboard takes.
constexpr uint64_t kClipboardMaxBlock = INT32_MAX;

// One owner at a time; fails while another window (or null owner) has it open.
BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
// Makes the window that opened the clipboard its owner. Needs the clipboard open.
BOOL EmptyClipboard();
// The clipboard takes the block over; CF_DIB and CF_TEXT are supported. Needs the clipboard open.
HANDLE SetClipboardData(UINT format, HANDLE block);
// A block owned by the clipboard, valid until the clipboard is emptied or closed (this
// process's own block as it was placed; another program's as a copy). Needs the clipboard open.
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
// The window that emptied the clipboard last, while its data is still there.
HWND GetClipboardOwner();
