/*
 * Turns a tree of items into native menus on demand. show first calls on_popup, the last moment at
 * which the tree can still be filled, and then menu_handle builds the handles from the top down
 * and caches them. An item added once its parent's handle exists does not reach the native menu.
 */
#include "core/vcvcl/tmenu.h"

namespace {

// Destroying a menu destroys its submenus: the items below forget their handles.
void forget_handles(TMenuItem* item) {
    for (int i = 0; i < item->children.size(); ++i) {
        item->children[i]->handle = nullptr;
        forget_handles(item->children[i]);
    }
}

}  // namespace

TMenuItem::~TMenuItem() {
    if (handle) {
        DestroyMenu(handle);
        // Has to come before the children are deleted, or a child with a submenu would call
        // DestroyMenu again on a handle that went with its parent.
        forget_handles(this);
    }
    for (int i = 0; i < children.size(); ++i) delete children[i];
    children.resize(0);
}

TMenuItem* TMenuItem::add(const std::string& item_caption, int id) {
    auto* item = new TMenuItem();
    item->caption = item_caption;
    item->command_id = id;
    item->popup = true;
    children.push_back(item);
    return item;
}

HMENU TMenuItem::menu_handle() {
    if (handle) return handle;
    handle = popup ? CreatePopupMenu() : CreateMenu();
    for (int i = 0; i < children.size(); ++i) {
        TMenuItem* child = children[i];
        const UINT at = static_cast<UINT>(i);
        if (!child->children.empty()) {
            // The submenu is built first because its handle takes the place of a command id; from
            // here on the parent menu owns it.
            InsertMenuA(handle, at, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(child->menu_handle()),
                        child->caption.c_str());
        } else if (child->caption == "-") {
            InsertMenuA(handle, at, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
        } else {
            InsertMenuA(handle, at, MF_BYPOSITION | MF_STRING, static_cast<UINT_PTR>(child->command_id),
                        child->caption.c_str());
        }
    }
    return handle;
}

TPopupMenu::TPopupMenu() { root.popup = true; }

void TPopupMenu::show(int px, int py, HWND owner) {
    on_popup(px, py);
    TrackPopupMenu(root.menu_handle(), 0, px, py, 0, owner, nullptr);
}
