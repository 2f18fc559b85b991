/*
 * Keeps menus as plain item lists and turns them into a QMenu only when one is shown. HMENU values
 * are pointers, checked against the set of live menus before use; a submenu's handle is stored in
 * its item's id. TrackPopupMenu notifies the owner, asks the installed handler for a choice and
 * returns or posts the chosen id. show_qt_popup_menu has the form of such a handler.
 */
#include "platform/win32_menu.h"

#include <QAction>
#include <QMenu>
#include <memory>
#include <unordered_set>

#include "platform/cp932.h"
#include "platform/win32_qt.h"
#include "platform/window_impl.h"

namespace {

std::unordered_set<kv_menu*> g_menus;
kvplatform::popup_menu_handler g_menu_handler;

HMENU make_menu(bool popup) {
    auto* m = new kv_menu;
    m->popup = popup;
    g_menus.insert(m);
    return m;
}

// Compares the address only, so it can be asked about a menu already deleted.
bool live(HMENU menu) { return menu && g_menus.count(menu) != 0; }

void fill_qt_menu(QMenu* target, const kv_menu& menu) {
    for (const kv_menu_item& item : menu.items) {
        const QString text = QString::fromStdString(kvplatform::cp932_to_utf8(item.text));
        if (item.flags & MF_SEPARATOR) {
            target->addSeparator();
            continue;
        }
        if (item.flags & MF_POPUP) {
            auto* sub = reinterpret_cast<HMENU>(item.id);
            // A submenu may have been destroyed on its own since it was inserted; its entry is
            // then left out.
            if (live(sub)) fill_qt_menu(target->addMenu(text), *sub);
            continue;
        }
        QAction* action = target->addAction(text);
        // The command id travels with the action, and show_qt_popup_menu reads it back from the
        // chosen one.
        action->setData(static_cast<qulonglong>(item.id));
        action->setEnabled(!(item.flags & (MF_GRAYED | MF_DISABLED)));
        if (item.flags & MF_CHECKED) {
            action->setCheckable(true);
            action->setChecked(true);
        }
    }
}

}  // namespace

namespace kvplatform {

popup_menu_handler set_popup_menu_handler(popup_menu_handler handler) {
    std::swap(g_menu_handler, handler);
    return handler;
}

// Blocks until the menu closes. 0 means that nothing was chosen, so an item with id 0 cannot be
// told from a dismissal.
UINT show_qt_popup_menu(HMENU menu, int x, int y, HWND owner) {
    if (!live(menu)) return 0;
    QMenu qt_menu(widget_for_window(owner));
    fill_qt_menu(&qt_menu, *menu);
    QAction* chosen = qt_menu.exec(QPoint(x, y));
    return chosen ? static_cast<UINT>(chosen->data().toULongLong()) : 0;
}

}  // namespace kvplatform

HMENU CreateMenu() { return make_menu(false); }

HMENU CreatePopupMenu() { return make_menu(true); }

// Only insertion by position is supported. A position past the end appends, and a submenu must be
// live when it is inserted.
BOOL InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR id_or_submenu, LPCSTR text) {
    if (!live(menu) || !(flags & MF_BYPOSITION)) return FALSE;
    if ((flags & MF_POPUP) && !live(reinterpret_cast<HMENU>(id_or_submenu))) return FALSE;
    kv_menu_item item{flags & ~MF_BYPOSITION, (flags & MF_SEPARATOR) ? 0 : id_or_submenu, text && !(flags & MF_SEPARATOR) ? text : ""};
    const size_t at = std::min<size_t>(position, menu->items.size());
    menu->items.insert(menu->items.begin() + static_cast<std::ptrdiff_t>(at), item);
    return TRUE;
}

BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR id_or_submenu, LPCSTR text) {
    if (!live(menu)) return FALSE;
    return InsertMenuA(menu, static_cast<UINT>(menu->items.size()), flags | MF_BYPOSITION, id_or_submenu, text);
}

int GetMenuItemCount(HMENU menu) { return live(menu) ? static_cast<int>(menu->items.size()) : -1; }

BOOL DestroyMenu(HMENU menu) {
    if (!live(menu)) return FALSE;
    // Leaves the live set before the submenus are destroyed, so a menu reached again through its
    // own items is refused instead of being deleted twice.
    g_menus.erase(menu);
    for (const kv_menu_item& item : menu->items)
        if (item.flags & MF_POPUP) DestroyMenu(reinterpret_cast<HMENU>(item.id));
    delete menu;
    return TRUE;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
    if (!live(menu) || !IsWindow(owner)) return FALSE;
    if (!(flags & TPM_NONOTIFY)) SendMessageA(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(0, FALSE));
    // The owner may have destroyed the menu while handling the message, so the handle is checked
    // again.
    if (!live(menu)) return FALSE;
    // Calls a copy, so the handler can be replaced while it runs.
    const kvplatform::popup_menu_handler handler = g_menu_handler;
    const UINT chosen = handler ? handler(menu, x, y, owner) : 0;
    if (flags & TPM_RETURNCMD) return static_cast<BOOL>(chosen);
    if (chosen != 0) PostMessageA(owner, WM_COMMAND, MAKEWPARAM(static_cast<int>(chosen), 0), 0);
    return TRUE;
}
