/*
 * Builds the two standard dialog buttons and routes their clicks to the receiver's virtual
 * handlers.
 */
#include "core/clayoutwidget/clayoutdialog.h"

#include <QCoreApplication>
#include <QPushButton>

QPushButton* new_ok_button(CLayoutDialog* receiver)
{
    auto* button = new QPushButton(QCoreApplication::translate("CLayoutDialog", "&Ok"));
    button->setFocusPolicy(Qt::NoFocus);
    button->setDefault(true);
    // With the receiver as context, Qt drops the connection when the dialog is destroyed, so the
    // lambda cannot run on a dead pointer.
    QObject::connect(button, &QPushButton::clicked, receiver, [receiver] { receiver->ok_clicked(); });
    return button;
}

QPushButton* new_cancel_button(CLayoutDialog* receiver)
{
    auto* button = new QPushButton(QCoreApplication::translate("CLayoutDialog", "&Cancel"));
    button->setFocusPolicy(Qt::NoFocus);
    QObject::connect(button, &QPushButton::clicked, receiver, [receiver] { receiver->cancel_clicked(); });
    return button;
}
