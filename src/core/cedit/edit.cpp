/*
 * Keeps the scroll bars and the editor's offset in step both ways. A moved bar writes its value
 * into the editor, repaints it and tells the listeners; an offset changed by the editor arrives
 * through on_scrolled and is set on the bars. A change of size or content recomputes the ranges.
 */
#include "core/cedit/edit.h"

#include <QResizeEvent>
#include <QScrollBar>
#include <algorithm>

namespace kvedit {

EditViewport::EditViewport(Edit* owner) : editor(new CEdit(this)), owner(owner)
{
    editor->setGeometry(rect());
}

void EditViewport::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    editor->setGeometry(0, 0, width(), height());
}

Edit::Edit() : viewport_widget(new EditViewport(this))
{
    viewport_widget->editor->listeners.push_back(this);
    setViewport(viewport_widget);
    vbar = verticalScrollBar();
    hbar = horizontalScrollBar();
    connect(hbar, &QScrollBar::valueChanged, this, &Edit::hbar_moved);
    connect(vbar, &QScrollBar::valueChanged, this, &Edit::vbar_moved);
}

Edit::~Edit()
{
    // The list holds a plain pointer, which would dangle once this object is gone.
    auto& list = editor()->listeners;
    list.erase(std::remove(list.begin(), list.end(), static_cast<CEditListener*>(this)), list.end());
}

void Edit::set_ranges()
{
    CEdit* e = editor();
    e->layout();
    // Lets the end scroll up to mid-view: content 1000 high in a view of 400 gives a maximum of
    // 800.
    vbar->setRange(0, std::max(e->content_height - e->height() / 2, 0));
    vbar->setPageStep(e->height() / 2);
    vbar->setSingleStep(16);
    hbar->setRange(0, e->content_width);
    hbar->setPageStep(e->width() / 2);
    hbar->setSingleStep(16);
}

void Edit::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    set_ranges();
    editor()->setGeometry(viewport()->rect());
}

void Edit::on_changed()
{
    set_ranges();
}

void Edit::on_scrolled()
{
    vbar->setValue(editor()->scroll_y);
    hbar->setValue(editor()->scroll_x);
}

void Edit::vbar_moved(int value)
{
    CEdit* e = editor();
    // Ends the round trip when on_scrolled sets the bar and its valueChanged comes back here.
    if (value == e->scroll_y)
        return;
    e->scroll_y = value;
    e->update();
    e->tell_scrolled();
}

void Edit::hbar_moved(int value)
{
    CEdit* e = editor();
    if (value == e->scroll_x)
        return;
    e->scroll_x = value;
    e->update();
    e->tell_scrolled();
}

}  // namespace kvedit
