/*
 * Lays out checkable icon buttons in rows and keeps their checks in step with the current tool.
 * CToolBox makes a button for each number of tool_box_tools, in that order, and one routine both
 * places them and measures their height. A click passes the tool to the application object, while
 * on_tool_changed sets the check from the number it is given.
 */
#include "app/panels/tool/toolbox.h"

#include <QFile>
#include <QPixmap>

#include "app/base/app_dirs.h"
#include "app/core/app_object.h"
#include "paint/tools/tool_data.h"

const std::vector<int>& tool_box_tools()
{
    static const std::vector<int> tools = {2, 3, 5, 6, 1, 10, 9, 11, 4, 17, 8, 7, 13, 33, 15};
    return tools;
}

QString tool_icon_file(int tool)
{
    switch (tool) {
    case 2: return "brush.png";
    case 3: return "erase.png";
    case 5: return "sel_brush.png";
    case 6: return "sel_erase.png";
    case 1: return "hand.png";
    case 10: return "rotate.png";
    case 9: return "zoom.png";
    case 11: return "spuit.png";
    case 4: return "move.png";
    case 17: return "gradation.png";
    case 8: return "bucket.png";
    case 7: return "magic_wand.png";
    case 13: return "lasso.png";
    case 33: return "lasso_fill.png";
    case 15: return "rect_sel.png";
    default: return {};
    }
}

CToolBoxButton::CToolBoxButton(int tool) : tool(tool)
{
    setFocusPolicy(Qt::NoFocus);
    setCheckable(true);
    connect(this, &QPushButton::clicked, this, [this] { clicked_(); });
    const QString path = get_app_dir() + "/icon/normal/" + tool_icon_file(tool);
    // With an empty icon name the path would name the folder itself, so that case is ruled out
    // first.
    if (!tool_icon_file(tool).isEmpty() && QFile::exists(path))
        setIcon(QPixmap(path));
    setChecked(get_current_tool() == tool);
}

void CToolBoxButton::on_tool_changed(int number)
{
    setChecked(number == tool);
}

void CToolBoxButton::clicked_()
{
    // Qt has already toggled the check when clicked arrives, so without an application object it
    // is set back to match the current tool.
    if (paint::c_app0* app = paint::get_c_app0())
        app->set_tool(tool);
    else
        setChecked(get_current_tool() == tool);
}

CToolBox::CToolBox() : CWidget(nullptr)
{
    for (int tool : tool_box_tools()) {
        auto* button = new CToolBoxButton(tool);
        button->setParent(this);
        buttons.push_back(button);
    }
}

void CToolBox::on_resize(int w, int)
{
    place_buttons(w, true);
}

int CToolBox::preferred_height(int width)
{
    return place_buttons(width, false);
}

int CToolBox::place_buttons(int w, bool move)
{
    const int s = scale * 20 / 100;
    int x = 0;
    int y = 0;
    bool row_start = true;
    for (int i = 0; i < buttons.size(); ++i) {
        if (move)
            buttons[i]->setGeometry(x, y, s, s);
        x += s;
        const bool last = i == buttons.size() - 1;
        // A row ends when one more button would touch the right edge: at scale 100 s is 20, so a
        // width of 100 takes four buttons and 15 buttons need four rows, 80 high. row_start always
        // lets a second button into a narrow row, and last prevents an empty row at the end.
        if (!row_start && x + s >= w && !last) {
            x = 0;
            y += s;
            row_start = true;
            continue;
        }
        row_start = false;
    }
    return y + s;
}

void CToolBox::on_gui_scale(int percent)
{
    scale = percent;
}
