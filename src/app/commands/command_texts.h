#pragma once
// Holds c_cmd_mgr.
// What a menu entry or command button shows for a command id besides its enabled state: the
// display text in the user-interface language, whether it is checkable, its checked state and
// up to three shortcuts from the command table. Nothing is cached, so a changed command table
// shows in the menus built afterwards.
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QString>

namespace paint {
struct key_binding;
}

// The process-wide owner of the translation context; made by the first call of the functions
// below and kept for the life of the process.
class c_cmd_mgr : public QObject {
public:
    c_cmd_mgr() = default;
    ~c_cmd_mgr() override = default;
};

// The fixed text pair of the id in the user-interface language; "???" for other ids.
QString get_command_text(int id);
bool is_command_checkable(int id);
bool is_command_checked_for_menu(int id);
// Appends the shortcuts of the id's command-table bindings, none for a hold command. Keys
// without a standard key name (the arrows, the ろ key, the numeric keypad) give none: they
// reach their commands through the key dispatch.
void get_command_shortcuts(QList<QKeySequence>& list, int id);

// Ctrl, Shift, Alt and the key joined by "+", as the shortcut parser reads them.
QString key_combination_text(const paint::key_binding& key);
QString key_text(int key);
