#pragma once
// The base of the program's modal forms: a parentless dialog with the layout mix-in, and the OK
// and Cancel buttons that every form makes the same way.
#include <QDialog>

#include "core/cwidget.h"

class QObject;
class QPushButton;

class CLayoutDialog : public QDialog, public CLayout {
public:
    CLayoutDialog() = default;

    // What the OK and Cancel buttons call: accept() and reject() by default.
    virtual void ok_clicked() { accept(); }
    virtual void cancel_clicked() { reject(); }
};

// "&Ok": the dialog's default button, without keyboard focus, its click calling the receiver's
// ok_clicked(). The button has no parent.
QPushButton* new_ok_button(CLayoutDialog* receiver);
// "&Cancel": without keyboard focus, its click calling the receiver's cancel_clicked().
QPushButton* new_cancel_button(CLayoutDialog* receiver);
