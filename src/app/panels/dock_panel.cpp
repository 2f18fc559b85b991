/*
 * Fills a dock from its table entry and stacks the widgets by hand instead of with a Qt layout.
 * build_content sorts the made widgets into the header or the item list, and layout_children
 * places them from the current size, so it runs again after a resize or a GUI scale change. The
 * size hints read the same list and stretch_last.
 */
#include "app/panels/dock_panel.h"

#include <QDockWidget>
#include <QResizeEvent>
#include <algorithm>

#include "app/panels/panel_factory.h"
#include "paint/settings/config_params.h"

OrvoPanel::OrvoPanel(OrvoBase* owner) : owner(owner) {}

OrvoPanel::~OrvoPanel()
{
    // Frees the item records only; the widgets are children of the panel and Qt deletes them.
    delete_all(items);
}

void OrvoPanel::build_content(const QString& dock_name)
{
    const panel_entry* entry = find_panel_entry(dock_name);
    if (!entry)
        return;
    stretch_last = entry->stretch_last;
    for (const panel_item& spec : entry->items) {
        QWidget* widget = make_panel_widget(spec, *this);
        if (!widget)
            continue;
        // Kind 0 stays out of items, so the header takes no row and adds nothing to the size hint.
        if (spec.kind == 0) {
            header = widget;
            widget->setParent(this);
            continue;
        }
        add_item(widget, spec.kind);
    }
    layout_children();
}

void OrvoPanel::add_item(QWidget* widget, int kind)
{
    items.push_back(new item{widget, kind});
    if (widget->parentWidget() != this)
        widget->setParent(this);
}

void OrvoPanel::layout_children()
{
    const int W = width();
    const int H = height();
    int y = 3;
    int bottom = H;
    bool first = true;
    for (int i = 0; i < items.size(); ++i) {
        QWidget* widget = items[i]->widget;
        int h = widget->height();
        if (auto* custom = dynamic_cast<CWidget*>(widget))
            h = custom->preferred_height(W - 6);
        int w = W - 6;
        if (items[i]->kind == 2) {
            // The next bottom item ends where this one starts, so the first one listed sits
            // lowest.
            bottom -= h;
            widget->setGeometry(3, bottom, w, h);
            continue;
        }
        if (items[i]->kind != 1)
            continue;
        if (first && header) {
            header->move(W - header->width() - 3, y);
            w -= header->width();
        }
        // Only bottom items listed earlier have lowered bottom by now. With H 300, one such item
        // 40 high and y at 27, the last item gets 260 - 27 = 233.
        if (i == items.size() - 1 && stretch_last)
            h = bottom - y;
        widget->setGeometry(3, y, w, h);
        y += widget->height() + 4;
        first = false;
    }
}

namespace {

// What a stretching item (a list, a navigator) asks for at 100 %, and the row a docked panel keeps.
constexpr int kStretchHeight = 120;
constexpr int kRow = 20;

int scaled(int pixels)
{
    return pixels * paint::params::gui_scale / 100;
}

}  // namespace

bool OrvoPanel::stretches() const
{
    return stretch_last && !items.empty();
}

QSize OrvoPanel::sizeHint() const
{
    int height = 6;
    const int fixed = items.size() - (stretches() ? 1 : 0);
    for (int i = 0; i < fixed; ++i)
        height += items[i]->widget->height() + 4;
    return {200, height + (stretches() ? scaled(kStretchHeight) : 0)};
}

QSize OrvoPanel::minimumSizeHint() const
{
    // A floating dock folds to its title bar.
    const auto* dock = qobject_cast<const QDockWidget*>(parentWidget());
    if (items.empty() || !dock || dock->isFloating())
        return {0, 0};
    // At 100 % the cap is 6 + 20 = 26 pixels.
    return {0, std::min(sizeHint().height(), 6 + scaled(kRow))};
}

void OrvoPanel::on_gui_scale_relayout(int)
{
    layout_children();
}

void OrvoPanel::resizeEvent(QResizeEvent* event)
{
    CLayoutWidget::resizeEvent(event);
    layout_children();
}
