#pragma once
// Floating docks at the top of the screen fold to a thin strip while the cursor is away from
// them and unfold when the cursor touches the top screen row above them; run at the end of
// every idle step.
#include <QList>
#include <QPoint>

class NDockWidget;

namespace paint {

// Every visible floating dock of every main window, with the cursor where it is now.
void shrink_floating_docks();
// The same for the docks given, with the cursor position and left button given.
void shrink_floating_docks(const QList<NDockWidget*>& docks, QPoint cursor, bool left_down);

}  // namespace paint
