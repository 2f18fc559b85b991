#pragma once
// Menus and popup menus. A menu is a tree of items kept by the stand-in; TrackPopupMenu hands
// it to the popup-menu handler, which answers the chosen command. The program installs a
// handler that shows a Qt menu (show_qt_popup_menu); tests install their own, so that nothing
// ever waits for a person. Without a handler every menu is dismissed at once.
#include <functional>
#include <string>
#include <vector>

#include "platform/win32_window.h"

constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_SEPARATOR = 0x0800;

constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_LEFTBUTTON = 0x0000;
constexpr UINT TPM_TOPALIGN = 0x0000;
constexpr UINT TPM_RETURNCMD = 0x0100;
constexpr UINT TPM_NONOTIFY = 0x0080;

// One entry of a menu: a command, a separator or a submenu.
struct kv_menu_item {
    UINT flags = 0;
    UINT_PTR id = 0;  // the command id; the submenu handle for MF_POPUP
    std::string text;  // code page 932
};
struct kv_menu {
    bool popup = false;
    std::vector<kv_menu_item> items;
};

HMENU CreateMenu();
HMENU CreatePopupMenu();
// Inserts before the item at position, which must be given MF_BYPOSITION (a position past the
// end appends).
BOOL InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR id_or_submenu, LPCSTR text);
BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR id_or_submenu, LPCSTR text);
int GetMenuItemCount(HMENU menu);
// Destroys the menu and its submenus.
BOOL DestroyMenu(HMENU menu);
// Sends WM_INITMENUPOPUP to the owner, asks the handler for a choice at the screen point, and
// posts WM_COMMAND (notify code 0) with the chosen id to the owner; with TPM_RETURNCMD answers
// the id instead (0 when nothing was chosen).
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* rect);

namespace kvplatform {

// Shows the menu at the screen point and answers the chosen command id, 0 when dismissed.
using popup_menu_handler = std::function<UINT(HMENU menu, int x, int y, HWND owner)>;
// Installs a handler (an empty one restores the default) and returns the one it replaces.
popup_menu_handler set_popup_menu_handler(popup_menu_handler handler);
// The handler that shows the menu as a Qt menu and waits for the choice.
UINT show_qt_popup_menu(HMENU menu, int x, int y, HWND owner);

}  // namespace kvplatform
