#pragma once
// The editor in a scroll area: the scroll bars follow the editor's scroll offset and content
// size, and moving them scrolls the editor.
#include <QAbstractScrollArea>

#include "core/cedit/cedit.h"

class QScrollBar;

namespace kvedit {

class Edit;

// The scroll area's viewport; the editor fills it.
class EditViewport : public QWidget {
public:
    explicit EditViewport(Edit* owner);

    CEdit* editor;
    Edit* owner;

protected:
    void resizeEvent(QResizeEvent* event) override;
};

class Edit : public QAbstractScrollArea, public CEditListener {
public:
    Edit();
    ~Edit() override;

    void vbar_moved(int value);
    void hbar_moved(int value);
    void on_scrolled() override;
    void on_changed() override;

    CEdit* editor() const { return viewport_widget->editor; }

    EditViewport* viewport_widget;
    QScrollBar* vbar;
    QScrollBar* hbar;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void set_ranges();
};

}  // namespace kvedit
