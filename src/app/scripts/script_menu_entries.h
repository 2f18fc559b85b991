#pragma once
// What the Script menu reads of the script host (the host defines them): the number of entries
// and the title of one (code page 932; empty outside the list).
#include <string>

int script_menu_entry_count();
std::string script_menu_entry_title(int index);
