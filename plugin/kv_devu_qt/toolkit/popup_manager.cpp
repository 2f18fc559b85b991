/*
 * Moves popup roots between two lists: pool holds the free ones, open those with content. show
 * returns all open roots to the pool, takes one from its back, attaches the content and has the
 * root's window binding show it. close_all and on_popup_closed both detach the content and put the
 * root back.
 */
#include "kv_devu_qt/toolkit/popup_manager.h"

#include <algorithm>
#include <utility>

#include "kv_devu_qt/toolkit/host_tables.h"
#include "platform/win32_monitor.h"

namespace kvdevu {

namespace {

PopupManager* g_popup_manager = nullptr;

// Pushes the popup back onto the monitor nearest to its position, at the right and bottom
// edges first, then at the left and top; unchanged when no monitor is known.
LPoint place_on_monitor(LPoint position, LSize size) {
    const POINT p{static_cast<LONG>(position.x), static_cast<LONG>(position.y)};
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (!GetMonitorInfoA(MonitorFromPoint(p, MONITOR_DEFAULTTONEAREST), &info)) return position;
    const RECT& m = info.rcMonitor;
    // The left edge wins when the popup is too wide. On a monitor from 0 to 1920, a popup 300 wide
    // asked for at 1800 moves to 1620; one 2000 wide would get -80 and is set to 0.
    const float x = std::max(static_cast<float>(m.left), std::min(position.x, m.right - size.width));
    const float y = std::max(static_cast<float>(m.top), std::min(position.y, m.bottom - size.height));
    return {x, y};
}

}  // namespace

PopupManager::PopupManager(void* context) : host_context(context) { g_popup_manager = this; }

PopupManager::~PopupManager() {
    open.clear();
    pool.clear();
    // Cleared last, so instance() still answers while the roots are released.
    if (g_popup_manager == this) g_popup_manager = nullptr;
}

PopupManager* PopupManager::instance() { return g_popup_manager; }

void PopupManager::show(std::shared_ptr<LControl> content, LPoint position, LSize size) {
    close_all();
    KvHostUiOps* ui = host_ui_ops();
    if (pool.empty() && ui && ui->create_popup_window) ui->create_popup_window(host_context);
    // Checked again because the request for a window may have added no root. Null content ends
    // here too, after the open popups were closed.
    if (pool.empty() || !content) return;
    std::shared_ptr<LPopupRootControl> root = pool.back();
    pool.pop_back();
    content->dock = 5;
    root->add_child(content);
    open.push_back({root, content});
    const LPoint at = place_on_monitor(position, size);
    if (KvpWindowBinding* b = root->binding; b && b->show_popup_at) b->show_popup_at(b, at.x, at.y, size.width, size.height);
    root->request_layout();
}

void PopupManager::close_all() {
    std::vector<OpenPopup> closing;
    // Emptying open first means that a nested call during the detaching finds no entry to return
    // twice.
    closing.swap(open);
    for (OpenPopup& entry : closing) {
        entry.content->set_parent(nullptr);
        pool.push_back(entry.root);
    }
}

void PopupManager::on_popup_closed(LControl* root) {
    std::vector<OpenPopup> closing;
    // Entries to keep move to the front in their order, and keep marks the first one to close. The
    // root is only compared by address; an unknown one changes nothing.
    auto keep = std::stable_partition(open.begin(), open.end(), [root](const OpenPopup& e) { return e.root.get() != root; });
    std::move(keep, open.end(), std::back_inserter(closing));
    open.erase(keep, open.end());
    for (OpenPopup& entry : closing) {
        entry.content->set_parent(nullptr);
        pool.push_back(entry.root);
    }
}

void show_popup(std::shared_ptr<LControl> content, LPoint position, LSize size) {
    if (PopupManager* m = PopupManager::instance()) m->show(std::move(content), position, size);
}

}  // namespace kvdevu
