/*
 * Adds the script menu to the first main window and fills it from the script host's entries when
 * it is first opened. Choosing an entry runs the command id made from its position.
 */
#include "app/seams/script_menu.h"

#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include "paint/canvas/app_commands.h"
#include "platform/cp932.h"

namespace {

constexpr int kFirstScriptCommand = 37120;
constexpr int kScriptCommandCount = 255;

QString qt_text(const std::string& cp932) { return QString::fromStdString(kvplatform::cp932_to_utf8(cp932)); }

// One action per entry, made once.
void fill(QMenu* menu)
{
    // The cap keeps the ids within 37120 to 37374; the third entry, i = 2, gets 37122.
    const int count = std::min(script_menu_entry_count(), kScriptCommandCount);
    for (int i = 0; i < count; ++i) {
        QAction* action = menu->addAction(qt_text(script_menu_entry_title(i)));
        action->setData(kFirstScriptCommand + i);
        QObject::connect(action, &QAction::triggered, [i] { paint::run_command(kFirstScriptCommand + i); });
    }
}

}  // namespace

void add_script_menu(QMainWindow* window, int window_index)
{
    if (window_index != 0)
        return;
    QMenu* menu = window->menuBar()->addMenu(QStringLiteral("スクリプト"));
    menu->setObjectName(QStringLiteral("script_menu"));
    menu->addSeparator();
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu] {
        // The property marks the menu as filled, so opening it again adds no duplicates; entries
        // the host gains later do not appear.
        if (menu->property("built").toBool())
            return;
        menu->setProperty("built", true);
        fill(menu);
    });
}
