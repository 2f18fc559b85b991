#pragma once
// The fold fields of a dock panel until the docks land: a floating dock pushed against the top
// of the screen folds to a thin strip while the cursor is away and unfolds when the cursor
// touches the top row above it.
#include <QDockWidget>

namespace paint {

class NDockWidget : public QDockWidget {
public:
    using QDockWidget::QDockWidget;

    bool folded = false;
    bool auto_fold = false;
    int fold_width = 0;
    int fold_height = 0;
};

}  // namespace paint
