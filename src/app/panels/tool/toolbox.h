#pragma once
// The tool box: one checkable icon button per drawing tool, in rows that break before the right
// edge. The same buttons fill the tool box toolbar. A button selects its tool, and every tool
// change anywhere checks exactly the button of the effective tool.
#include <QPushButton>
#include <QString>
#include <vector>

#include "core/cwidget.h"
#include "paint/base/ptrvector.h"
#include "paint/seams/app_listener.h"

// The tool numbers of the tool box, in display order.
const std::vector<int>& tool_box_tools();
// The icon file of the tool under "/icon/normal/"; empty for tools without one.
QString tool_icon_file(int tool);

class CToolBoxButton : public QPushButton, public paint::QAppListener {
public:
    explicit CToolBoxButton(int tool);

    void on_tool_changed(int tool) override;
    // Selects the button's tool.
    void clicked_();

    int tool;
};

class CToolBox : public CWidget, public paint::QAppListener {
public:
    CToolBox();

    void on_resize(int w, int h) override;
    void on_gui_scale(int percent) override;
    // The height of the rows the buttons take at the width.
    int preferred_height(int width) override;

    int scale = 100;
    ptrvector<CToolBoxButton> buttons;

private:
    // Places the buttons for the width (or only counts the rows); returns the height they take.
    int place_buttons(int width, bool move);
};
