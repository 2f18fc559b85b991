#pragma once
// Holds OrvoPanel.
// The content of a named dock: a vertical stack of panel widgets. Items of kind 1 stack from the
// top with 4 pixels between them, items of kind 2 from the bottom without gaps; with
// stretch_last the last item takes the height left between them. A header widget sits at the
// top right beside the first top item, which gets narrower by its width.
#include <QString>

#include "core/cwidget.h"
#include "paint/base/ptrvector.h"
#include "paint/seams/app_listener.h"

class OrvoBase;

namespace paint {
class NaviView;
}

class OrvoPanel : public CLayoutWidget, public paint::QAppListener {
public:
    struct item {
        QWidget* widget;
        int kind;  // 1 from the top, 2 from the bottom
    };

    explicit OrvoPanel(OrvoBase* owner);
    ~OrvoPanel() override;

    // Fills the panel with the items of the dock's entry in the factory table; a name without
    // an entry leaves it empty.
    void build_content(const QString& dock_name);
    // Appends a record and makes the panel the widget's parent when it is not.
    void add_item(QWidget* widget, int kind);
    void layout_children();

    void on_gui_scale_relayout(int percent) override;
    // 200 pixels wide and as high as its items, so that a new dock opens wide enough to use; a
    // stretching last item asks for a few rows.
    QSize sizeHint() const override;
    // Docked, a row of its content.
    QSize minimumSizeHint() const override;

    OrvoBase* owner;
    QWidget* header = nullptr;
    ptrvector<item> items;
    bool stretch_last = false;
    paint::NaviView* navigator = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    bool stretches() const;
};
