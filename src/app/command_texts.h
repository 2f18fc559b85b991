#pragma once
// What a menu entry or command button shows besides its enabled state, until the key code lands
// with the full table: the display text ("???" for ids without one), whether the entry is
// checkable, its checked state for a menu, and up to three shortcuts formatted from the command
// table's bindings (none for hold commands).
#include <QKeySequence>
#include <QList>
#include <QString>

QString get_command_text(int id);
bool is_command_checkable(int id);
bool is_command_checked_for_menu(int id);
void get_command_shortcuts(QList<QKeySequence>& list, int id);
