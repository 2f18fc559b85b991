#pragma once
// Holds CLayoutWindow.
// The bottom of the main-window chain: a QMainWindow with the layout mix-in and the command hook
// that clicks and triggers connected to btn_clicked() or action_triggerd() reach (nothing in
// main windows).
#include <QMainWindow>

#include "core/cwidget.h"

class CLayoutWindow : public QMainWindow, public CLayout {
public:
    explicit CLayoutWindow(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags())
        : QMainWindow(parent, flags)
    {
    }

    virtual void on_layout_command(CCommandPart*) {}
    void btn_clicked() { on_layout_command(dynamic_cast<CCommandPart*>(sender())); }
    void action_triggerd() { on_layout_command(dynamic_cast<CCommandPart*>(sender())); }
};
