#pragma once
// Popup menus built from a tree of items. A chosen item comes back to the owner window as
// WM_COMMAND with notify code 0 and the item's command id.
#include <string>

#include "paint/base/ptrvector.h"
#include "platform/win32_menu.h"

class TMenuItem {
public:
    TMenuItem() = default;
    ~TMenuItem();  // deletes the child items and destroys the handle
    TMenuItem(const TMenuItem&) = delete;
    TMenuItem& operator=(const TMenuItem&) = delete;

    // Appends an owned child item.
    TMenuItem* add(const std::string& item_caption, int id = 0);
    // The handle, built once: children with children are submenus, "-" a separator, others
    // commands.
    HMENU menu_handle();

    std::string caption;
    ptrvector<TMenuItem> children;
    HMENU handle = nullptr;
    bool popup = false;
    int command_id = 0;
};

class TPopupMenu {
public:
    TPopupMenu();
    virtual ~TPopupMenu() = default;
    TPopupMenu(const TPopupMenu&) = delete;
    TPopupMenu& operator=(const TPopupMenu&) = delete;

    // Called with the screen point before the menu shows.
    virtual void on_popup(int, int) {}
    // Shows the menu at the screen point, owned by the given window (the control opening it).
    void show(int px, int py, HWND owner);

    TMenuItem root;
};
