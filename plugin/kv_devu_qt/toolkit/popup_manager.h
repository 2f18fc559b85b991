#pragma once
// Popup menus and sliders shown in popup windows that the program creates on request. Each such
// window's root waits in a pool; showing a popup closes the others, puts the content into a
// pooled root and places the window on the monitor nearest to the requested point.
#include <memory>
#include <vector>

#include "kv_devu_qt/toolkit/lroot_control.h"

namespace kvdevu {

struct OpenPopup {
    std::shared_ptr<LPopupRootControl> root;
    std::shared_ptr<LControl> content;
};

class PopupManager {
public:
    explicit PopupManager(void* host_context);
    virtual ~PopupManager();
    PopupManager(const PopupManager&) = delete;
    PopupManager& operator=(const PopupManager&) = delete;

    static PopupManager* instance();

    // position is in screen coordinates; the content fills the popup root.
    void show(std::shared_ptr<LControl> content, LPoint position, LSize size);
    // Detaches every content and returns its root to the pool; the program's windows are left
    // alone (KvHostUiOps::hide_popups hides them).
    void close_all();
    // The program hid the popup window of this root.
    void on_popup_closed(LControl* root);

    void* host_context;
    std::vector<OpenPopup> open;
    std::vector<std::shared_ptr<LPopupRootControl>> pool;  // free roots, used from the back
};

// PopupManager::show when a manager exists.
void show_popup(std::shared_ptr<LControl> content, LPoint position, LSize size);

}  // namespace kvdevu
