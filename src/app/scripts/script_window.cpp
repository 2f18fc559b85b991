#include "app/scripts/script_window.h"

#include <QMainWindow>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextBlock>
#include <QVBoxLayout>

#include <algorithm>

#include "app/core/windows.h"
#include "platform/cp932.h"

namespace paint::nas {

namespace {

// The bottom edge of the window's menu bar on the screen (its top without one).
int menu_bottom_of(const QWidget& window)
{
    const auto* main = qobject_cast<const QMainWindow*>(&window);
    const QWidget* bar = main ? main->menuWidget() : nullptr;
    return bar ? bar->mapToGlobal(QPoint(0, bar->height())).y() : window.geometry().top();
}

// The size of the window's frame on the screen. Before the window first shows, the window
// manager has not framed it yet: it will get the frame the manager gave the main window.
QSize frame_size_of(const QWidget& window, const QWidget& main)
{
    const QSize known = window.frameGeometry().size();
    if (known != window.size())
        return known;
    return window.size() + main.frameGeometry().size() - main.geometry().size();
}

}  // namespace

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
    // The cursor at the start of the newest line: in sight now, or when a closed window shows.
    edit->setTextCursor(QTextCursor(edit->document()->lastBlock()));
    edit->ensureCursorVisible();
}

void TScriptForm::show_form()
{
    const paint::c_windows* windows = paint::get_windows();
    const QWidget* main = windows ? windows->current_window() : nullptr;
    if (!isVisible() && main && main->screen())
        move(script_window_place(main->frameGeometry(), menu_bottom_of(*main), main->screen()->availableGeometry(),
                                 frame_size_of(*this, *main)));
    setAttribute(Qt::WA_ShowWithoutActivating);
    show();
}

std::string TScriptForm::text() const { return edit->toPlainText().toStdString(); }

QPoint script_window_place(const QRect& main_window, int menu_bottom, const QRect& screen, QSize size)
{
    const int lowest_top = std::max(screen.top(), screen.bottom() + 1 - size.height());
    const int top = std::clamp(main_window.top(), screen.top(), lowest_top);
    if (main_window.right() + size.width() <= screen.right())
        return {main_window.right() + 1, top};
    if (main_window.left() - size.width() >= screen.left())
        return {main_window.left() - size.width(), top};
    const int left = std::min(main_window.right(), screen.right()) + 1 - size.width();
    return {std::max(screen.left(), left), std::max(menu_bottom, lowest_top)};
}

}  // namespace paint::nas
