#include "app/scripts/script_window.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "platform/cp932.h"

namespace paint::nas {

TScriptForm::TScriptForm() : edit(new QPlainTextEdit(this))
{
    setWindowTitle(QStringLiteral("script"));
    edit->setReadOnly(true);
    edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(edit);
    resize(480, 240);
}

void TScriptForm::append(const std::string& text)
{
    edit->appendPlainText(QString::fromStdString(kvplatform::cp932_to_utf8(text)));
}

void TScriptForm::show_form()
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    show();
}

std::string TScriptForm::text() const { return edit->toPlainText().toStdString(); }

}  // namespace paint::nas
