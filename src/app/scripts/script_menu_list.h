#pragma once
// The lines of the Script menu's list files ("\\script\\menu\\user_list.txt", "list.txt"): each
// line names a script file, a function in it and the menu text.
#include <string>
#include <vector>

namespace paint::nas {

// One Script-menu entry: the script file, the function and the menu text; the module name is
// empty for every entry the menu lists make (the file's own module is used).
struct c_menu_script {
    std::string file;
    std::string function;
    std::string title;
    std::string module_name;
};

// One line of a menu list: the file (the leading run of ASCII letters, digits, '_' and '.'),
// blanks, the function (a run of ASCII letters, digits and '_'), and the title: everything after
// the next '#', leading blanks included; empty without a '#'.
c_menu_script parse_menu_line(const std::string& line);
// The lines of a list file: split at LF with a CR before it dropped; an empty line stays.
std::vector<std::string> split_menu_lines(const std::string& text);

}  // namespace paint::nas
