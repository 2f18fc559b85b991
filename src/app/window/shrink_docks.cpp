#include "app/window/shrink_docks.h"

#include <QApplication>
#include <QCursor>

#include <algorithm>

#include "app/window/main_window.h"
#include "app/window/dock_window.h"
#include "app/window/window_manager.h"

namespace paint {

void shrink_floating_docks()
{
    const c_ui_mgr* mgr = get_ui_mgr();
    if (!mgr)
        return;
    // Only floating docks fold; asking X where the cursor is costs a round trip, made only for them.
    QList<NDockWidget*> docks;
    for (int i = 0; i < mgr->forms.size(); ++i)
        for (int j = 0; j < mgr->forms[i]->docks.size(); ++j) {
            NDockWidget* dock = mgr->forms[i]->docks[j];
            if (dock->isVisible() && dock->isFloating())
                docks += dock;
        }
    if (docks.isEmpty())
        return;
    shrink_floating_docks(docks, QCursor::pos(), QApplication::mouseButtons() & Qt::LeftButton);
}

void shrink_floating_docks(const QList<NDockWidget*>& docks, QPoint cursor, bool left_down)
{
    for (NDockWidget* dock : docks) {
        if (!dock->isVisible() || !dock->isFloating())
            continue;
        const QRect frame = dock->frameGeometry();
        const bool inside = frame.contains(cursor);
        if (dock->folded) {
            // The strip hangs below the top row: the cursor on that row above it unfolds it.
            const bool above = cursor.x() >= frame.left() && cursor.x() <= frame.right();
            if ((inside || above) && cursor.y() == 0) {
                dock->folded = false;
                dock->setGeometry(dock->x(), dock->y(), dock->fold_width, dock->fold_height);
            }
            continue;
        }
        if (dock->auto_fold && !left_down && !inside && dock->y() <= 0) {
            dock->fold_width = dock->width();
            dock->fold_height = dock->height();
            dock->folded = true;
            dock->setGeometry(dock->x(), 15, std::min(dock->width(), 135), 1);
        }
    }
}

}  // namespace paint
