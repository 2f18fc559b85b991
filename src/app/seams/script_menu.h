#pragma once
// The main window's Script menu until the window's menus are built: a menu "スクリプト" in
// window 0 that lists the script host's entries the first time it opens, each running command
// 37120 + its index. The menus replace it with their own.
#include <string>

class QMainWindow;

// What the menu reads of the script host (the host defines them): the number of entries and
// the title of one (code page 932; empty outside the list).
int script_menu_entry_count();
std::string script_menu_entry_title(int index);

// Adds the menu to the window's menu bar; nothing for windows other than 0.
void add_script_menu(QMainWindow* window, int window_index);
